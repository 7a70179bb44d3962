// The numbers under which Kernel raises the server's room notices to the lecture room.
#pragma once

#include "port/types.h"

namespace lecture::RoomNotice {
inline constexpr DWORD kLessonStarted = 0xFF34;
inline constexpr DWORD kMemberJoinedLesson = 0xFF35;
inline constexpr DWORD kQuestionAsked = 0xFF36;
inline constexpr DWORD kMicGrabbedOrLeft = 0xFF37;
inline constexpr DWORD kMemberEnteredRoom = 0xFF38;
inline constexpr DWORD kMicControlled = 0xFF39;
inline constexpr DWORD kMicTurnPassed = 0xFF3A;
inline constexpr DWORD kLessonEnded = 0xFF3B;
inline constexpr DWORD kRoomDeleted = 0xFF3C;
inline constexpr DWORD kQuestionAllowed = 0xFF3D;
inline constexpr DWORD kQuestionEnded = 0xFF3E;
inline constexpr DWORD kMicModeSet = 0xFF3F;
inline constexpr DWORD kMemberAllocated = 0xFF40;
inline constexpr DWORD kMemberQuitLesson = 0xFF41;
inline constexpr DWORD kRoomAdded = 0xFF42;
inline constexpr DWORD kRoomModified = 0xFF43;
inline constexpr DWORD kVideoSwitched = 0xFF46;
inline constexpr DWORD kVideoResized = 0xFF47;
inline constexpr DWORD kTeacherChanged = 0xFF48;
}  // namespace lecture::RoomNotice
