#include "model/lecture_model.h"

#include <algorithm>

#include "interfaces/audio_center.h"
#include "interfaces/audio_device.h"
#include "interfaces/group.h"
#include "model/group_reply_sink.h"
#include "model/lecture_events.h"
#include "model/room_user_order.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;

LPCWSTR W(const char16_t* key) { return reinterpret_cast<LPCWSTR>(key); }

ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  return CreateData(data.put()) ? data : nullptr;
}

// The Uins under "dwGroupMemUin" of each element of an array of records.
std::vector<DWORD> MemberUins(IBaseData* reply, const char16_t* key) {
  std::vector<DWORD> uins;
  ComPtr<IBaseArray> array;
  if (!reply || FAILED(reply->GetArray(W(key), array.put())) || !array) return uins;
  UINT count = 0;
  (void)array->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (SUCCEEDED(array->GetSubData(i, item.put()))) uins.push_back(ReadDword(item.get(), u"dwGroupMemUin"));
  }
  return uins;
}

}  // namespace

LectureModel::LectureModel(LectureLinks links) : m_links(std::move(links)), m_tree(m_links.selfUin) {}

LectureModel::~LectureModel() {
  StopImDropTimer();
  QuitOwnLesson();
  if (m_nMicState != kMicOff) CloseVoiceLink();
  for (auto& [handler, sink] : m_sinks) sink->Detach();
}

void LectureModel::SetAudioDevices(IAudioDeviceMgr* devices) { m_devices = devices; }

IGroupRequestCallback* LectureModel::SinkFor(Handler handler) {
  for (auto& [known, sink] : m_sinks)
    if (known == handler) return sink.get();
  m_sinks.emplace_back(handler, Sink::create(this, handler));
  return m_sinks.back().second.get();
}

bool LectureModel::Accepts(LONG result, DWORD group) const {
  return group == m_links.ownerId && result == GroupResult::Success;
}

void LectureModel::Send(DWORD event, IBaseData* data) {
  if (m_links.broadcast) m_links.broadcast->Broadcast(event, data);
}

