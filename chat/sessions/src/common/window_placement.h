// Where a new chat window goes: centred when no other chat window is on the screen, else 15
// pixels right of and below the newest one, wrapping back up or left at the screen's edges.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace talkpane {

inline constexpr SIZE kChatWindowSize{640, 540};
inline constexpr SIZE kDiscussionWindowSize{745, 460};
inline constexpr SIZE kGroupWindowSize{580, 550};
inline constexpr LONG kCascadeOffset = 15;

// The rectangle of a new chat window of session `type` on a screen of `screen` pixels, beside
// `newest` (the newest chat window on the screen; null when there is none).
ZV_TEST_API RECT PlaceChatWindow(SIZE screen, const RECT* newest, LONG type);
// The group window is always centred.
ZV_TEST_API RECT PlaceGroupWindow(SIZE screen);

}  // namespace talkpane
