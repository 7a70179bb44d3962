// The replies to ending, quitting and the microphone mode and order of a lesson, and the
// own user's sign-off by the server.
#include <algorithm>

#include "interfaces/group_callbacks.h"
#include "kernel/groups/room_state.h"
#include "model/lecture_events.h"
#include "model/lecture_model.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;

}  // namespace

// Without a contactStatus link everyone counts as offline, so RecomputeStatuses then puts
// everybody but a chairman-mode teacher at kNotInLesson.
bool LectureModel::IsOnline(DWORD uin) const { return m_links.contactStatus && m_links.contactStatus(uin) != 0; }

void LectureModel::SetAllStatuses(DWORD status) {
  for (RoomUserEntry& entry : m_lesson.arrayRoomUserList) entry.dwRoomUserStatus = status;
}

// The teacher speaks in chairman mode; everyone else still in the lesson and online listens.
void LectureModel::RecomputeStatuses() {
  for (RoomUserEntry& entry : m_lesson.arrayRoomUserList) {
    // The teacher is tested first and needs no online check. For the others a raised hand or a
    // questioner's turn is lost here: an online member with kHandRaised becomes kListening.
    if (entry.dwGroupMemUin == m_lesson.dwTeacherUin && m_lesson.btMicMode == RoomState::kChairmanMode)
      entry.dwRoomUserStatus = kSpeaking;
    else
      entry.dwRoomUserStatus =
          IsOnline(entry.dwGroupMemUin) && entry.dwRoomUserStatus != kNotInLesson ? kListening : kNotInLesson;
  }
}

// The caller passes the number waiting, since some callers announce the turn before the stored
// order is updated. The cast is needed because a size_t does not convert to the DWORD of
// EventValue without narrowing.
void LectureModel::SendMicTurn(size_t waiting) {
  Send(kMicTurn,
       MakeLectureEvent(kMicTurn, {{u"wMicOrderTime", m_lesson.wMicOrderTime}, {u"wRoomUserCount", DWORD(waiting)}})
           .get());
}

// Ends a hold: whoever speaks now goes back to listening and the remembered speaker resumes. With
// user 1 holding and 5 remembered, 1 becomes kListening, 5 becomes kSpeaking and the remembered
// Uin returns to 0.
void LectureModel::ReleaseHeldMic() {
  auto& users = m_lesson.arrayRoomUserList;
  DWORD stopped = 0;
  if (const auto speaker = std::ranges::find(users, kSpeaking, &RoomUserEntry::dwRoomUserStatus);
      speaker != users.end()) {
    speaker->dwRoomUserStatus = kListening;
    stopped = speaker->dwGroupMemUin;
  }
  const auto& order = m_lesson.arrayMicOrderUserList;
  // With nobody remembered, the head of the order gets the microphone, and this counts as a new
  // turn that is announced. A resumed speaker gets no such event.
  if (m_dwHeldSpeakerUin == 0 && !order.empty()) {
    SendMicTurn(order.size());
    m_dwHeldSpeakerUin = order.front();
  }
  if (RoomUserEntry* held = FindRoomUser(m_dwHeldSpeakerUin)) held->dwRoomUserStatus = kSpeaking;
  // Closing comes before opening, so capture ends up open when the own user is both the one
  // stopped and the one who speaks next.
  if (stopped == m_links.selfUin) CloseCapture();
  if (m_dwHeldSpeakerUin == m_links.selfUin && m_bMicEnabled) OpenCapture();
  m_dwHeldSpeakerUin = 0;
}

void LectureModel::SendMicControl(BYTE type, IBaseData* source) {
  Send(kMicControl,
       MakeLectureEvent(kMicControl, {{u"btCtlMicOperType", type},
                                      {u"wCurrentUserSpeakerTime", ReadWord(source, u"wCurrentUserSpeakerTime")}})
           .get());
}

void LectureModel::LeaveMicOrder() {
  auto& order = m_lesson.arrayMicOrderUserList;
  std::erase(order, m_links.selfUin);
  // A status below kMicControlled is taken to mean that nobody holds the microphone, which relies
  // on that bit lying above kGrabbingForbidden. While it is held, the new head has to wait and
  // keeps its status.
  if (!order.empty() && m_lesson.btMicStatus < kMicControlled)
    if (RoomUserEntry* next = FindRoomUser(order.front())) next->dwRoomUserStatus = kSpeaking;
}

