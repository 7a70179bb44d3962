// The contact's head picture, name and sign as the add-contact dialogs show them: the picture
// drawn, head and name pointing with the hand and opening the contact's information on a
// press, the sign shortened to its line with the whole sign as the line's tip.
#pragma once

#include <QString>

#include "frame/module_services.h"
#include "port/types.h"

class CDC;
class CStatic;
class CWnd;
class CToolTipCtrl;

namespace sundrix::dialogs {

// Draws the head picture of the contact's current head index into `box`; nothing when the
// contact's information is unknown.
void DrawContactHead(const ServiceSource& lookUp, DWORD uin, CDC* dc, const CRect& box);

// A mouse message over the head or the name (client coordinates): a move shows the hand, a
// left-button press opens the contact's information dialog. True when the message was used
// and goes no further.
bool HandleContactMouse(const ServiceSource& lookUp, DWORD uin, UINT message, LPARAM lParam, const CRect& head,
                        const CRect& name);

// The area of the name at the start of the first line of `info`, in `dialog`'s client
// coordinates.
CRect NameArea(CWnd& dialog, CWnd& info, const QString& name);

// Shows `sign` in `line`, shortened to fit; a shortened sign gets the whole text as the line's
// tip in `tips`.
void ShowSign(CStatic& line, CToolTipCtrl& tips, const QString& sign);

}  // namespace sundrix::dialogs
