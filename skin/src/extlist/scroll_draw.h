// The answer of a list to its skinned scroll bar's custom-draw request (code -4095), kept
// apart from the list's own custom-draw numbers.
#pragma once

#include "port/ui/winuser.h"

namespace lookkit {

inline constexpr UINT kScrollDrawCode = 0xFFFFF001;

// The scroll-bar painter's answer for the request behind `header`.
LRESULT AnswerScrollDraw(NMHDR* header);

}  // namespace lookkit
