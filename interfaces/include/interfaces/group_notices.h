// The commands under which the server pushes the notices of groups, lecture rooms, stock
// questions, group heads and gifts. Kernel decodes each by its command and raises the room
// notices to the lecture rooms as room events under the same number.
#pragma once

#include "port/types.h"

namespace GroupNotice {
// Group notices.
inline constexpr WORD kGroupMessage = 0xFF06;
inline constexpr WORD kMemberJoined = 0xFF07;
inline constexpr WORD kMemberLeft = 0xFF08;
inline constexpr WORD kJoinRequest = 0xFF09;
inline constexpr WORD kJoinAnswered = 0xFF0A;
inline constexpr WORD kAdminOrCreatorChanged = 0xFF0B;
inline constexpr WORD kMemberAction = 0xFF0D;
inline constexpr WORD kInfoChanged = 0xFF0E;
inline constexpr WORD kGroupCreated = 0xFF16;
inline constexpr WORD kHeadVersion = 0xFF28;

// Room notices.
inline constexpr WORD kLessonStarted = 0xFF34;
inline constexpr WORD kMemberJoinedLesson = 0xFF35;
inline constexpr WORD kQuestionAsked = 0xFF36;
inline constexpr WORD kMicGrabbedOrLeft = 0xFF37;
inline constexpr WORD kMemberEnteredRoom = 0xFF38;
inline constexpr WORD kMicControlled = 0xFF39;
inline constexpr WORD kMicTurnPassed = 0xFF3A;
inline constexpr WORD kLessonEnded = 0xFF3B;
inline constexpr WORD kRoomDeleted = 0xFF3C;
inline constexpr WORD kQuestionAllowed = 0xFF3D;
inline constexpr WORD kQuestionEnded = 0xFF3E;
inline constexpr WORD kMicModeSet = 0xFF3F;
inline constexpr WORD kMemberAllocated = 0xFF40;
inline constexpr WORD kMemberQuitLesson = 0xFF41;
inline constexpr WORD kRoomAdded = 0xFF42;
inline constexpr WORD kRoomModified = 0xFF43;
inline constexpr WORD kVideoSwitched = 0xFF46;
inline constexpr WORD kVideoResized = 0xFF47;
inline constexpr WORD kTeacherChanged = 0xFF48;

// Stock questions and gifts.
inline constexpr WORD kStockQuestionAsked = 0xFF44;
inline constexpr WORD kStockQuestionAnswered = 0xFF45;
inline constexpr WORD kGiftPresented = 0xFF49;
inline constexpr WORD kDeposit = 0xFF4A;
}  // namespace GroupNotice
