// The lecture state of one group that the lecture model's parts share: the room tree, the
// current room's lesson and users, the own microphone and the speaker count, with the steps
// on them that the replies and the server's notices have in common.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <QString>

#include "model/lecture_links.h"
#include "model/lecture_records.h"
#include "model/room_tree.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IGroup;
struct IAudioDeviceMgr;

namespace lecture {

// The Uins under "dwGroupMemUin" of each record of a member list (a reply's or a notice's).
std::vector<DWORD> MemberUinsOf(IBaseArray* records);

struct LectureModelState {
  explicit LectureModelState(LectureLinks from);

  // The group object of the owner, null when there is none.
  ComPtr<IGroup> Group() const;
  bool IsCurrentRoom(DWORD room) const { return room == lesson.dwRoomId; }
  RoomUserEntry* FindRoomUser(DWORD uin);
  DWORD OwnStatus();
  DWORD RoleOf(DWORD uin);
  bool IsOnline(DWORD uin) const;
  // Re-sorts the current room's users (OrderRoomUsers).
  void SortMembers();
  void SetAllStatuses(DWORD status);
  void RecomputeStatuses();

  void Send(DWORD event, IBaseData* data);
  void SendMicOrder();
  void SendMicTurn(size_t waiting);
  // The mic-control event of operation `type` with the speaking time that `source` gives.
  void SendMicControl(BYTE type, IBaseData* source);
  // A mic-control operation on the room `data` names: grabbing forbidden or allowed again is
  // applied here, holding and releasing by `held` and `released` (the own request's reply and
  // another's notice differ there); the event goes out in any case.
  void ApplyMicControl(IBaseData* data, const std::function<void()>& held, const std::function<void()>& released);
  // The lesson state, its take-over and the joining of `room`, taught by `teacher`, as the
  // own user starts or takes over the lesson.
  void SendOwnLessonStart(DWORD room, DWORD teacher);
  void Prompt(const QString& text);

  void OpenCapture();
  void CloseCapture();
  void StopAudio();
  // A held microphone is released: its speaker goes back to listening, and the speaker held
  // before it, or else the first in the order, speaks again.
  void ReleaseHeldMic();
  // The microphone is held for `holder`: the current speaker, kept as the held one, listens,
  // `holder` speaks, and the own capture closes when the own user was the one speaking.
  void HoldMicFor(DWORD holder);
  // The own Uin leaves the microphone order; the next in line speaks unless the microphone is held.
  void LeaveMicOrder();

  LectureLinks links;
  RoomTree tree;
  LessonState lesson;
  int micState = kMicOff;
  int speakerCount = 0;
  DWORD heldSpeakerUin = 0;
  bool micEnabled = true;
  ComPtr<IAudioDeviceMgr> devices;
};

}  // namespace lecture
