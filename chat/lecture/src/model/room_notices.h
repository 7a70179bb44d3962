// The numbers under which Kernel raises the server's room notices to the lecture room.
#pragma once

#include "port/types.h"

namespace lecture::RoomNotice {
inline constexpr DWORD kQuestionAsked = 0xFF36;
inline constexpr DWORD kMicGrabbedOrLeft = 0xFF37;
inline constexpr DWORD kMicControlled = 0xFF39;
inline constexpr DWORD kMicTurnPassed = 0xFF3A;
inline constexpr DWORD kQuestionAllowed = 0xFF3D;
inline constexpr DWORD kQuestionEnded = 0xFF3E;
inline constexpr DWORD kMicModeSet = 0xFF3F;
}  // namespace lecture::RoomNotice
