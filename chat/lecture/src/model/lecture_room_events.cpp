// The server's notices about rooms, lessons, teachers, administrators, video and membership.
#include <algorithm>

#include "interfaces/group.h"
#include "interfaces/room_events.h"
#include "kernel/groups/room_state.h"
#include "model/lecture_events.h"
#include "model/lecture_model.h"
#include "model/lecture_texts.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;
using namespace Qt::StringLiterals;

// The cOpType value that AdminChanged takes as the loss of administrator rights.
constexpr BYTE kAdminRemoved = 2;

}  // namespace

// The text travels under a key named for failures, but plain notices such as a change of teacher
// use it too.
void LectureModel::Prompt(const QString& text) {
  Send(kPrompt, MakeLectureEvent(kPrompt, {{u"@CallbackResult_strFailPrompt", text}}).get());
}

DWORD LectureModel::OwnStatus() {
  const RoomUserEntry* own = FindRoomUser(m_links.selfUin);
  return own ? own->dwRoomUserStatus : kNotInLesson;
}

// Serves kAdminOrCreatorChanged and other events through one body. If the teacher loses the
// rights, each of them lowers the teacher to listening and prompts, but only
// kAdminOrCreatorChanged clears the teacher and broadcasts the loss. A change to somebody else's
// rights returns 1, which is COM's S_FALSE and still passes SUCCEEDED.
HRESULT LectureModel::AdminChanged(DWORD event, IBaseData* data) {
  const bool notice = event == RoomEvent::kAdminOrCreatorChanged;
  const BYTE op = ReadByte(data, u"cOpType");
  const DWORD admin = ReadDword(data, u"dwAdminUin");
  if (op == kAdminRemoved && admin == m_lesson.dwTeacherUin) {
    if (RoomUserEntry* teacher = FindRoomUser(admin)) teacher->dwRoomUserStatus = kListening;
    --m_nSpeakerCount;
    Prompt(u"老师被取消了管理员权限"_s);
    if (!notice) return S_OK;
    m_lesson.dwTeacherUin = 0;
    Send(kTeacherLostAdmin, MakeLectureEvent(kTeacherLostAdmin, {{u"cOpType", op},
                                                                 {u"btMicMode", m_lesson.btMicMode},
                                                                 {u"btTeachingFlag", m_lesson.btTeachingFlag}})
                                .get());
    return S_OK;
  }
  if (!notice) return S_OK;
  if (admin != m_links.selfUin) return 1;
  // Here btMicStatus carries the own user's room status (0 to 5), not the bits of
  // m_lesson.btMicStatus, and both teacher fields name the same current teacher.
  Send(kOwnAdminChanged, MakeLectureEvent(kOwnAdminChanged, {{u"cOpType", op},
                                                             {u"btTeachingFlag", m_lesson.btTeachingFlag},
                                                             {u"btMicStatus", OwnStatus()},
                                                             {u"dwTeacherUin", m_lesson.dwTeacherUin},
                                                             {u"dwToTeacherUin", m_lesson.dwTeacherUin}})
                             .get());
  SortMembers();
  return S_OK;
}