void LectureModel::SendMicOrder() {
  Send(kMicOrder, MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", m_lesson.arrayMicOrderUserList}}).get());
}

void LectureModel::OpenCapture() {
  if (m_devices) (void)m_devices->OpenSoundInPutDevice(0, 0, 0, 0);
}

void LectureModel::CloseCapture() {
  if (m_devices) (void)m_devices->CloseSoundInPutDevice();
}

void LectureModel::StopAudio() {
  if (!m_devices) return;
  (void)m_devices->CloseSoundInPutDevice();
  (void)m_devices->CloseSoundOutPutDevice();
  (void)m_devices->ReleaseSound();
}

RoomUserEntry* LectureModel::FindRoomUser(DWORD uin) {
  auto& users = m_lesson.arrayRoomUserList;
  auto it = std::ranges::find(users, uin, &RoomUserEntry::dwGroupMemUin);
  return it == users.end() ? nullptr : &*it;
}

void LectureModel::SortMembers() {
  SortRoomUsers(m_lesson.arrayRoomUserList, {m_links.selfUin, m_links.contactStatus, m_links.contactName});
}

DWORD LectureModel::RoleOf(DWORD uin) {
  const ComPtr<IGroup> group = m_links.group ? m_links.group() : nullptr;
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (!group || FAILED(group->GetMemberRole(uin, &admin, &owner))) return kRoleMember;
  return owner ? kRoleOwner : admin ? kRoleAdmin : kRoleMember;
}

// ---- requests

HRESULT LectureModel::QueryRoomLessonInfo(DWORD room) {
  const ComPtr<IGroup> group = m_links.group ? m_links.group() : nullptr;
  if (!group) return E_FAIL;
  return group->QueryRoomLessonInfo(room, SinkFor(&LectureModel::OnRoomLessonInfoReply));
}

HRESULT LectureModel::CreateRoom(const RoomEditRecord& record) {
  const ComPtr<IGroup> group = m_links.group ? m_links.group() : nullptr;
  if (!group) return E_FAIL;
  const ComPtr<IBaseData> data = NewData();
  if (!data) return E_OUTOFMEMORY;
  (void)data->SetDword(u"dwParentRoomId", record.parentRoomId);
  (void)data->SetStr(u"strRoomName", Wide(record.strRoomName));
  (void)data->SetStr(u"strPassWord", Wide(record.strPassWord));
  (void)data->SetWord(u"wMicOrderTime", record.wMicOrderTime);
  (void)data->SetWord(u"wRoomMaxUserCount", record.wRoomMaxUserCount);
  (void)data->SetStr(u"strRoomBoard", Wide(record.strRoomBoard));
  // The parent travels in the record: the room chosen when the dialog opened, whatever was
  // pressed since.
  return group->AdmAddRoom(record.parentRoomId, data.get(), SinkFor(&LectureModel::OnAddRoomReply));
}

HRESULT LectureModel::ModifyRoom(const RoomEditRecord& record, WORD chatInterval) {
  const ComPtr<IGroup> group = m_links.group ? m_links.group() : nullptr;
  if (!group) return E_FAIL;
  const ComPtr<IBaseData> data = NewData();
  if (!data) return E_OUTOFMEMORY;
  (void)data->SetStr(u"strRoomName", Wide(record.strRoomName));
  (void)data->SetStr(u"strPassWord", Wide(record.strPassWord));
  (void)data->SetWord(u"wMicOrderTime", record.wMicOrderTime);
  (void)data->SetWord(u"wRoomMaxUserCount", record.wRoomMaxUserCount);
  (void)data->SetWord(u"wChatInterval", chatInterval);
  (void)data->SetStr(u"strRoomBoard", u"");  // an empty board marks a change of the properties
  return group->AdmModifyRoom(record.id, data.get(), SinkFor(&LectureModel::OnModifyRoomReply));
}

HRESULT LectureModel::SetRoomBoard(const QString& board) {
  const ComPtr<IGroup> group = m_links.group ? m_links.group() : nullptr;
  if (!group) return E_FAIL;
  const RoomNode* node = m_tree.FindRoomNode(m_lesson.dwRoomId);
  if (!node) return S_OK;
  const ComPtr<IBaseData> data = NewData();
  if (!data) return E_OUTOFMEMORY;
  (void)data->SetWord(u"wMicOrderTime", m_lesson.wMicOrderTime);
  (void)data->SetWord(u"wRoomMaxUserCount", m_lesson.wRoomMaxUserCount);
  (void)data->SetWord(u"wChatInterval", m_lesson.wChatInterval);
  (void)data->SetStr(u"strRoomName", Wide(node->info.strRoomName));
  (void)data->SetStr(u"strPassWord", Wide(node->info.strPassWord));
  (void)data->SetStr(u"strRoomBoard", Wide(board));
  return group->AdmModifyRoom(m_lesson.dwRoomId, data.get(), SinkFor(&LectureModel::OnModifyRoomReply));
}

// ---- room replies

HRESULT LectureModel::OnRoomLessonInfoReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  m_lesson.dwRoomId = ReadDword(reply, u"dwRoomId");
  m_lesson.strRoomBoard = ReadStr(reply, u"strRoomBoard");
  m_lesson.btMicMode = ReadByte(reply, u"btMicMode");
  m_lesson.btMicStatus = ReadByte(reply, u"btMicStatus");
  m_lesson.btTeachingFlag = ReadByte(reply, u"btTeachingFlag");
  m_lesson.wMicOrderTime = ReadWord(reply, u"wMicOrderTime");
  m_lesson.wRoomMaxUserCount = ReadWord(reply, u"wRoomMaxUserCount");
  m_lesson.wChatInterval = ReadWord(reply, u"wChatInterval");
  m_lesson.dwTeacherUin = ReadDword(reply, u"dwTeacherUin");
  const WORD speakerTime = ReadWord(reply, u"wCurrentUserSpeakerTime");
  m_lesson.btVideoOnOffFlag = ReadByte(reply, u"btVideoOnOffFlag");
  m_lesson.wWindowWidth = ReadWord(reply, u"wWindowWidth");
  m_lesson.wWindowHeight = ReadWord(reply, u"wWindowHeight");
  if (m_lesson.btVideoOnOffFlag == 0) {
    m_lesson.wWindowWidth = kVideoOffWidth;
    m_lesson.wWindowHeight = kVideoOffHeight;
  }

  m_lesson.arrayMicOrderUserList.clear();
  if (reply && reply->IsType(u"arrayMicOrderUserList", BVT_ARRAY) == S_OK) {
    m_lesson.arrayMicOrderUserList = MemberUins(reply, u"arrayMicOrderUserList");
    SendMicOrder();
  }

  m_lesson.arrayRoomUserList.clear();
  DWORD ownStatus = kNotInLesson;
  ComPtr<IBaseArray> users;
  if (reply && SUCCEEDED(reply->GetArray(u"arrayRoomUserList", users.put())) && users) {
    UINT count = 0;
    (void)users->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> item;
      if (FAILED(users->GetSubData(i, item.put()))) continue;
      RoomUserEntry entry{ReadDword(item.get(), u"dwGroupMemUin"), ReadDword(item.get(), u"dwRoomUserRole"),
                          ReadDword(item.get(), u"dwRoomUserStatus")};
      if (entry.dwRoomUserStatus == kSpeaking) {
        ++m_nSpeakerCount;
        if (entry.dwGroupMemUin != m_lesson.dwTeacherUin) entry.dwRoomUserStatus = kQuestionerSpeaking;
      }
      if (entry.dwGroupMemUin == m_links.selfUin) ownStatus = entry.dwRoomUserStatus;
      m_lesson.arrayRoomUserList.push_back(entry);
    }
  }

  const DWORD reconnected = std::exchange(m_bImReconnected, false) ? 1 : 0;
  Send(kRoomLesson, MakeLectureEvent(kRoomLesson, {{u"btMicMode", m_lesson.btMicMode},
                                                   {u"btMicStatus", m_lesson.btMicStatus},
                                                   {u"btTeachingFlag", m_lesson.btTeachingFlag},
                                                   {u"dwRoomUserStatus", ownStatus},
                                                   {u"dwTeacherUin", m_lesson.dwTeacherUin},
                                                   {u"wCurrentUserSpeakerTime", speakerTime},
                                                   {u"strRoomBoard", m_lesson.strRoomBoard},
                                                   {u"wRoomReserve", reconnected}})
                        .get());
  return S_OK;
}

