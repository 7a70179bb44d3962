#include "model/mic_notices.h"

#include <map>
#include <optional>
#include <vector>

#include "interfaces/group_notices.h"
#include "kernel/groups/room_state.h"
#include "model/lecture_events.h"
#include "model/lecture_model_state.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;

// The Uins of the notice's new microphone order; none when the notice carries no order.
std::optional<std::vector<DWORD>> NewOrder(IBaseData* data) {
  ComPtr<IBaseArray> list;
  if (!data || data->IsType(u"arrayMicOrderUserList", BVT_ARRAY) != S_OK ||
      FAILED(data->GetArray(u"arrayMicOrderUserList", list.Put())))
    return std::nullopt;
  return MemberUinsOf(list.get());
}

}  // namespace

bool MicNotices::Handle(DWORD event, IBaseData* data) {
  using Handler = void (MicNotices::*)(IBaseData*);
  static const std::map<DWORD, Handler> handlers = {
      {GroupNotice::kQuestionAsked, &MicNotices::QuestionAsked},
      {GroupNotice::kQuestionAllowed, &MicNotices::QuestionAllowed},
      {GroupNotice::kQuestionEnded, &MicNotices::QuestionEnded},
      {GroupNotice::kMicModeSet, &MicNotices::MicModeSet},
      {GroupNotice::kMicControlled, &MicNotices::MicControlled},
      {GroupNotice::kMicGrabbedOrLeft, &MicNotices::MicGrabbedOrLeft},
      {GroupNotice::kMicTurnPassed, &MicNotices::MicTurnPassed},
  };
  const auto handler = handlers.find(event);
  if (handler == handlers.end()) return false;
  (this->*handler->second)(data);
  return true;
}

