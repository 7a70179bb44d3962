// The server's notices about the microphone mode, order and control and about questions.
#include <algorithm>
#include <map>
#include <optional>

#include "interfaces/group_notices.h"
#include "interfaces/room_events.h"
#include "kernel/groups/room_state.h"
#include "model/lecture_events.h"
#include "model/lecture_model.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;

// The Uins of the notice's new microphone order; none when the notice carries no order.
std::optional<std::vector<DWORD>> NewOrder(IBaseData* data) {
  ComPtr<IBaseArray> list;
  // No list and an empty list differ: an empty one means that nobody waits any more and must
  // replace the stored order, while a missing one makes the callers ignore the notice.
  if (!data || data->IsType(u"arrayMicOrderUserList", BVT_ARRAY) != S_OK ||
      FAILED(data->GetArray(u"arrayMicOrderUserList", list.put())))
    return std::nullopt;
  std::vector<DWORD> uins;
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    // An entry that cannot be read is skipped, so the result may be shorter than the list's own
    // count. Callers take the number waiting from the result.
    if (SUCCEEDED(list->GetSubData(i, item.put()))) uins.push_back(ReadDword(item.get(), u"dwGroupMemUin"));
  }
  return uins;
}

}  // namespace

HRESULT LectureModel::OnRoomEvt(DWORD event, DWORD group, IBaseData* data) {
  if (group != m_links.ownerId) return 1;
  // Handled before the table because AdminChanged also needs the event number and supplies the
  // return value; it runs outside the try block below.
  if (event == RoomEvent::kAdminChanged || event == RoomEvent::kAdminOrCreatorChanged) return AdminChanged(event, data);
  using Handler = void (LectureModel::*)(IBaseData*);
  // Built once, on the first event for the group. An event that is not a key here is ignored with
  // S_OK, so a new notice needs an entry as well as a method.
  static const std::map<DWORD, Handler> handlers = {
      {RoomEvent::kLessonTakenOver, &LectureModel::TookOverLesson},
      {RoomEvent::kMemberJoined, &LectureModel::MemberJoinedGroup},
      {GroupNotice::kLessonStarted, &LectureModel::LessonStarted},
      {GroupNotice::kMemberJoinedLesson, &LectureModel::MemberJoinedLesson},
      {GroupNotice::kMemberEnteredRoom, &LectureModel::MemberEnteredRoom},
      {GroupNotice::kLessonEnded, &LectureModel::LessonEnded},
      {GroupNotice::kRoomDeleted, &LectureModel::RoomDeleted},
      {GroupNotice::kMemberAllocated, &LectureModel::MemberAllocated},
      {GroupNotice::kMemberQuitLesson, &LectureModel::MemberQuitLesson},
      {GroupNotice::kRoomAdded, &LectureModel::RoomAdded},
      {GroupNotice::kRoomModified, &LectureModel::RoomModified},
      {GroupNotice::kVideoSwitched, &LectureModel::VideoSwitched},
      {GroupNotice::kVideoResized, &LectureModel::VideoResized},
      {GroupNotice::kTeacherChanged, &LectureModel::TeacherChanged},
      {RoomEvent::kMemberLeft, &LectureModel::MemberLeftGroup},
      {GroupNotice::kQuestionAsked, &LectureModel::QuestionAsked},
      {GroupNotice::kQuestionAllowed, &LectureModel::QuestionAllowed},
      {GroupNotice::kQuestionEnded, &LectureModel::QuestionEnded},
      {GroupNotice::kMicModeSet, &LectureModel::MicModeSet},
      {GroupNotice::kMicControlled, &LectureModel::MicControlled},
      {GroupNotice::kMicGrabbedOrLeft, &LectureModel::MicGrabbedOrLeft},
      {GroupNotice::kMicTurnPassed, &LectureModel::MicTurnPassed},
  };
  const auto handler = handlers.find(event);
  if (handler == handlers.end()) return S_OK;
  // A failing handler keeps what it changed before it failed; the event is logged.
  try {
    (this->*handler->second)(data);
  } catch (...) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"OnRoomEvt异常，nEventType = %d", int(event));
  }
  return S_OK;
}

