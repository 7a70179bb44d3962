// The replies to the microphone, question and teacher requests.
#include <algorithm>

#include "interfaces/group_callbacks.h"
#include "kernel/groups/room_state.h"
#include "model/lecture_events.h"
#include "model/lecture_model.h"
#include "shared/field_read.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;

}  // namespace

HRESULT LectureModel::OnControlMicReply(LONG result, DWORD group, IBaseData* reply) {
  // As in every reply handler here, another group's reply gives 1, and a failed request gives S_OK
  // with the state unchanged.
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const BYTE type = ReadByte(reply, u"btCtlMicOperType");
  auto& users = m_lesson.arrayRoomUserList;
  if (IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) {
    switch (type) {
      case RoomState::kForbidGrabbing:
        m_lesson.btMicStatus |= kGrabbingForbidden;
        break;
      case RoomState::kAllowGrabbing:
        // Grabbing is allowed again: the forbidding bit goes, so the next room-lesson state
        // does not report it as forbidden.
        m_lesson.btMicStatus &= BYTE(~kGrabbingForbidden);
        break;
      case RoomState::kHoldMic: {
        m_lesson.btMicStatus |= kMicControlled;
        // The present speaker is remembered before the own user is marked as speaking. In the
        // other order the search could find the own user and the release would not restore the
        // right member.
        if (const auto speaker = std::ranges::find(users, kSpeaking, &RoomUserEntry::dwRoomUserStatus);
            speaker != users.end()) {
          m_dwHeldSpeakerUin = speaker->dwGroupMemUin;
          speaker->dwRoomUserStatus = kListening;
        }
        if (RoomUserEntry* own = FindRoomUser(m_links.selfUin)) own->dwRoomUserStatus = kSpeaking;
        m_nMicState = kMicOpen;
        // If the own user was already speaking, capture is closed and then opened again for the
        // hold, provided the microphone is enabled.
        if (m_dwHeldSpeakerUin == m_links.selfUin) CloseCapture();
        if (m_bMicEnabled) OpenCapture();
        break;
      }
      case RoomState::kReleaseMic:
        // Keeps at most the grabbing bit and drops all others, whereas the notice handler clears
        // only the control bit.
        m_lesson.btMicStatus &= kGrabbingForbidden;
        ReleaseHeldMic();
        break;
      default:
        break;
    }
  }
  SendMicControl(type, reply);
  return S_OK;
}

HRESULT LectureModel::OnQuestionReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const BYTE type = ReadByte(reply, u"btQuestionType");
  RoomUserEntry* own = FindRoomUser(m_links.selfUin);
  if (own && IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) {
    if (type == RoomState::kRaiseHand) {
      own->dwRoomUserStatus = kHandRaised;
    } else if (type == RoomState::kCancelQuestion) {
      // Only a question that had been allowed holds a speaker's place and an open microphone;
      // taking back a raised hand changes just the status.
      if (own->dwRoomUserStatus == kQuestionerSpeaking && m_devices) {
        --m_nSpeakerCount;
        m_nMicState = kMicListening;
        CloseCapture();
      }
      own->dwRoomUserStatus = kListening;
    }
  }
  Send(kOwnQuestion, MakeLectureEvent(kOwnQuestion, {{u"btQuestionType", type}}).get());
  return S_OK;
}

HRESULT LectureModel::OnAllowQuestionReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success || !IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) return S_OK;
  if (RoomUserEntry* user = FindRoomUser(ReadDword(reply, u"dwGroupMemUin")))
    user->dwRoomUserStatus = kQuestionerSpeaking;
  SortMembers();
  ++m_nSpeakerCount;
  return S_OK;
}

HRESULT LectureModel::OnEndQuestionReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success || !IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) return S_OK;
  const DWORD uin = ReadDword(reply, u"dwGroupMemUin");
  for (RoomUserEntry& entry : m_lesson.arrayRoomUserList) {
    if (entry.dwGroupMemUin != uin) continue;
    entry.dwRoomUserStatus = kListening;
    // Only the wanted state is set here; capture itself is not touched.
    if (m_devices) m_nMicState = kMicOpen;
  }
  // The teacher's status returns to speaking once the questioner is done, whatever it was during
  // the question.
  if (RoomUserEntry* teacher = FindRoomUser(m_lesson.dwTeacherUin)) teacher->dwRoomUserStatus = kSpeaking;
  --m_nSpeakerCount;
  SortMembers();
  return S_OK;
}

HRESULT LectureModel::OnChangeTeacherReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const DWORD room = ReadDword(reply, u"dwRoomId");
  const DWORD oldTeacher = ReadDword(reply, u"dwTeacherUin");
  const DWORD newTeacher = ReadDword(reply, u"dwToTeacherUin");
  // A reply whose old teacher is not the present one is ignored, so a late reply cannot overwrite
  // a newer change.
  if (!IsCurrentRoom(room) || oldTeacher != m_lesson.dwTeacherUin) return S_OK;
  m_lesson.dwTeacherUin = newTeacher;
  if (RoomUserEntry* old = FindRoomUser(oldTeacher)) old->dwRoomUserStatus = kListening;
  if (m_devices) {
    CloseCapture();
    // Listening only: the next voice login must not reopen the old teacher's microphone.
    m_nMicState = kMicListening;
  }
  if (RoomUserEntry* next = FindRoomUser(newTeacher)) {
    // A questioner who becomes the teacher no longer counts as an extra speaker: with teacher and
    // questioner counted as 2, the count falls to 1.
    if (next->dwRoomUserStatus == kQuestionerSpeaking) --m_nSpeakerCount;
    next->dwRoomUserStatus = kSpeaking;
  }
  // Both events carry the same fields, but each needs its own object because MakeLectureEvent
  // checks keys against the table of that event number.
  for (DWORD event : {kTeacherChanged, kTeacherChangedAgain})
    Send(event,
         MakeLectureEvent(event, {{u"dwTeacherUin", oldTeacher}, {u"dwToTeacherUin", newTeacher}, {u"dwRoomId", room}})
             .get());
  return S_OK;
}

}  // namespace lecture
