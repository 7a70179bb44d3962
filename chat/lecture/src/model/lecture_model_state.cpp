/*
 * Keeps the shared state of one group's lecture room and turns changes to it into broadcast
 * events. Statuses live in the entries of lesson.arrayRoomUserList, looked up by Uin, while the
 * microphone order holds bare Uins. HoldMicFor and ReleaseHeldMic work as a pair through
 * heldSpeakerUin: the first stores who was interrupted, the second uses that and clears it.
 * SetAllStatuses, RecomputeStatuses, HoldMicFor and LeaveMicOrder broadcast nothing, so their
 * callers send the fitting event themselves.
 */
#include "model/lecture_model_state.h"

#include <algorithm>
#include <utility>

#include "interfaces/audio_device.h"
#include "interfaces/group.h"
#include "kernel/groups/room_state.h"
#include "model/lecture_events.h"
#include "model/room_user_order.h"
#include "shared/field_read.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;

}  // namespace

// A null list gives an empty result. A record that cannot be fetched is skipped, so the result may
// be shorter than the list and its positions need not match the record indexes.
std::vector<DWORD> MemberUinsOf(IBaseArray* records) {
  std::vector<DWORD> uins;
  UINT count = 0;
  if (records) (void)records->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (SUCCEEDED(records->GetSubData(i, item.Put()))) uins.push_back(ReadDword(item.get(), u"dwGroupMemUin"));
  }
  return uins;
}

// links is declared before tree and so is initialised first; tree must read selfUin from links, as
// `from` has been moved out of by then.
LectureModelState::LectureModelState(LectureLinks from) : links(std::move(from)), tree(links.selfUin) {}

ComPtr<IGroup> LectureModelState::Group() const { return links.group ? links.group() : nullptr; }

// The pointer goes into the vector itself: adding, erasing or sorting entries can leave it
// dangling or on another user, so look the user up again after such a step.
RoomUserEntry* LectureModelState::FindRoomUser(DWORD uin) {
  auto& users = lesson.arrayRoomUserList;
  auto it = std::ranges::find(users, uin, &RoomUserEntry::dwGroupMemUin);
  return it == users.end() ? nullptr : &*it;
}

DWORD LectureModelState::OwnStatus() {
  const RoomUserEntry* own = FindRoomUser(links.selfUin);
  return own ? own->dwRoomUserStatus : kNotInLesson;
}

// Without a group, or when the lookup fails, the user counts as a plain member. Owner wins when
// both flags are set.
DWORD LectureModelState::RoleOf(DWORD uin) {
  const ComPtr<IGroup> group = Group();
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (!group || FAILED(group->GetMemberRole(uin, &admin, &owner))) return kRoleMember;
  return owner ? kRoleOwner : admin ? kRoleAdmin : kRoleMember;
}

// Without a contactStatus link everyone counts as offline, and RecomputeStatuses then puts all but
// a chairman-mode teacher out of the lesson.
bool LectureModelState::IsOnline(DWORD uin) const { return links.contactStatus && links.contactStatus(uin) != 0; }

void LectureModelState::SortMembers() {
  SortRoomUsers(lesson.arrayRoomUserList, {links.selfUin, links.contactStatus, links.contactName});
}

void LectureModelState::SetAllStatuses(DWORD status) {
  for (RoomUserEntry& entry : lesson.arrayRoomUserList) entry.dwRoomUserStatus = status;
}

// The teacher speaks in chairman mode; everyone else still in the lesson and online listens.
void LectureModelState::RecomputeStatuses() {
  for (RoomUserEntry& entry : lesson.arrayRoomUserList) {
    // This test comes first, so the teacher speaks in chairman mode even when offline. For the
    // others a raised hand (5) or speaking (2) falls back to listening (1), and 0 stays 0: nobody
    // enters the lesson here.
    if (entry.dwGroupMemUin == lesson.dwTeacherUin && lesson.btMicMode == RoomState::kChairmanMode)
      entry.dwRoomUserStatus = kSpeaking;
    else
      entry.dwRoomUserStatus =
          IsOnline(entry.dwGroupMemUin) && entry.dwRoomUserStatus != kNotInLesson ? kListening : kNotInLesson;
  }
}

void LectureModelState::Send(DWORD event, IBaseData* data) {
  if (links.broadcast) links.broadcast->Broadcast(event, data);
}

void LectureModelState::SendOwnLessonStart(DWORD room, DWORD teacher) {
  for (DWORD event : {kLessonState, kLessonTakenOver})
    Send(event,
         MakeLectureEvent(event,
                          {{u"btTeachingFlag", DWORD(0)}, {u"btMicMode", lesson.btMicMode}, {u"dwTeacherUin", teacher}})
             .get());
  Send(kLessonJoined,
       MakeLectureEvent(kLessonJoined,
                        {{u"btMicMode", lesson.btMicMode}, {u"dwTeacherUin", teacher}, {u"dwRoomId", room}})
           .get());
}