// The own user's take-over has been answered. The lesson is changed first and the events follow,
// so a receiver that asks the model back finds the new teacher. A non-zero return code or another
// room changes nothing.
void LectureModel::TookOverLesson(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  if (ReadDword(data, u"dwRetCode") != 0 || !IsCurrentRoom(room)) return;
  // Saved before it is overwritten, because kTeacherChanged has to name both teachers.
  const DWORD oldTeacher = m_lesson.dwTeacherUin;
  m_lesson.dwTeacherUin = m_links.selfUin;
  m_lesson.btTeachingFlag = 1;
  if (RoomUserEntry* own = FindRoomUser(m_links.selfUin)) {
    if (m_lesson.btMicMode == RoomState::kChairmanMode) {
      // A speaking questioner is already in the speaker count, so going from status 3 to 2 leaves
      // it alone, while a listener (1) who becomes the speaker adds one.
      if (own->dwRoomUserStatus != kNotInLesson && own->dwRoomUserStatus != kQuestionerSpeaking) ++m_nSpeakerCount;
      own->dwRoomUserStatus = kSpeaking;
      if (m_bMicEnabled) OpenCapture();
    } else {
      own->dwRoomUserStatus = kListening;
    }
  }
  // In this event dwTeacherUin is the former teacher and dwToTeacherUin the new one; in the lesson
  // events below dwTeacherUin is the new one.
  Send(kTeacherChanged,
       MakeLectureEvent(kTeacherChanged,
                        {{u"dwTeacherUin", oldTeacher}, {u"dwToTeacherUin", m_links.selfUin}, {u"dwRoomId", room}})
           .get());
  Prompt(u"提示:您被设置为老师"_s);
  for (DWORD event : {kLessonState, kLessonTakenOver})
    Send(event, MakeLectureEvent(event, {{u"btTeachingFlag", DWORD(0)},
                                         {u"btMicMode", m_lesson.btMicMode},
                                         {u"dwTeacherUin", m_links.selfUin}})
                    .get());
  Send(kLessonJoined,
       MakeLectureEvent(kLessonJoined,
                        {{u"btMicMode", m_lesson.btMicMode}, {u"dwTeacherUin", m_links.selfUin}, {u"dwRoomId", room}})
           .get());
}

// Applies only while the current room's number is 0, the parent number that RoomAdded derives for
// top-level rooms. A user already in the list is not added twice, and a new one starts outside the
// lesson.
void LectureModel::MemberJoinedGroup(IBaseData* data) {
  const DWORD uin = ReadDword(data, u"dwJoinMemUin");
  if (m_lesson.dwRoomId != 0 || FindRoomUser(uin)) return;
  m_lesson.arrayRoomUserList.push_back({uin, RoleOf(uin), kNotInLesson});
  SortMembers();
}

// Takes over a lesson begun in the room where the tree places the own user; notices for other
// rooms stop at the room check. The notice window is shown before the lesson is filled in, and the
// state is checked again after it.
void LectureModel::LessonStarted(IBaseData* data) {
  m_bLessonEnded = false;
  const DWORD room = ReadDword(data, u"dwRoomId");
  const RoomNode* own = m_tree.FindRoomOfMember(m_links.selfUin);
  if (!own || own->info.dwRoomId != room) return;
  // In chairman mode the teacher is the one speaker at the start, so the count is set rather than
  // raised.
  if (m_lesson.btMicMode == RoomState::kChairmanMode) m_nSpeakerCount = 1;
  if (m_links.showLectureNotice) m_links.showLectureNotice(ReadDword(data, u"dwGroupId"), data);
  // The flag was cleared at the top, so finding it set means the lesson ended while the notice was
  // being shown; filling in the lesson now would revive it. A teaching flag of 1 means the lesson
  // is already recorded, for instance by OnStartLessonReply.
  if (m_bLessonEnded || m_lesson.btTeachingFlag == 1) return;
  m_lesson.dwRoomId = room;
  m_lesson.dwTeacherUin = ReadDword(data, u"dwTeacherUin");
  m_lesson.strRoomBoard = ReadStr(data, u"strRoomBoard");
  m_lesson.btTeachingFlag = 1;
  if (RoomUserEntry* teacher = FindRoomUser(m_lesson.dwTeacherUin)) {
    if (m_lesson.btMicMode == RoomState::kChairmanMode)
      teacher->dwRoomUserStatus = kSpeaking;
    else if (teacher->dwRoomUserStatus != kSpeaking)
      teacher->dwRoomUserStatus = kListening;
  }
  // The event's btTeachingFlag is 2 here and 0 when the own user starts or takes over a lesson;
  // neither is the model's own flag, which is 1 in both cases.
  Send(kLessonState, MakeLectureEvent(kLessonState, {{u"btTeachingFlag", DWORD(2)},
                                                     {u"dwTeacherUin", m_lesson.dwTeacherUin},
                                                     {u"btMicMode", m_lesson.btMicMode}})
                         .get());
}

