// The contact's head picture and name as the add-contact dialogs show them: the picture drawn,
// and both areas pointing with the hand and opening the contact's information on a press.
#pragma once

#include "frame/module_services.h"
#include "port/types.h"

class CDC;

namespace sundrix::dialogs {

// Draws the head picture of the contact's current head index into `box`; nothing when the
// contact's information is unknown.
void DrawContactHead(const ServiceSource& lookUp, DWORD uin, CDC* dc, const CRect& box);

// A mouse message over the head or the name (client coordinates): a move shows the hand, a
// left-button press opens the contact's information dialog. True when the message was used
// and goes no further.
bool HandleContactMouse(const ServiceSource& lookUp, DWORD uin, UINT message, LPARAM lParam, const CRect& head,
                        const CRect& name);

}  // namespace sundrix::dialogs