void LectureModelState::SendMicOrder() {
  Send(kMicOrder, MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", lesson.arrayMicOrderUserList}}).get());
}

void LectureModelState::SendMicTurn(size_t waiting) {
  Send(kMicTurn,
       MakeLectureEvent(kMicTurn, {{u"wMicOrderTime", lesson.wMicOrderTime}, {u"wRoomUserCount", DWORD(waiting)}})
           .get());
}

void LectureModelState::SendMicControl(BYTE type, IBaseData* source) {
  Send(kMicControl,
       MakeLectureEvent(kMicControl, {{u"btCtlMicOperType", type},
                                      {u"wCurrentUserSpeakerTime", ReadWord(source, u"wCurrentUserSpeakerTime")}})
           .get());
}

// Both callbacks are called without a check, and an empty std::function would throw, so pass real
// ones.
void LectureModelState::ApplyMicControl(IBaseData* data, const std::function<void()>& held,
                                        const std::function<void()>& released) {
  const BYTE type = ReadByte(data, u"btCtlMicOperType");
  if (IsCurrentRoom(ReadDword(data, u"dwRoomId"))) {
    switch (type) {
      case RoomState::kForbidGrabbing:
        // Only the lowest bit changes, so a held microphone stays marked: status 2 becomes 3 here,
        // and allowing again takes 3 back to 2.
        lesson.btMicStatus |= kGrabbingForbidden;
        break;
      case RoomState::kAllowGrabbing:
        // Grabbing is allowed again: the forbidding bit goes, so the next room-lesson state
        // does not report it as forbidden.
        lesson.btMicStatus &= BYTE(~kGrabbingForbidden);
        break;
      case RoomState::kHoldMic:
        held();
        break;
      case RoomState::kReleaseMic:
        released();
        break;
      default:
        break;
    }
  }
  SendMicControl(type, data);
}

void LectureModelState::Prompt(const QString& text) {
  Send(kPrompt, MakeLectureEvent(kPrompt, {{u"@CallbackResult_strFailPrompt", text}}).get());
}

void LectureModelState::OpenCapture() {
  if (devices) (void)devices->OpenSoundInPutDevice(0, 0, 0, 0);
}

void LectureModelState::CloseCapture() {
  if (devices) (void)devices->CloseSoundInPutDevice();
}

// Both devices are closed before the sound system is released; the results are ignored, so one
// failing step does not stop the next.
void LectureModelState::StopAudio() {
  if (!devices) return;
  (void)devices->CloseSoundInPutDevice();
  (void)devices->CloseSoundOutPutDevice();
  (void)devices->ReleaseSound();
}

void LectureModelState::ReleaseHeldMic() {
  auto& users = lesson.arrayRoomUserList;
  DWORD stopped = 0;
  if (const auto speaker = std::ranges::find(users, kSpeaking, &RoomUserEntry::dwRoomUserStatus);
      speaker != users.end()) {
    speaker->dwRoomUserStatus = kListening;
    stopped = speaker->dwGroupMemUin;
  }
  const auto& order = lesson.arrayMicOrderUserList;
  // Only when nobody was interrupted does the order decide. With order [7, 9] and no held speaker,
  // a turn event with count 2 goes out and 7 speaks.
  if (heldSpeakerUin == 0 && !order.empty()) {
    SendMicTurn(order.size());
    heldSpeakerUin = order.front();
  }
  if (RoomUserEntry* held = FindRoomUser(heldSpeakerUin)) held->dwRoomUserStatus = kSpeaking;
  // Closing comes before opening: if the own user is both the one stopped and the one who speaks
  // next, capture ends up open.
  if (stopped == links.selfUin) CloseCapture();
  if (heldSpeakerUin == links.selfUin && micEnabled) OpenCapture();
  heldSpeakerUin = 0;
}

void LectureModelState::HoldMicFor(DWORD holder) {
  lesson.btMicStatus |= kMicControlled;
  auto& users = lesson.arrayRoomUserList;
  if (const auto speaker = std::ranges::find(users, kSpeaking, &RoomUserEntry::dwRoomUserStatus);
      speaker != users.end()) {
    // With 100 speaking and holder 200, 100 is stored and listens while 200 speaks; ReleaseHeldMic
    // later swaps them back. The old speaker must be found before the holder is marked, or the
    // search could return the holder.
    heldSpeakerUin = speaker->dwGroupMemUin;
    speaker->dwRoomUserStatus = kListening;
  }
  if (RoomUserEntry* entry = FindRoomUser(holder)) entry->dwRoomUserStatus = kSpeaking;
  if (heldSpeakerUin == links.selfUin) CloseCapture();
}

void LectureModelState::LeaveMicOrder() {
  auto& order = lesson.arrayMicOrderUserList;
  std::erase(order, links.selfUin);
  // Values 0 and 1 lie below kMicControlled (2), so a mere ban on grabbing does not stop the next
  // in line, while 2 or 3 does.
  if (!order.empty() && lesson.btMicStatus < kMicControlled)
    if (RoomUserEntry* next = FindRoomUser(order.front())) next->dwRoomUserStatus = kSpeaking;
}

}  // namespace lecture
