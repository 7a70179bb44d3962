// The records of a group's lecture rooms: one room of the tree, one user of the current room,
// the current room's lesson, and the record the room dialogs hand over.
#pragma once

#include <vector>

#include <QString>

#include "port/types.h"

namespace lecture {

// dwRoomUserRole
inline constexpr DWORD kRoleMember = 0;
inline constexpr DWORD kRoleAdmin = 1;
inline constexpr DWORD kRoleOwner = 2;

// dwRoomUserStatus
inline constexpr DWORD kNotInLesson = 0;
inline constexpr DWORD kListening = 1;
inline constexpr DWORD kSpeaking = 2;
inline constexpr DWORD kQuestionerSpeaking = 3;
inline constexpr DWORD kHandRaised = 5;

// The own microphone: not in a voice room, allowed to speak, listening only.
inline constexpr int kMicOff = 0;
inline constexpr int kMicOpen = 1;
inline constexpr int kMicListening = 2;

// btMicStatus bits.
inline constexpr BYTE kGrabbingForbidden = 1;
inline constexpr BYTE kMicControlled = 2;

inline constexpr WORD kVideoOffWidth = 394;
inline constexpr WORD kVideoOffHeight = 248;

// Room passwords stay in these records only; nothing writes them to a log, a broadcast or a text.
struct RoomInfo {
  DWORD dwRoomId = 0;
  DWORD dwGroupId = 0;
  DWORD dwParentRoomId = 0;
  QString strRoomName;
  QString strPassWord;
  QString strRoomBoard;
  WORD wRoomMaxUserCount = 500;
  WORD wMicOrderTime = 10;
  WORD wChatInterval = 0;
  bool collapsed = false;
  std::vector<DWORD> members;  // Uins of the members shown in this room
};

struct RoomUserEntry {
  DWORD dwGroupMemUin = 0;
  DWORD dwRoomUserRole = kRoleMember;
  DWORD dwRoomUserStatus = kNotInLesson;
};

struct LessonState {
  DWORD dwRoomId = 0;
  DWORD dwTeacherUin = 0;
  QString strRoomBoard;
  BYTE btMicMode = 0;
  BYTE btMicStatus = 1;
  BYTE btTeachingFlag = 0;
  WORD wRoomMaxUserCount = 500;
  WORD wMicOrderTime = 0;
  WORD wChatInterval = 0;
  BYTE btVideoOnOffFlag = 0;
  WORD wWindowWidth = kVideoOffWidth;
  WORD wWindowHeight = kVideoOffHeight;
  std::vector<DWORD> arrayMicOrderUserList;
  std::vector<RoomUserEntry> arrayRoomUserList;
};

// Filled by the room dialogs: `id` is the group in a create request, the room in a modify request.
struct RoomEditRecord {
  DWORD id = 0;
  DWORD parentRoomId = 0;
  QString strRoomName;
  QString strPassWord;
  QString strRoomBoard;
  WORD wMicOrderTime = 0;
  WORD wRoomMaxUserCount = 0;
};

}  // namespace lecture