// Any earlier status, a raised hand included, becomes listening. A user who is not in the list is
// not added.
void LectureModel::MemberJoinedLesson(IBaseData* data) {
  if (!IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  if (RoomUserEntry* member = FindRoomUser(ReadDword(data, u"dwGroupMemUin"))) member->dwRoomUserStatus = kListening;
  SortMembers();
}

// Brings the current room's user list in line with a member's move. It must run before the tree is
// changed, because it asks the tree for the old room: with room 3 current and a move from 3 to 5,
// the tree must still answer 3 for the entry to be erased.
void LectureModel::FollowMemberRoom(DWORD room, DWORD uin) {
  if (IsCurrentRoom(room)) {
    if (!FindRoomUser(uin)) m_lesson.arrayRoomUserList.push_back({uin, RoleOf(uin), kNotInLesson});
  } else if (const RoomNode* before = m_tree.FindRoomOfMember(uin); before && IsCurrentRoom(before->info.dwRoomId)) {
    std::erase_if(m_lesson.arrayRoomUserList, [uin](const RoomUserEntry& e) { return e.dwGroupMemUin == uin; });
  }
}

void LectureModel::MemberEnteredRoom(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  FollowMemberRoom(room, uin);
  (void)m_tree.MoveMemberToRoom(room, uin);
  SortMembers();
}

// Resets the lesson but keeps the user list and the room number. The notice window is closed for
// any room, the rest is done for the current one only. The state is cleared before the events go
// out, so their receivers do not read remains of the old lesson.
void LectureModel::LessonEnded(IBaseData* data) {
  if (m_links.closeLectureNotice) m_links.closeLectureNotice(ReadDword(data, u"dwGroupId"));
  if (!IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  // LessonStarted looks at this after its notice window, in case the end arrives meanwhile.
  m_bLessonEnded = true;
  m_lesson.dwTeacherUin = 0;
  m_lesson.strRoomBoard = ReadStr(data, u"strRoomBoard");
  m_lesson.btTeachingFlag = 0;
  m_lesson.btVideoOnOffFlag = 0;
  m_lesson.wWindowWidth = kVideoOffWidth;
  m_lesson.wWindowHeight = kVideoOffHeight;
  m_nSpeakerCount = 0;
  m_lesson.arrayMicOrderUserList.clear();
  SetAllStatuses(kNotInLesson);
  // Done only while a voice link is in use, but kLeftVoiceRoom is sent either way.
  if (m_nMicState != kMicOff) CloseVoiceLink();
  Send(kLeftVoiceRoom, nullptr);
  SendMicOrder();
  Send(kLessonEnded, nullptr);
  Send(kLessonReread, nullptr);
}

void LectureModel::RoomDeleted(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  const RoomNode* node = m_tree.FindRoomNode(room);
  if (!node) return;
  // The parent's number is read from the node, so this has to come before the node is removed.
  // Losing the current room leads to a query for the parent room's lesson.
  if (IsCurrentRoom(room)) (void)QueryRoomLessonInfo(node->info.dwParentRoomId);
  (void)m_tree.RemoveRoomNode(room);
}

// A member was assigned to a room. For the own user the voice link of the old room is closed and
// the new room's lesson is queried; for others only the user list follows. The tree moves last, as
// FollowMemberRoom needs the old place.
void LectureModel::MemberAllocated(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  if (uin == m_links.selfUin) {
    if (m_nMicState != kMicOff) {
      CloseVoiceLink();
      Send(kLeftVoiceRoom, nullptr);
    }
    (void)QueryRoomLessonInfo(room);
  } else {
    FollowMemberRoom(room, uin);
  }
  (void)m_tree.MoveMemberToRoom(room, uin);
  SortMembers();
}

// Handles the teacher before checking the room, so a teacher who quits is cleared whichever room
// the notice names. The remaining steps concern the current room only.
void LectureModel::MemberQuitLesson(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  const DWORD uin = ReadDword(data, u"dwGroupMemUin");
  if (uin == m_lesson.dwTeacherUin) {
    const ComPtr<IGroup> group = m_links.group ? m_links.group() : nullptr;
    BOOL admin = FALSE;
    BOOL owner = FALSE;
    // Only administrators and the owner are told that the lesson has no teacher; for other users
    // the teacher is cleared silently.
    if (group && SUCCEEDED(group->GetSelfRole(&admin, &owner)) && (admin || owner)) {
      Prompt(u"通知:老师已经退出课堂，当前课堂为闲置状态！"_s);
      Send(kTeacherLeft, nullptr);
    }
    m_lesson.dwTeacherUin = 0;
  }
  if (!IsCurrentRoom(room)) return;
  auto& order = m_lesson.arrayMicOrderUserList;
  // Sent only when this member was the last one waiting: order [7] without 7 sends an empty list,
  // while [7, 9] without 7, or a member who was not in the order, sends nothing.
  if (std::erase(order, uin) > 0 && order.empty())
    Send(kMicOrder, MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", std::vector<DWORD>{}}}).get());
  if (RoomUserEntry* member = FindRoomUser(uin)) {
    // Both speaking statuses take up a place in the speaker count. The status has to be read
    // before the next line resets it.
    if (member->dwRoomUserStatus == kSpeaking || member->dwRoomUserStatus == kQuestionerSpeaking) --m_nSpeakerCount;
    member->dwRoomUserStatus = kNotInLesson;
    // Forgets an interrupted speaker who has left, so the microphone is not kept for somebody
    // outside the lesson.
    if (m_dwHeldSpeakerUin == uin) m_dwHeldSpeakerUin = 0;
  }
  // dwRoomUserStatus is the own user's status, not that of the member who left.
  Send(kMemberQuitLesson,
       MakeLectureEvent(kMemberQuitLesson,
                        {{u"dwRoomUserStatus", OwnStatus()}, {u"dwRoomId", room}, {u"dwGroupMemUin", uin}})
           .get());
  SortMembers();
}

// Fields not set here keep the defaults of RoomInfo, such as 500 users at most and no members.
void LectureModel::RoomAdded(IBaseData* data) {
  RoomInfo room;
  room.dwRoomId = ReadDword(data, u"dwRoomId");
  room.dwGroupId = m_links.ownerId;
  // Room 0x0203 (515) gives parent 2, and room 2 gives parent 0.
  room.dwParentRoomId = room.dwRoomId >> 8;  // a room's number carries its parent's in its upper bytes
  room.strRoomName = ReadStr(data, u"strRoomName");
  room.strPassWord = ReadStr(data, u"strPassWord");
  room.strRoomBoard = ReadStr(data, u"strRoomBoard");
  room.wMicOrderTime = ReadWord(data, u"wMicOrderTime");
  room.collapsed = true;
  (void)m_tree.InsertRoomNode(room);
}

void LectureModel::RoomModified(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  RoomNode* node = m_tree.FindRoomNode(room);
  if (!node) return;
  const QString board = ReadStr(data, u"strRoomBoard");
  // A non-empty board for the current room is passed on as a board change and nothing else: the
  // stored room and lesson keep their values.
  if (!board.isEmpty() && IsCurrentRoom(room)) {
    Send(kBoardChanged, MakeLectureEvent(kBoardChanged, {{u"strRoomBoard", board}}).get());
    return;
  }
  node->info.strRoomName = ReadStr(data, u"strRoomName");
  node->info.strPassWord = ReadStr(data, u"strPassWord");
  node->info.strRoomBoard = board;
  node->info.wMicOrderTime = ReadWord(data, u"wMicOrderTime");
  if (!IsCurrentRoom(room)) return;
  // For the current room the board is empty by now, since a non-empty one has returned above, so
  // this clears the lesson's board.
  m_lesson.strRoomBoard = board;
  m_lesson.btMicMode = ReadByte(data, u"btMicMode");
  m_lesson.wMicOrderTime = node->info.wMicOrderTime;
}

// Stores only the on/off flag. The window size goes from the notice straight into the event;
// VideoResized is what stores a size.
void LectureModel::VideoSwitched(IBaseData* data) {
  if (!IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  const BYTE onOff = ReadByte(data, u"btOnOffFlag");
  m_lesson.btVideoOnOffFlag = onOff;
  Send(kVideoOnOff, MakeLectureEvent(kVideoOnOff, {{u"dwRoomUserStatus", OwnStatus()},
                                                   {u"btOnOffFlag", onOff},
                                                   {u"btVideoWindowType", ReadByte(data, u"btVideoWindowType")},
                                                   {u"wWindowHeight", ReadWord(data, u"wWindowHeight")},
                                                   {u"wWindowWidth", ReadWord(data, u"wWindowWidth")}})
                        .get());
}

void LectureModel::VideoResized(IBaseData* data) {
  if (!IsCurrentRoom(ReadDword(data, u"dwRoomId"))) return;
  // Kept in the lesson because the event sent after the voice login reports this size as well.
  m_lesson.wWindowWidth = ReadWord(data, u"wWindowWidth");
  m_lesson.wWindowHeight = ReadWord(data, u"wWindowHeight");
  Send(kVideoSize, MakeLectureEvent(kVideoSize, {{u"dwRoomUserStatus", OwnStatus()},
                                                 {u"wWindowHeight", m_lesson.wWindowHeight},
                                                 {u"wWindowWidth", m_lesson.wWindowWidth},
                                                 {u"btVideoWindowType", ReadByte(data, u"btVideoWindowType")}})
                       .get());
}

// Moves the teaching role in one pass over the users, then announces it. If both Uins are the
// same, the entry is first set to listening and then treated as the new teacher, so in chairman
// mode it ends up speaking.
void LectureModel::TeacherChanged(IBaseData* data) {
  const DWORD room = ReadDword(data, u"dwRoomId");
  if (!IsCurrentRoom(room)) return;
  const DWORD oldTeacher = ReadDword(data, u"dwTeacherUin");
  const DWORD newTeacher = ReadDword(data, u"dwToTeacherUin");
  m_lesson.dwTeacherUin = newTeacher;
  for (RoomUserEntry& entry : m_lesson.arrayRoomUserList) {
    if (entry.dwGroupMemUin == oldTeacher) entry.dwRoomUserStatus = kListening;
    if (entry.dwGroupMemUin != newTeacher) continue;
    if (m_lesson.btMicMode != RoomState::kChairmanMode) {
      entry.dwRoomUserStatus = kListening;
      continue;
    }
    // The new teacher takes over the old one's place in the count. With a teacher and a speaking
    // questioner the count is 2; when the questioner becomes teacher, it drops to 1. Without an
    // old teacher there is no place to take over, so one is added.
    if (entry.dwRoomUserStatus == kQuestionerSpeaking) --m_nSpeakerCount;
    if (oldTeacher == 0) ++m_nSpeakerCount;
    entry.dwRoomUserStatus = kSpeaking;
    if (newTeacher == m_links.selfUin && m_bMicEnabled) OpenCapture();
  }
  Send(kTeacherChanged,
       MakeLectureEvent(kTeacherChanged,
                        {{u"dwTeacherUin", oldTeacher}, {u"dwToTeacherUin", newTeacher}, {u"dwRoomId", room}})
           .get());
  // Without a name lookup the name stays empty and the prompt identifies the teacher by number
  // alone.
  const QString name = m_links.contactName ? m_links.contactName(newTeacher) : QString();
  Prompt(TeacherSetText(name, newTeacher));
}

// The tree decides whether the member belonged to the current room; only then is the list entry
// erased.
void LectureModel::MemberLeftGroup(IBaseData* data) {
  const DWORD uin = ReadDword(data, u"dwJoinMemUin");
  if (const RoomNode* room = m_tree.FindRoomOfMember(uin); room && IsCurrentRoom(room->info.dwRoomId))
    std::erase_if(m_lesson.arrayRoomUserList, [uin](const RoomUserEntry& e) { return e.dwGroupMemUin == uin; });
  SortMembers();
}

}  // namespace lecture
