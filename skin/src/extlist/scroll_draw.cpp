/*
 * Passes the header on as the NMCSBCUSTOMDRAW it must be the start of.
 */
#include "extlist/scroll_draw.h"

#include "lookkit/scroll_skin.h"

namespace lookkit {

LRESULT AnswerScrollDraw(NMHDR* header) { return HandleCustomDraw(0, reinterpret_cast<NMCSBCUSTOMDRAW*>(header)); }

}  // namespace lookkit
