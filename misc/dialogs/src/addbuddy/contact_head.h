// The contact's head picture as the add-contact dialogs draw it.
#pragma once

#include "frame/module_services.h"
#include "port/types.h"

class CDC;

namespace sundrix::dialogs {

// Draws the head picture of the contact's current head index into `box`; nothing when the
// contact's information is unknown.
void DrawContactHead(const ServiceSource& lookUp, DWORD uin, CDC* dc, const CRect& box);

}  // namespace sundrix::dialogs
