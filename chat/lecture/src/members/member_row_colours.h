// Colours shared by the lecture room's lists of people: the room tree, the member list and the
// microphone queue.
#pragma once

#include "port/types.h"

namespace lecture {

inline constexpr COLORREF kPeopleListBackground = RGB(239, 249, 252);
inline constexpr COLORREF kPeopleListNameColour = RGB(9, 22, 47);

}  // namespace lecture
