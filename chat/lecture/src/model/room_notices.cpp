#include "model/room_notices.h"

#include <algorithm>
#include <map>

#include "interfaces/group.h"
#include "interfaces/group_notices.h"
#include "interfaces/room_events.h"
#include "kernel/groups/room_state.h"
#include "model/lecture_events.h"
#include "model/lecture_model_state.h"
#include "model/lecture_texts.h"
#include "model/lesson_requests.h"
#include "model/voice_link.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;
using namespace Qt::StringLiterals;

constexpr BYTE kAdminRemoved = 2;

}  // namespace

bool RoomNotices::Handle(DWORD event, IBaseData* data) {
  using Handler = void (RoomNotices::*)(IBaseData*);
  static const std::map<DWORD, Handler> handlers = {
      {RoomEvent::kLessonTakenOver, &RoomNotices::TookOverLesson},
      {RoomEvent::kMemberJoined, &RoomNotices::MemberJoinedGroup},
      {GroupNotice::kLessonStarted, &RoomNotices::LessonStarted},
      {GroupNotice::kMemberJoinedLesson, &RoomNotices::MemberJoinedLesson},
      {GroupNotice::kMemberEnteredRoom, &RoomNotices::MemberEnteredRoom},
      {GroupNotice::kLessonEnded, &RoomNotices::LessonEnded},
      {GroupNotice::kRoomDeleted, &RoomNotices::RoomDeleted},
      {GroupNotice::kMemberAllocated, &RoomNotices::MemberAllocated},
      {GroupNotice::kMemberQuitLesson, &RoomNotices::MemberQuitLesson},
      {GroupNotice::kRoomAdded, &RoomNotices::RoomAdded},
      {GroupNotice::kRoomModified, &RoomNotices::RoomModified},
      {GroupNotice::kVideoSwitched, &RoomNotices::VideoSwitched},
      {GroupNotice::kVideoResized, &RoomNotices::VideoResized},
      {GroupNotice::kTeacherChanged, &RoomNotices::TeacherChanged},
      {RoomEvent::kMemberLeft, &RoomNotices::MemberLeftGroup},
  };
  const auto handler = handlers.find(event);
  if (handler == handlers.end()) return false;
  (this->*handler->second)(data);
  return true;
}

HRESULT RoomNotices::AdminChanged(DWORD event, IBaseData* data) {
  const bool notice = event == RoomEvent::kAdminOrCreatorChanged;
  const BYTE op = ReadByte(data, u"cOpType");
  const DWORD admin = ReadDword(data, u"dwAdminUin");
  if (op == kAdminRemoved && admin == m_state.lesson.dwTeacherUin) {
    if (RoomUserEntry* teacher = m_state.FindRoomUser(admin)) teacher->dwRoomUserStatus = kListening;
    --m_state.speakerCount;
    m_state.Prompt(u"老师被取消了管理员权限"_s);
    if (!notice) return S_OK;
    m_state.lesson.dwTeacherUin = 0;
    m_state.Send(kTeacherLostAdmin,
                 MakeLectureEvent(kTeacherLostAdmin, {{u"cOpType", op},
                                                      {u"btMicMode", m_state.lesson.btMicMode},
                                                      {u"btTeachingFlag", m_state.lesson.btTeachingFlag}})
                     .get());
    return S_OK;
  }
  if (!notice) return S_OK;
  if (admin != m_state.links.selfUin) return 1;
  m_state.Send(kOwnAdminChanged, MakeLectureEvent(kOwnAdminChanged, {{u"cOpType", op},
                                                                     {u"btTeachingFlag", m_state.lesson.btTeachingFlag},
                                                                     {u"btMicStatus", m_state.OwnStatus()},
                                                                     {u"dwTeacherUin", m_state.lesson.dwTeacherUin},
                                                                     {u"dwToTeacherUin", m_state.lesson.dwTeacherUin}})
                                     .get());
  m_state.SortMembers();
  return S_OK;
}

