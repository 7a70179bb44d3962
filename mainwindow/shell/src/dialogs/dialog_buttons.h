// The button row shared by the small dialogs: the rightmost button in the bottom-right
// corner, 7 pixels in from the right and 5 up from the bottom, 70 × 24 pixels; a second
// button 74 pixels further left.
#pragma once

#include "port/types.h"

class CButtonEx;
class CWnd;

namespace homedeck::dialogs {

// The rightmost button's rectangle in a client area of that size.
CRect RightButtonRect(CSize client);
// Places the buttons in `dialog`'s client area; `left` may be null.
void PlaceButtons(CWnd& dialog, CWnd& right, CWnd* left);
// Makes the "确定" (IDOK) and "取消" (IDCANCEL) buttons with the skin's pictures and places
// them, Cancel rightmost.
void MakeOkCancel(CWnd& dialog, CButtonEx& ok, CButtonEx& cancel);

}  // namespace homedeck::dialogs