void LectureModel::QuestionAsked(IBaseData* data) {
  RoomUserEntry* member = FindRoomUser(ReadDword(data, u"dwGroupMemUin"));
  if (!member || !IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  switch (ReadByte(data, u"btQuestionType")) {
    case RoomState::kRaiseHand:
      member->dwRoomUserStatus = kHandRaised;
      break;
    case RoomState::kCancelQuestion:
      // Only a questioner who had been allowed to talk was counted as a speaker; withdrawing a
      // raised hand leaves the count as it is.
      if (member->dwRoomUserStatus == kQuestionerSpeaking) --m_nSpeakerCount;
      member->dwRoomUserStatus = kListening;
      break;
    default:
      break;
  }
  SortMembers();
}

void LectureModel::QuestionAllowed(IBaseData* data) {
  if (!IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  if (RoomUserEntry* member = FindRoomUser(uin)) member->dwRoomUserStatus = kQuestionerSpeaking;
  ++m_nSpeakerCount;
  // The status and the count follow any member's question, but the microphone and the event
  // concern only the client of the member who may talk.
  if (!m_devices || uin != m_links.selfUin) return;
  m_nMicState = kMicOpen;
  if (m_bMicEnabled) OpenCapture();
  Send(kQuestionerMayTalk, MakeLectureEvent(kQuestionerMayTalk, {{u"dwGroupMemUin", uin}}).get());
}

void LectureModel::QuestionEnded(IBaseData* data) {
  if (!IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  if (RoomUserEntry* member = FindRoomUser(uin)) {
    --m_nSpeakerCount;
    member->dwRoomUserStatus = kListening;
  }
  SortMembers();
  // From here on it is the own user's turn that ended, so the local microphone goes back to
  // listening.
  if (!m_devices || uin != m_links.selfUin) return;
  m_nMicState = kMicListening;
  CloseCapture();
  Send(kQuestionerTurnEnded, nullptr);
}

void LectureModel::MicModeSet(IBaseData* data) {
  const BYTE mode = ReadByte(data, u"btMicMode");
  if (IsCurrentRoom(ReadDword(data, u"dwRoomId"))) {
    m_lesson.btMicMode = mode;
    m_lesson.arrayMicOrderUserList.clear();
    // A running lesson without a teacher takes the operator who set the mode as its teacher. This
    // has to come before the speaking test below, which compares the teacher with the own user.
    if (m_lesson.dwTeacherUin == 0 && m_lesson.btTeachingFlag == 1)
      m_lesson.dwTeacherUin = ReadDword(data, u"dwOperatorId");
    if (m_devices) {
      const bool chairman = mode == RoomState::kChairmanMode;
      // In chairman mode with the own user as teacher, the count is 1 and the microphone opens. On
      // another member's client the count is also 1, but capture is closed.
      const bool speaks = chairman && m_lesson.dwTeacherUin == m_links.selfUin;
      m_nSpeakerCount = chairman ? 1 : 0;
      m_nMicState = speaks ? kMicOpen : kMicListening;
      if (!speaks)
        CloseCapture();
      else if (m_bMicEnabled)
        OpenCapture();
      RecomputeStatuses();
    }
  }
  // Looked up after RecomputeStatuses, so the flag in the event reflects the own status under the
  // new mode.
  const RoomUserEntry* own = FindRoomUser(m_links.selfUin);
  Send(kMicModeChanged,
       MakeLectureEvent(kMicModeChanged, {{u"btMicMode", mode},
                                          {u"btTeachingFlag", DWORD(own && own->dwRoomUserStatus != kNotInLesson)},
                                          {u"dwTeacherUin", m_lesson.dwTeacherUin}})
           .get());
  Send(kMicOrder, MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", std::vector<DWORD>{}}}).get());
}

void LectureModel::MicControlled(IBaseData* data) {
  const BYTE type = ReadByte(data, u"btCtlMicOperType");
  if (IsCurrentRoom(ReadDword(data, u"dwRoomId"))) {
    auto& users = m_lesson.arrayRoomUserList;
    // Found before the operator is marked as speaking; a later search could return the operator,
    // and the interrupted speaker would be lost.
    const auto speaker = std::ranges::find(users, kSpeaking, &RoomUserEntry::dwRoomUserStatus);
    switch (type) {
      case RoomState::kForbidGrabbing:
        m_lesson.btMicStatus |= kGrabbingForbidden;
        break;
      case RoomState::kAllowGrabbing:
        // The complement is computed as an int, hence the cast back to BYTE. Only the grabbing bit
        // goes; a hold that is in force stays.
        m_lesson.btMicStatus &= BYTE(~kGrabbingForbidden);
        break;
      case RoomState::kHoldMic:
        m_lesson.btMicStatus |= kMicControlled;
        if (speaker != users.end()) {
          speaker->dwRoomUserStatus = kListening;
          // ReleaseHeldMic later gives the microphone back to this user. When nobody was speaking,
          // the earlier value stays.
          m_dwHeldSpeakerUin = speaker->dwGroupMemUin;
        }
        if (RoomUserEntry* operatorEntry = FindRoomUser(ReadDword(data, u"dwOperatorId")))
          operatorEntry->dwRoomUserStatus = kSpeaking;
        // True when the own user was the one interrupted: they stay remembered for the release but
        // must stop sending sound.
        if (m_dwHeldSpeakerUin == m_links.selfUin) CloseCapture();
        break;
      case RoomState::kReleaseMic:
        // The bit is cleared first and a ban on grabbing is kept; ReleaseHeldMic then moves the
        // speaking status back.
        m_lesson.btMicStatus &= BYTE(~kMicControlled);
        ReleaseHeldMic();
        break;
      default:
        break;
    }
  }
  SendMicControl(type, data);
}

// Only the current room's order is kept here: a notice about another room changes nothing.
void LectureModel::MicGrabbedOrLeft(IBaseData* data) {
  const auto order = NewOrder(data);
  if (!order || !IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const DWORD operatorUin = ReadDword(data, u"dwOperatorId");
  auto& current = m_lesson.arrayMicOrderUserList;
  // The old head is compared before the order is replaced: if the head itself acted, the turn
  // moves on, and the event carries the length of the new order.
  if ((current.empty() ? 0 : current.front()) == operatorUin) SendMicTurn(order->size());
  current = *order;
  const DWORD first = current.empty() ? 0 : current.front();
  const bool free = m_lesson.btMicStatus < kMicControlled;
  if (first == m_links.selfUin && free) {
    m_nMicState = kMicOpen;
    if (m_bMicEnabled) OpenCapture();
  }
  // Derives each status from the new order. If 5 leaves the order 5, 7 while the microphone is
  // free, 7 becomes kSpeaking and 5 kListening when online. If user 1 holds it, 1 keeps speaking
  // and 7 is only remembered as the next speaker.
  for (RoomUserEntry& entry : m_lesson.arrayRoomUserList) {
    if (entry.dwGroupMemUin == operatorUin) {
      if (current.empty()) {
        // Nobody waits any more, so a release has no speaker to bring back.
        m_dwHeldSpeakerUin = 0;
      } else if (first == operatorUin) {
        SendMicTurn(order->size());
        if (m_dwHeldSpeakerUin == first) m_dwHeldSpeakerUin = 0;
      }
    }
    if (entry.dwGroupMemUin == first) {
      // The head of the order speaks only when the microphone is free; during a hold it becomes
      // the user whom ReleaseHeldMic brings in.
      if (free)
        entry.dwRoomUserStatus = kSpeaking;
      else
        m_dwHeldSpeakerUin = first;
    } else if (!IsOnline(entry.dwGroupMemUin) || entry.dwRoomUserStatus == kNotInLesson) {
      entry.dwRoomUserStatus = kNotInLesson;
    } else if (free || entry.dwRoomUserStatus != kSpeaking) {
      entry.dwRoomUserStatus = kListening;
    } else if (m_dwHeldSpeakerUin == entry.dwGroupMemUin) {
      m_dwHeldSpeakerUin = first;
    }
  }
  SendMicOrder();
}

// Only the current room's order is kept here: a notice about another room changes nothing.
void LectureModel::MicTurnPassed(IBaseData* data) {
  const auto order = NewOrder(data);
  if (!order || !IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const DWORD ended = ReadDword(data, u"dwGroupMemUin");
  m_lesson.arrayMicOrderUserList = *order;
  // The stored order is replaced whole, and 0 stands for an empty one. When 5 ends the turn in 5,
  // 7, the new order is 7: user 7 speaks, 5 listens and the turn is announced with one waiting.
  const DWORD first = order->empty() ? 0 : order->front();
  for (RoomUserEntry& entry : m_lesson.arrayRoomUserList) {
    // The head is tested first, so a member who is both the new head and the one whose turn ended
    // stays speaking. Members who are neither keep their status, unlike in MicGrabbedOrLeft.
    if (entry.dwGroupMemUin == first)
      entry.dwRoomUserStatus = kSpeaking;
    else if (entry.dwGroupMemUin == ended)
      entry.dwRoomUserStatus = kListening;
  }
  if (first == m_links.selfUin) {
    m_nMicState = kMicOpen;
    if (m_bMicEnabled) OpenCapture();
  }
  if (ended == m_links.selfUin) {
    m_nMicState = kMicListening;
    CloseCapture();
    // Tells the windows that the own user is out of the order, before the order and the next turn
    // are announced.
    Send(kLeftMicOrder, nullptr);
  }
  SendMicOrder();
  SendMicTurn(order->size());
}

}  // namespace lecture