void RoomNotices::TookOverLesson(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  if (ReadDword(data, u"dwRetCode") != 0 || !m_state.IsCurrentRoom(room)) return;
  const DWORD oldTeacher = m_state.lesson.dwTeacherUin;
  m_state.lesson.dwTeacherUin = m_state.links.selfUin;
  m_state.lesson.btTeachingFlag = 1;
  if (RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin)) {
    if (m_state.lesson.btMicMode == RoomState::kChairmanMode) {
      if (own->dwRoomUserStatus != kNotInLesson && own->dwRoomUserStatus != kQuestionerSpeaking) ++m_state.speakerCount;
      own->dwRoomUserStatus = kSpeaking;
      if (m_state.micEnabled) m_state.OpenCapture();
    } else {
      own->dwRoomUserStatus = kListening;
    }
  }
  m_state.Send(kTeacherChanged, MakeLectureEvent(kTeacherChanged, {{u"dwTeacherUin", oldTeacher},
                                                                   {u"dwToTeacherUin", m_state.links.selfUin},
                                                                   {u"dwRoomId", room}})
                                    .get());
  m_state.Prompt(u"提示:您被设置为老师"_s);
  m_state.SendOwnLessonStart(room, m_state.links.selfUin);
}

void RoomNotices::MemberJoinedGroup(IBaseData* data) {
  const DWORD uin = ReadDword(data, u"dwJoinMemUin");
  if (m_state.lesson.dwRoomId != 0 || m_state.FindRoomUser(uin)) return;
  m_state.lesson.arrayRoomUserList.push_back({uin, m_state.RoleOf(uin), kNotInLesson});
  m_state.SortMembers();
}

void RoomNotices::LessonStarted(IBaseData* data) {
  m_lessonEnded = false;
  const DWORD room = ReadDword(data, u"dwRoomId");
  const RoomNode* own = m_state.tree.FindRoomOfMember(m_state.links.selfUin);
  if (!own || own->info.dwRoomId != room) return;
  if (m_state.lesson.btMicMode == RoomState::kChairmanMode) m_state.speakerCount = 1;
  if (m_state.links.showLectureNotice) m_state.links.showLectureNotice(ReadDword(data, u"dwGroupId"), data);
  if (m_lessonEnded || m_state.lesson.btTeachingFlag == 1) return;
  m_state.lesson.dwRoomId = room;
  m_state.lesson.dwTeacherUin = ReadDword(data, u"dwTeacherUin");
  m_state.lesson.strRoomBoard = ReadStr(data, u"strRoomBoard");
  m_state.lesson.btTeachingFlag = 1;
  if (RoomUserEntry* teacher = m_state.FindRoomUser(m_state.lesson.dwTeacherUin)) {
    if (m_state.lesson.btMicMode == RoomState::kChairmanMode)
      teacher->dwRoomUserStatus = kSpeaking;
    else if (teacher->dwRoomUserStatus != kSpeaking)
      teacher->dwRoomUserStatus = kListening;
  }
  m_state.Send(kLessonState, MakeLectureEvent(kLessonState, {{u"btTeachingFlag", DWORD(2)},
                                                             {u"dwTeacherUin", m_state.lesson.dwTeacherUin},
                                                             {u"btMicMode", m_state.lesson.btMicMode}})
                                 .get());
}