HRESULT LectureModel::OnEndLessonReply(LONG result, DWORD group, IBaseData*) {
  // A reply for another group returns 1 instead of S_OK and changes nothing; the other reply
  // handlers follow the same rule.
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  m_lesson.dwTeacherUin = 0;
  m_lesson.btTeachingFlag = 0;
  m_lesson.arrayMicOrderUserList.clear();
  m_lesson.btVideoOnOffFlag = 0;
  m_lesson.wWindowWidth = kVideoOffWidth;
  m_lesson.wWindowHeight = kVideoOffHeight;
  m_nSpeakerCount = 0;
  SetAllStatuses(kNotInLesson);
  // The lesson state is fully reset by now; without audio devices only the broadcasts are left
  // out.
  if (!m_devices) return S_OK;
  SendMicOrder();
  for (DWORD event : {kLessonEnded, kLeftVoiceRoom, kLessonReread}) Send(event, nullptr);
  return S_OK;
}

HRESULT LectureModel::OnQuitLessonReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success || !IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) return S_OK;
  if (m_lesson.dwTeacherUin == m_links.selfUin) m_lesson.dwTeacherUin = 0;
  auto& order = m_lesson.arrayMicOrderUserList;
  // Read before LeaveMicOrder, because order refers to the live list. With the own user 7 and the
  // order 7, 9, this keeps 7 while the list shrinks to 9, and the turn is then announced with one
  // user waiting.
  const DWORD firstBefore = order.empty() ? 0 : order.front();
  if (RoomUserEntry* own = FindRoomUser(m_links.selfUin)) own->dwRoomUserStatus = kNotInLesson;
  LeaveMicOrder();
  const ComPtr<IBaseData> orderData = MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", order}});
  Send(kMicOrder, orderData.get());
  Send(kLessonReread, orderData.get());
  if (firstBefore == m_links.selfUin) SendMicTurn(order.size());
  Send(kLeftLesson, MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(0)}}).get());
  Send(kLessonReread, nullptr);
  return S_OK;
}

HRESULT LectureModel::OnSetMicModeReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  const BYTE mode = ReadByte(reply, u"btMicMode");
  // A reply that repeats the mode already in force stops here, so it does not empty the microphone
  // order.
  if (result != GroupResult::Success || !IsCurrentRoom(ReadDword(reply, u"dwRoomId")) || mode == m_lesson.btMicMode)
    return S_OK;
  Send(kMicOrder, MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", std::vector<DWORD>{}}}).get());
  const RoomUserEntry* own = FindRoomUser(m_links.selfUin);
  // Worked out before the statuses are recomputed or reset below, as the final event must tell
  // whether the own user was in the lesson when the mode changed.
  const bool inLesson = own && own->dwRoomUserStatus != kNotInLesson;
  m_lesson.btMicMode = mode;
  m_lesson.arrayMicOrderUserList.clear();
  const bool chairman = mode == RoomState::kChairmanMode;
  // Records the wanted microphone state even when m_bMicEnabled is false; only the opening of
  // capture depends on that flag.
  const auto followMode = [this](bool speaks) {
    m_nMicState = speaks ? kMicOpen : kMicListening;
    if (!speaks)
      CloseCapture();
    else if (m_bMicEnabled)
      OpenCapture();
  };
  // A lesson member who changes the mode while there is no teacher becomes the teacher, and so
  // speaks at once in chairman mode.
  if (m_lesson.dwTeacherUin == 0 && inLesson) {
    m_lesson.dwTeacherUin = m_links.selfUin;
    if (m_devices) {
      m_nSpeakerCount = chairman ? 1 : 0;
      followMode(chairman);
      if (m_lesson.btTeachingFlag == 1) RecomputeStatuses();
    }
  } else if (m_lesson.btTeachingFlag == 1) {
    // In a running lesson only the teacher's own client opens its microphone, and only in chairman
    // mode; every other client closes capture.
    if (m_devices) followMode(chairman && m_lesson.dwTeacherUin == m_links.selfUin);
    RecomputeStatuses();
  } else if (m_lesson.dwTeacherUin == 0) {
    m_lesson.btTeachingFlag = 0;
    SetAllStatuses(kNotInLesson);
  }
  m_nSpeakerCount = chairman ? 1 : 0;
  Send(kMicModeChanged, MakeLectureEvent(kMicModeChanged, {{u"dwTeacherUin", m_lesson.dwTeacherUin},
                                                           {u"btMicMode", mode},
                                                           {u"btTeachingFlag", DWORD(inLesson)}})
                            .get());
  return S_OK;
}