HRESULT LectureModel::OnAddRoomReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  RoomInfo room;
  room.dwRoomId = ReadDword(reply, u"dwRoomId");
  room.dwParentRoomId = ReadDword(reply, u"dwParentRoomId");
  room.strRoomName = ReadStr(reply, u"strRoomName");
  room.wMicOrderTime = ReadWord(reply, u"wMicOrderTime");
  room.wRoomMaxUserCount = ReadWord(reply, u"wRoomMaxUserCount");
  room.strPassWord = ReadStr(reply, u"strPassWord");
  room.dwGroupId = m_links.ownerId;
  room.collapsed = true;
  (void)m_tree.InsertRoomNode(room);
  return S_OK;
}

HRESULT LectureModel::OnDeleteRoomReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const DWORD room = ReadDword(reply, u"dwRoomId");
  const RoomNode* node = m_tree.FindRoomNode(room);
  if (!node) return S_OK;
  if (IsCurrentRoom(room)) {
    if (m_lesson.btTeachingFlag == 1) {
      StopAudio();
      Send(kLeftVoiceRoom, nullptr);
      Send(kLessonEnded, nullptr);
    }
    (void)QueryRoomLessonInfo(node->info.dwParentRoomId);
  }
  (void)m_tree.RemoveRoomNode(room);
  return S_OK;
}

HRESULT LectureModel::OnModifyRoomReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const QString board = ReadStr(reply, u"strRoomBoard");
  const DWORD room = ReadDword(reply, u"dwRoomId");
  if (!board.isEmpty() && IsCurrentRoom(room)) {
    Send(kBoardChanged, MakeLectureEvent(kBoardChanged, {{u"strRoomBoard", board}}).get());
    return S_OK;
  }
  const WORD micOrderTime = ReadWord(reply, u"wMicOrderTime");
  if (IsCurrentRoom(room)) {
    m_lesson.strRoomBoard = board;
    m_lesson.wMicOrderTime = micOrderTime;
  }
  if (RoomNode* node = m_tree.FindRoomNode(room)) {
    node->info.strRoomName = ReadStr(reply, u"strRoomName");
    node->info.strPassWord = ReadStr(reply, u"strPassWord");
    node->info.strRoomBoard = board;
    node->info.wMicOrderTime = micOrderTime;
    node->info.wRoomMaxUserCount = ReadWord(reply, u"wRoomMaxUserCount");
  }
  return S_OK;
}

HRESULT LectureModel::OnEnterRoomReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const DWORD room = ReadDword(reply, u"dwRoomId");
  (void)m_tree.MoveMemberToRoom(room, m_links.selfUin);
  (void)QueryRoomLessonInfo(room);
  return S_OK;
}

HRESULT LectureModel::OnAllocateUserReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const DWORD destination = ReadDword(reply, u"dwDestRoomId");
  const DWORD uin = ReadDword(reply, u"dwGroupMemUin");
  const RoomNode* before = m_tree.FindRoomOfMember(uin);
  if (uin == m_links.selfUin) {
    const RoomUserEntry* own = FindRoomUser(uin);
    if (own && own->dwRoomUserStatus != kNotInLesson)
      Send(kLeftLesson, MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(0)}}).get());
    (void)QueryRoomLessonInfo(destination);
  } else if (!IsCurrentRoom(destination)) {
    if (before && IsCurrentRoom(before->info.dwRoomId))
      std::erase_if(m_lesson.arrayRoomUserList, [uin](const RoomUserEntry& e) { return e.dwGroupMemUin == uin; });
  } else if (!FindRoomUser(uin)) {
    m_lesson.arrayRoomUserList.push_back({uin, RoleOf(uin), kNotInLesson});
  }
  (void)m_tree.MoveMemberToRoom(destination, uin);
  SortMembers();
  return S_OK;
}

}  // namespace lecture