void RoomNotices::MemberJoinedLesson(IBaseData* data) {
  if (!m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  if (RoomUserEntry* member = m_state.FindRoomUser(ReadDword(data, u"dwGroupMemUin")))
    member->dwRoomUserStatus = kListening;
  m_state.SortMembers();
}

void RoomNotices::FollowMemberRoom(DWORD room, DWORD uin) {
  if (m_state.IsCurrentRoom(room)) {
    if (!m_state.FindRoomUser(uin))
      m_state.lesson.arrayRoomUserList.push_back({uin, m_state.RoleOf(uin), kNotInLesson});
  } else if (const RoomNode* before = m_state.tree.FindRoomOfMember(uin);
             before && m_state.IsCurrentRoom(before->info.dwRoomId)) {
    std::erase_if(m_state.lesson.arrayRoomUserList, [uin](const RoomUserEntry& e) { return e.dwGroupMemUin == uin; });
  }
}

void RoomNotices::MemberEnteredRoom(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  FollowMemberRoom(room, uin);
  (void)m_state.tree.MoveMemberToRoom(room, uin);
  m_state.SortMembers();
}

void RoomNotices::LessonEnded(IBaseData* data) {
  if (m_state.links.closeLectureNotice) m_state.links.closeLectureNotice(ReadDword(data, u"dwGroupId"));
  if (!m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  m_lessonEnded = true;
  m_state.lesson.dwTeacherUin = 0;
  m_state.lesson.strRoomBoard = ReadStr(data, u"strRoomBoard");
  m_state.lesson.btTeachingFlag = 0;
  m_state.lesson.btVideoOnOffFlag = 0;
  m_state.lesson.wWindowWidth = kVideoOffWidth;
  m_state.lesson.wWindowHeight = kVideoOffHeight;
  m_state.speakerCount = 0;
  m_state.lesson.arrayMicOrderUserList.clear();
  m_state.SetAllStatuses(kNotInLesson);
  if (m_state.micState != kMicOff) m_voice.Close();
  m_state.Send(kLeftVoiceRoom, nullptr);
  m_state.SendMicOrder();
  m_state.Send(kLessonEnded, nullptr);
  m_state.Send(kLessonReread, nullptr);
}

void RoomNotices::RoomDeleted(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  const RoomNode* node = m_state.tree.FindRoomNode(room);
  if (!node) return;
  if (m_state.IsCurrentRoom(room)) (void)m_requests.QueryRoomLessonInfo(node->info.dwParentRoomId);
  (void)m_state.tree.RemoveRoomNode(room);
}

void RoomNotices::MemberAllocated(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  if (uin == m_state.links.selfUin) {
    if (m_state.micState != kMicOff) {
      m_voice.Close();
      m_state.Send(kLeftVoiceRoom, nullptr);
    }
    (void)m_requests.QueryRoomLessonInfo(room);
  } else {
    FollowMemberRoom(room, uin);
  }
  (void)m_state.tree.MoveMemberToRoom(room, uin);
  m_state.SortMembers();
}

void RoomNotices::MemberQuitLesson(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  if (uin == m_state.lesson.dwTeacherUin) {
    const ComPtr<IGroup> group = m_state.Group();
    BOOL admin = FALSE;
    BOOL owner = FALSE;
    if (group && SUCCEEDED(group->GetSelfRole(&admin, &owner)) && (admin || owner)) {
      m_state.Prompt(u"通知:老师已经退出课堂，当前课堂为闲置状态！"_s);
      m_state.Send(kTeacherLeft, nullptr);
    }
    m_state.lesson.dwTeacherUin = 0;
  }
  if (!m_state.IsCurrentRoom(room)) return;
  auto& order = m_state.lesson.arrayMicOrderUserList;
  if (std::erase(order, uin) > 0 && order.empty())
    m_state.Send(kMicOrder, MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", std::vector<DWORD>{}}}).get());
  if (RoomUserEntry* member = m_state.FindRoomUser(uin)) {
    if (member->dwRoomUserStatus == kSpeaking || member->dwRoomUserStatus == kQuestionerSpeaking)
      --m_state.speakerCount;
    member->dwRoomUserStatus = kNotInLesson;
    if (m_state.heldSpeakerUin == uin) m_state.heldSpeakerUin = 0;
  }
  m_state.Send(kMemberQuitLesson, MakeLectureEvent(kMemberQuitLesson, {{u"dwRoomUserStatus", m_state.OwnStatus()},
                                                                       {u"dwRoomId", room},
                                                                       {u"dwGroupMemUin", uin}})
                                      .get());
  m_state.SortMembers();
}

void RoomNotices::RoomAdded(IBaseData* data) {
  RoomInfo room;
  room.dwRoomId = ReadDword(data, u"dwRoomId");
  room.dwGroupId = m_state.links.ownerId;
  room.dwParentRoomId = room.dwRoomId >> 8;  // a room's number carries its parent's in its upper bytes
  room.strRoomName = ReadStr(data, u"strRoomName");
  room.strPassWord = ReadStr(data, u"strPassWord");
  room.strRoomBoard = ReadStr(data, u"strRoomBoard");
  room.wMicOrderTime = ReadWord(data, u"wMicOrderTime");
  room.collapsed = true;
  (void)m_state.tree.InsertRoomNode(room);
}

void RoomNotices::RoomModified(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  RoomNode* node = m_state.tree.FindRoomNode(room);
  if (!node) return;
  const QString board = ReadStr(data, u"strRoomBoard");
  if (!board.isEmpty() && m_state.IsCurrentRoom(room)) {
    m_state.Send(kBoardChanged, MakeLectureEvent(kBoardChanged, {{u"strRoomBoard", board}}).get());
    return;
  }
  node->info.strRoomName = ReadStr(data, u"strRoomName");
  node->info.strPassWord = ReadStr(data, u"strPassWord");
  node->info.strRoomBoard = board;
  node->info.wMicOrderTime = ReadWord(data, u"wMicOrderTime");
  if (!m_state.IsCurrentRoom(room)) return;
  m_state.lesson.strRoomBoard = board;
  m_state.lesson.btMicMode = ReadByte(data, u"btMicMode");
  m_state.lesson.wMicOrderTime = node->info.wMicOrderTime;
}

void RoomNotices::VideoSwitched(IBaseData* data) {
  if (!m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const BYTE onOff = ReadByte(data, u"btOnOffFlag");
  m_state.lesson.btVideoOnOffFlag = onOff;
  m_state.Send(kVideoOnOff, MakeLectureEvent(kVideoOnOff, {{u"dwRoomUserStatus", m_state.OwnStatus()},
                                                           {u"btOnOffFlag", onOff},
                                                           {u"btVideoWindowType", ReadByte(data, u"btVideoWindowType")},
                                                           {u"wWindowHeight", ReadWord(data, u"wWindowHeight")},
                                                           {u"wWindowWidth", ReadWord(data, u"wWindowWidth")}})
                                .get());
}

void RoomNotices::VideoResized(IBaseData* data) {
  if (!m_state.IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  m_state.lesson.wWindowWidth = ReadWord(data, u"wWindowWidth");
  m_state.lesson.wWindowHeight = ReadWord(data, u"wWindowHeight");
  m_state.Send(kVideoSize, MakeLectureEvent(kVideoSize, {{u"dwRoomUserStatus", m_state.OwnStatus()},
                                                         {u"wWindowHeight", m_state.lesson.wWindowHeight},
                                                         {u"wWindowWidth", m_state.lesson.wWindowWidth},
                                                         {u"btVideoWindowType", ReadByte(data, u"btVideoWindowType")}})
                               .get());
}

void RoomNotices::TeacherChanged(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  if (!m_state.IsCurrentRoom(room)) return;
  const DWORD oldTeacher = ReadDword(data, u"dwTeacherUin");
  const DWORD newTeacher = ReadDword(data, u"dwToTeacherUin");
  m_state.lesson.dwTeacherUin = newTeacher;
  for (RoomUserEntry& entry : m_state.lesson.arrayRoomUserList) {
    if (entry.dwGroupMemUin == oldTeacher) entry.dwRoomUserStatus = kListening;
    if (entry.dwGroupMemUin != newTeacher) continue;
    if (m_state.lesson.btMicMode != RoomState::kChairmanMode) {
      entry.dwRoomUserStatus = kListening;
      continue;
    }
    if (entry.dwRoomUserStatus == kQuestionerSpeaking) --m_state.speakerCount;
    if (oldTeacher == 0) ++m_state.speakerCount;
    entry.dwRoomUserStatus = kSpeaking;
    if (newTeacher == m_state.links.selfUin && m_state.micEnabled) m_state.OpenCapture();
  }
  m_state.Send(kTeacherChanged,
               MakeLectureEvent(kTeacherChanged,
                                {{u"dwTeacherUin", oldTeacher}, {u"dwToTeacherUin", newTeacher}, {u"dwRoomId", room}})
                   .get());
  const QString name = m_state.links.contactName ? m_state.links.contactName(newTeacher) : QString();
  m_state.Prompt(TeacherSetText(name, newTeacher));
}

void RoomNotices::MemberLeftGroup(IBaseData* data) {
  const DWORD uin = ReadDword(data, u"dwJoinMemUin");
  if (const RoomNode* room = m_state.tree.FindRoomOfMember(uin); room && m_state.IsCurrentRoom(room->info.dwRoomId))
    std::erase_if(m_state.lesson.arrayRoomUserList, [uin](const RoomUserEntry& e) { return e.dwGroupMemUin == uin; });
  m_state.SortMembers();
}

}  // namespace lecture