void MicNotices::QuestionAsked(IBaseData* data) {
  RoomUserEntry* member = m_state.FindRoomUser(ReadDword(data, u"dwGroupMemUin"));
  if (!member || !m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  switch (ReadByte(data, u"btQuestionType")) {
    case RoomState::kRaiseHand:
      member->dwRoomUserStatus = kHandRaised;
      break;
    case RoomState::kCancelQuestion:
      if (member->dwRoomUserStatus == kQuestionerSpeaking) --m_state.speakerCount;
      member->dwRoomUserStatus = kListening;
      break;
    default:
      break;
  }
  m_state.SortMembers();
}

void MicNotices::QuestionAllowed(IBaseData* data) {
  if (!m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  if (RoomUserEntry* member = m_state.FindRoomUser(uin)) member->dwRoomUserStatus = kQuestionerSpeaking;
  ++m_state.speakerCount;
  if (!m_state.devices || uin != m_state.links.selfUin) return;
  m_state.micState = kMicOpen;
  if (m_state.micEnabled) m_state.OpenCapture();
  m_state.Send(kQuestionerMayTalk, MakeLectureEvent(kQuestionerMayTalk, {{u"dwGroupMemUin", uin}}).get());
}

void MicNotices::QuestionEnded(IBaseData* data) {
  if (!m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  if (RoomUserEntry* member = m_state.FindRoomUser(uin)) {
    --m_state.speakerCount;
    member->dwRoomUserStatus = kListening;
  }
  m_state.SortMembers();
  if (!m_state.devices || uin != m_state.links.selfUin) return;
  m_state.micState = kMicListening;
  m_state.CloseCapture();
  m_state.Send(kQuestionerTurnEnded, nullptr);
}

void MicNotices::MicModeSet(IBaseData* data) {
  const BYTE mode = ReadByte(data, u"btMicMode");
  if (m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) {
    m_state.lesson.btMicMode = mode;
    m_state.lesson.arrayMicOrderUserList.clear();
    if (m_state.lesson.dwTeacherUin == 0 && m_state.lesson.btTeachingFlag == 1)
      m_state.lesson.dwTeacherUin = ReadDword(data, u"dwOperatorId");
    if (m_state.devices) {
      const bool chairman = mode == RoomState::kChairmanMode;
      const bool speaks = chairman && m_state.lesson.dwTeacherUin == m_state.links.selfUin;
      m_state.speakerCount = chairman ? 1 : 0;
      m_state.micState = speaks ? kMicOpen : kMicListening;
      if (!speaks)
        m_state.CloseCapture();
      else if (m_state.micEnabled)
        m_state.OpenCapture();
      m_state.RecomputeStatuses();
    }
  }
  const RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin);
  m_state.Send(
      kMicModeChanged,
      MakeLectureEvent(kMicModeChanged, {{u"btMicMode", mode},
                                         {u"btTeachingFlag", DWORD(own && own->dwRoomUserStatus != kNotInLesson)},
                                         {u"dwTeacherUin", m_state.lesson.dwTeacherUin}})
          .get());
  m_state.Send(kMicOrder, MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", std::vector<DWORD>{}}}).get());
}

void MicNotices::MicControlled(IBaseData* data) {
  m_state.ApplyMicControl(
      data, [this, data] { m_state.HoldMicFor(ReadDword(data, u"dwOperatorId")); },
      [this] {
        m_state.lesson.btMicStatus &= BYTE(~kMicControlled);
        m_state.ReleaseHeldMic();
      });
}

// Only the current room's order is kept here: a notice about another room changes nothing.
void MicNotices::MicGrabbedOrLeft(IBaseData* data) {
  const auto order = NewOrder(data);
  if (!order || !m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const DWORD operatorUin = ReadDword(data, u"dwOperatorId");
  auto& current = m_state.lesson.arrayMicOrderUserList;
  if ((current.empty() ? 0 : current.front()) == operatorUin) m_state.SendMicTurn(order->size());
  current = *order;
  const DWORD first = current.empty() ? 0 : current.front();
  const bool free = m_state.lesson.btMicStatus < kMicControlled;
  if (first == m_state.links.selfUin && free) {
    m_state.micState = kMicOpen;
    if (m_state.micEnabled) m_state.OpenCapture();
  }
  for (RoomUserEntry& entry : m_state.lesson.arrayRoomUserList) {
    if (entry.dwGroupMemUin == operatorUin) {
      if (current.empty()) {
        m_state.heldSpeakerUin = 0;
      } else if (first == operatorUin) {
        m_state.SendMicTurn(order->size());
        if (m_state.heldSpeakerUin == first) m_state.heldSpeakerUin = 0;
      }
    }
    if (entry.dwGroupMemUin == first) {
      if (free)
        entry.dwRoomUserStatus = kSpeaking;
      else
        m_state.heldSpeakerUin = first;
    } else if (!m_state.IsOnline(entry.dwGroupMemUin) || entry.dwRoomUserStatus == kNotInLesson) {
      entry.dwRoomUserStatus = kNotInLesson;
    } else if (free || entry.dwRoomUserStatus != kSpeaking) {
      entry.dwRoomUserStatus = kListening;
    } else if (m_state.heldSpeakerUin == entry.dwGroupMemUin) {
      m_state.heldSpeakerUin = first;
    }
  }
  m_state.SendMicOrder();
}

// Only the current room's order is kept here: a notice about another room changes nothing.
void MicNotices::MicTurnPassed(IBaseData* data) {
  const auto order = NewOrder(data);
  if (!order || !m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const DWORD ended = ReadDword(data, u"dwGroupMemUin");
  m_state.lesson.arrayMicOrderUserList = *order;
  const DWORD first = order->empty() ? 0 : order->front();
  for (RoomUserEntry& entry : m_state.lesson.arrayRoomUserList) {
    if (entry.dwGroupMemUin == first)
      entry.dwRoomUserStatus = kSpeaking;
    else if (entry.dwGroupMemUin == ended)
      entry.dwRoomUserStatus = kListening;
  }
  if (first == m_state.links.selfUin) {
    m_state.micState = kMicOpen;
    if (m_state.micEnabled) m_state.OpenCapture();
  }
  if (ended == m_state.links.selfUin) {
    m_state.micState = kMicListening;
    m_state.CloseCapture();
    m_state.Send(kLeftMicOrder, nullptr);
  }
  m_state.SendMicOrder();
  m_state.SendMicTurn(order->size());
}

}  // namespace lecture
