// Labels of the small dialogs: plain text on the dialogs' background.
#pragma once

#include <QString>

#include "port/types.h"

class CStaticText;
class CWnd;

namespace homedeck::dialogs {

inline constexpr COLORREF kDialogBackground = RGB(240, 250, 252);

// Creates a visible word-wrapping label with the dialogs' colours.
void MakeLabel(CStaticText& label, const QString& text, const RECT& rect, CWnd* parent, int id);

}  // namespace homedeck::dialogs