HRESULT LectureModel::OnUpDownMicReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const BYTE type = ReadByte(reply, u"btUpdownMicType");
  if (IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) {
    RoomUserEntry* own = FindRoomUser(m_links.selfUin);
    // The reply must carry a list: without it neither the new head nor the count is known, so the
    // method leaves before touching the order.
    if (!own || !reply || reply->IsType(u"arrayMicOrderUserList", BVT_ARRAY) != S_OK) return S_OK;
    ComPtr<IBaseArray> list;
    (void)reply->GetArray(u"arrayMicOrderUserList", list.put());
    UINT count = 0;
    (void)list->GetCount(&count);
    DWORD first = 0;
    if (ComPtr<IBaseData> head; count > 0 && SUCCEEDED(list->GetSubData(0, head.put())))
      first = ReadDword(head.get(), u"dwGroupMemUin");
    // This is still the order from before the reply, while first and count come from the server's
    // new list. The branches below compare the two and edit the local order instead of copying the
    // list.
    auto& order = m_lesson.arrayMicOrderUserList;
    const bool free = m_lesson.btMicStatus < kMicControlled;
    if (type == RoomState::kGrabMic) {
      // The own user speaks at once when the new list starts with them and nobody holds the
      // microphone; otherwise they only join the end of the order.
      if (first == m_links.selfUin && free) {
        m_nMicState = kMicOpen;
        if (m_bMicEnabled) OpenCapture();
        own->dwRoomUserStatus = kSpeaking;
        SendMicTurn(count);
      }
      order.push_back(m_links.selfUin);
    } else if (type == RoomState::kPutMicDown) {
      if (!order.empty() && order.front() == m_links.selfUin) {
        SendMicTurn(count);
        // With 0 here, ReleaseHeldMic gives the microphone to the head of the order and not to the
        // user who just left it.
        if (m_dwHeldSpeakerUin == m_links.selfUin) m_dwHeldSpeakerUin = 0;
      }
      if (count > 0) {
        if (own->dwRoomUserStatus == kSpeaking && free) {
          m_nMicState = kMicListening;
          CloseCapture();
          own->dwRoomUserStatus = kListening;
        }
        // Reached with the own user still remembered only when they were not at the front of the
        // local order; the new head then takes over the claim to resume.
        if (m_dwHeldSpeakerUin == m_links.selfUin) m_dwHeldSpeakerUin = first;
        Send(kLeftMicOrder, nullptr);
        std::erase(order, m_links.selfUin);
        if (RoomUserEntry* next = FindRoomUser(first); next && free) next->dwRoomUserStatus = kSpeaking;
      } else {
        DWORD keeps = 0;
        for (RoomUserEntry& entry : m_lesson.arrayRoomUserList) {
          // While the microphone is held, its holder keeps speaking although the order is now
          // empty. If that is the own user, capture must stay open, which the test of keeps below
          // ensures.
          if (entry.dwRoomUserStatus == kSpeaking && !free) {
            keeps = entry.dwGroupMemUin;
            continue;
          }
          entry.dwRoomUserStatus =
              IsOnline(entry.dwGroupMemUin) && entry.dwRoomUserStatus != kNotInLesson ? kListening : kNotInLesson;
        }
        order.clear();
        m_nMicState = kMicListening;
        if (keeps != m_links.selfUin) CloseCapture();
        Send(kLeftMicOrder, nullptr);
      }
    }
  }
  Send(kMicOrder, MakeLectureEvent(kMicOrder, {{u"btUpdownMicType", type},
                                               {u"arrayMicOrderUserList", m_lesson.arrayMicOrderUserList}})
                      .get());
  return S_OK;
}

void LectureModel::OnKickedOut() {
  RoomUserEntry* own = FindRoomUser(m_links.selfUin);
  // Saved before it is overwritten, because the decision to end the lesson needs to know whether
  // the own user was speaking.
  const DWORD oldStatus = own ? own->dwRoomUserStatus : kNotInLesson;
  if (own) own->dwRoomUserStatus = kNotInLesson;
  LeaveMicOrder();
  SendMicOrder();
  bool ended = false;
  if (m_lesson.dwTeacherUin == m_links.selfUin || m_lesson.dwTeacherUin == 0) {
    m_lesson.dwTeacherUin = 0;
    // The lesson ends only if nobody waits in the order and either nobody holds the microphone or
    // the own user was the one speaking. Otherwise it goes on without a teacher, and the event
    // carries 0 in place of 1.
    if (m_lesson.arrayMicOrderUserList.empty() && (m_lesson.btMicStatus < kMicControlled || oldStatus == kSpeaking)) {
      m_lesson.btTeachingFlag = 0;
      SetAllStatuses(kNotInLesson);
      ended = true;
    }
  }
  Send(kLeftLesson, MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(ended)}}).get());
}

}  // namespace lecture
