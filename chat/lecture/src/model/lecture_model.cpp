/*
 * Keeps the lecture room state of one group in step with the server. A request packs its fields
 * into a data object and passes a sink from SinkFor; the reply returns through that sink to its
 * handler, which checks group and result, changes m_state and broadcasts lecture events where
 * windows must follow. Server notices enter at OnRoomEvt and go to the room or microphone notice
 * handlers, which share m_state; m_voice runs the voice link. A lost IM link starts a timer that,
 * unless a login stops it, closes the voice link and runs the quit reply locally.
 */
#include "model/lecture_model.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "interfaces/audio_device.h"
#include "interfaces/group.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/room_events.h"
#include "kernel/groups/room_state.h"
#include "model/group_reply_sink.h"
#include "model/lecture_events.h"
#include "port/timer_scheduler.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;

constexpr UINT_PTR kImDropTimer = 1009;
constexpr UINT kImDropWaitMs = 60000;

void AudioLog(const char16_t* text) { ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"%s", text); }

// The cast relies on wchar_t having 16 bits, as it does on Windows; the interfaces that take
// LPCWSTR then read the same UTF-16 units.
LPCWSTR W(const char16_t* key) { return reinterpret_cast<LPCWSTR>(key); }

ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  // Gives null when the object cannot be created, which the request methods turn into
  // E_OUTOFMEMORY before anything is sent.
  return CreateData(data.Put()) ? data : nullptr;
}

// The member Uins of the reply's list under `key`.
std::vector<DWORD> MemberUins(IBaseData* reply, const char16_t* key) {
  ComPtr<IBaseArray> array;
  // A missing reply, a missing key and a null array all give an empty list, so callers that must
  // tell missing from empty have to check the type themselves first.
  if (!reply || FAILED(reply->GetArray(W(key), array.Put())) || !array) return {};
  return MemberUinsOf(array.get());
}

}  // namespace

// The voice link and both notice handlers are built on m_state, and the room notices on m_voice as
// well. Initialisation follows the order of declaration in the class, so that order has to match
// this one.
LectureModel::LectureModel(LectureLinks links)
    : m_state(std::move(links)),
      m_voice(m_state, *this),
      m_micNotices(m_state),
      m_roomNotices(m_state, m_voice, *this) {}

// The timer goes first because its callback captures this. Quitting the lesson needs m_state and
// the group, so it comes before the voice link closes. The sinks hold a pointer to the model and
// may still be with the group, so they are detached before the model is gone.
LectureModel::~LectureModel() {
  StopImDropTimer();
  QuitOwnLesson();
  if (m_state.micState != kMicOff) CloseVoiceLink();
  for (auto& [handler, sink] : m_sinks) sink->Detach();
}

void LectureModel::SetAudioDevices(IAudioDeviceMgr* devices) { m_state.devices = devices; }

void LectureModel::SetAudioCenter(IAudioCenter* center) { m_voice.SetAudioCenter(center); }

void LectureModel::OpenVoiceLink(bool speaks) { m_voice.Open(speaks); }

void LectureModel::CloseVoiceLink() { m_voice.Close(); }

HRESULT LectureModel::OnAudioCenterEvent(DWORD eventId) { return m_voice.OnAudioCenterEvent(eventId); }

RoomUserEntry* LectureModel::FindRoomUser(DWORD uin) { return m_state.FindRoomUser(uin); }

// Keeps one sink for each handler: the first request creates it and later ones find it by
// comparing member pointers. The returned pointer does not pass ownership; m_sinks keeps the sink
// until the model is destroyed.
IGroupRequestCallback* LectureModel::SinkFor(Handler handler) {
  for (auto& [known, sink] : m_sinks)
    if (known == handler) return sink.get();
  m_sinks.emplace_back(handler, Sink::Make(this, handler));
  return m_sinks.back().second.get();
}

IGroupRequestCallback* LectureModel::QuitLessonReplySink() { return SinkFor(&LectureModel::OnQuitLessonReply); }

// ---- requests

HRESULT LectureModel::QueryRoomLessonInfo(DWORD room) {
  // The group object is fetched anew for each request and may be null, in which case nothing is
  // sent. The outcome arrives later through the sink; the returned HRESULT only tells whether the
  // request was made.
  const ComPtr<IGroup> group = m_state.Group();
  if (!group) return E_FAIL;
  return group->QueryRoomLessonInfo(room, SinkFor(&LectureModel::OnRoomLessonInfoReply));
}

HRESULT LectureModel::CreateRoom(const RoomEditRecord& record) {
  const ComPtr<IGroup> group = m_state.Group();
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

// Carries all the editable properties in one request, and the board field decides how the answer
// is read: OnModifyRoomReply takes a reply with an empty board as a change of properties.
HRESULT LectureModel::ModifyRoom(const RoomEditRecord& record, WORD chatInterval) {
  const ComPtr<IGroup> group = m_state.Group();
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
  const ComPtr<IGroup> group = m_state.Group();
  if (!group) return E_FAIL;
  // Name and password come from the tree node, the limits from the lesson state. A current room
  // that is not in the tree ends here with S_OK and no request.
  const RoomNode* node = m_state.tree.FindRoomNode(m_state.lesson.dwRoomId);
  if (!node) return S_OK;
  // The request has no form for a single field, so the present values go along unchanged and only
  // the board is new.
  const ComPtr<IBaseData> data = NewData();
  if (!data) return E_OUTOFMEMORY;
  (void)data->SetWord(u"wMicOrderTime", m_state.lesson.wMicOrderTime);
  (void)data->SetWord(u"wRoomMaxUserCount", m_state.lesson.wRoomMaxUserCount);
  (void)data->SetWord(u"wChatInterval", m_state.lesson.wChatInterval);
  (void)data->SetStr(u"strRoomName", Wide(node->info.strRoomName));
  (void)data->SetStr(u"strPassWord", Wide(node->info.strPassWord));
  (void)data->SetStr(u"strRoomBoard", Wide(board));
  return group->AdmModifyRoom(m_state.lesson.dwRoomId, data.get(), SinkFor(&LectureModel::OnModifyRoomReply));
}

// ---- room replies

HRESULT LectureModel::OnRoomLessonInfoReply(LONG result, DWORD group, IBaseData* reply) {
  // Returns 1 for another group's reply. The other handlers begin with the same test, which keeps
  // m_state bound to one group.
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  m_state.lesson.dwRoomId = ReadDword(reply, u"dwRoomId");
  m_state.lesson.strRoomBoard = ReadStr(reply, u"strRoomBoard");
  m_state.lesson.btMicMode = ReadByte(reply, u"btMicMode");
  m_state.lesson.btMicStatus = ReadByte(reply, u"btMicStatus");
  m_state.lesson.btTeachingFlag = ReadByte(reply, u"btTeachingFlag");
  m_state.lesson.wMicOrderTime = ReadWord(reply, u"wMicOrderTime");
  m_state.lesson.wRoomMaxUserCount = ReadWord(reply, u"wRoomMaxUserCount");
  m_state.lesson.wChatInterval = ReadWord(reply, u"wChatInterval");
  m_state.lesson.dwTeacherUin = ReadDword(reply, u"dwTeacherUin");
  // The speaking time is not stored in the lesson; it is only handed on in the kRoomLesson event
  // below.
  const WORD speakerTime = ReadWord(reply, u"wCurrentUserSpeakerTime");
  m_state.lesson.btVideoOnOffFlag = ReadByte(reply, u"btVideoOnOffFlag");
  m_state.lesson.wWindowWidth = ReadWord(reply, u"wWindowWidth");
  m_state.lesson.wWindowHeight = ReadWord(reply, u"wWindowHeight");
  // With the video off the sizes in the reply are replaced by the fixed video-off size, so the
  // stored size does not depend on what the server sent along.
  if (m_state.lesson.btVideoOnOffFlag == 0) {
    m_state.lesson.wWindowWidth = kVideoOffWidth;
    m_state.lesson.wWindowHeight = kVideoOffHeight;
  }

  // Cleared in any case, so an order left from the previous room cannot survive a reply without a
  // list. The order event is sent only when a list is there.
  m_state.lesson.arrayMicOrderUserList.clear();
  if (reply && reply->IsType(u"arrayMicOrderUserList", BVT_ARRAY) == S_OK) {
    m_state.lesson.arrayMicOrderUserList = MemberUins(reply, u"arrayMicOrderUserList");
    m_state.SendMicOrder();
  }

  m_state.lesson.arrayRoomUserList.clear();
  // This value stays when the own user is not in the reply's list, and the event then reports them
  // as outside the lesson.
  DWORD ownStatus = kNotInLesson;
  ComPtr<IBaseArray> users;
  if (reply && SUCCEEDED(reply->GetArray(u"arrayRoomUserList", users.Put())) && users) {
    UINT count = 0;
    (void)users->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> item;
      if (FAILED(users->GetSubData(i, item.Put()))) continue;
      RoomUserEntry entry{ReadDword(item.get(), u"dwGroupMemUin"), ReadDword(item.get(), u"dwRoomUserRole"),
                          ReadDword(item.get(), u"dwRoomUserStatus")};
      if (entry.dwRoomUserStatus == kSpeaking) {
        ++m_state.speakerCount;
        // The server reports one speaking status, and the model splits it by role: if teacher 5
        // and member 8 both speak, 5 keeps kSpeaking and 8 becomes kQuestionerSpeaking. The
        // teacher's Uin must therefore be read before this loop.
        if (entry.dwGroupMemUin != m_state.lesson.dwTeacherUin) entry.dwRoomUserStatus = kQuestionerSpeaking;
      }
      // Taken after the correction above, so the event and the stored entry agree on the own
      // status.
      if (entry.dwGroupMemUin == m_state.links.selfUin) ownStatus = entry.dwRoomUserStatus;
      m_state.lesson.arrayRoomUserList.push_back(entry);
    }
  }

  // Reading the flag also clears it: the first room-lesson reply after a reconnect sends 1 in
  // wRoomReserve and the next one sends 0.
  const DWORD reconnected = std::exchange(m_bImReconnected, false) ? 1 : 0;
  m_state.Send(kRoomLesson, MakeLectureEvent(kRoomLesson, {{u"btMicMode", m_state.lesson.btMicMode},
                                                           {u"btMicStatus", m_state.lesson.btMicStatus},
                                                           {u"btTeachingFlag", m_state.lesson.btTeachingFlag},
                                                           {u"dwRoomUserStatus", ownStatus},
                                                           {u"dwTeacherUin", m_state.lesson.dwTeacherUin},
                                                           {u"wCurrentUserSpeakerTime", speakerTime},
                                                           {u"strRoomBoard", m_state.lesson.strRoomBoard},
                                                           {u"wRoomReserve", reconnected}})
                                .get());
  return S_OK;
}

HRESULT LectureModel::OnAddRoomReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  RoomInfo room;
  room.dwRoomId = ReadDword(reply, u"dwRoomId");
  room.dwParentRoomId = ReadDword(reply, u"dwParentRoomId");
  room.strRoomName = ReadStr(reply, u"strRoomName");
  room.wMicOrderTime = ReadWord(reply, u"wMicOrderTime");
  room.wRoomMaxUserCount = ReadWord(reply, u"wRoomMaxUserCount");
  room.strPassWord = ReadStr(reply, u"strPassWord");
  room.dwGroupId = m_state.links.ownerId;
  room.collapsed = true;
  (void)m_state.tree.InsertRoomNode(room);
  return S_OK;
}

HRESULT LectureModel::OnDeleteRoomReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const DWORD room = ReadDword(reply, u"dwRoomId");
  // A room that is not in the tree is ignored. The node is used below to read the parent's id, so
  // the room may be removed from the tree only at the very end.
  const RoomNode* node = m_state.tree.FindRoomNode(room);
  if (!node) return S_OK;
  if (m_state.IsCurrentRoom(room)) {
    // Audio stops and the two events go out only if a lesson was running in the deleted room. In
    // either case the parent's lesson state is queried, and its reply replaces the state of the
    // deleted room.
    if (m_state.lesson.btTeachingFlag == 1) {
      m_state.StopAudio();
      m_state.Send(kLeftVoiceRoom, nullptr);
      m_state.Send(kLessonEnded, nullptr);
    }
    (void)QueryRoomLessonInfo(node->info.dwParentRoomId);
  }
  (void)m_state.tree.RemoveRoomNode(room);
  return S_OK;
}

HRESULT LectureModel::OnModifyRoomReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const QString board = ReadStr(reply, u"strRoomBoard");
  const DWORD room = ReadDword(reply, u"dwRoomId");
  // A filled board for the current room is a change of the board alone: it is broadcast and the
  // method returns, leaving the room's name, password and limits as stored.
  if (!board.isEmpty() && m_state.IsCurrentRoom(room)) {
    m_state.Send(kBoardChanged, MakeLectureEvent(kBoardChanged, {{u"strRoomBoard", board}}).get());
    return S_OK;
  }
  const WORD micOrderTime = ReadWord(reply, u"wMicOrderTime");
  if (m_state.IsCurrentRoom(room)) {
    m_state.lesson.strRoomBoard = board;
    m_state.lesson.wMicOrderTime = micOrderTime;
  }
  // A room the tree does not know is passed over without an error; the fields of the current
  // lesson are set separately above.
  if (RoomNode* node = m_state.tree.FindRoomNode(room)) {
    node->info.strRoomName = ReadStr(reply, u"strRoomName");
    node->info.strPassWord = ReadStr(reply, u"strPassWord");
    node->info.strRoomBoard = board;
    node->info.wMicOrderTime = micOrderTime;
    node->info.wRoomMaxUserCount = ReadWord(reply, u"wRoomMaxUserCount");
  }
  return S_OK;
}

HRESULT LectureModel::OnEnterRoomReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  // The own user is moved in the tree first, then the room's lesson is queried; the lesson state
  // itself changes only when that reply arrives.
  const DWORD room = ReadDword(reply, u"dwRoomId");
  (void)m_state.tree.MoveMemberToRoom(room, m_state.links.selfUin);
  (void)QueryRoomLessonInfo(room);
  return S_OK;
}

HRESULT LectureModel::OnAllocateUserReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const DWORD destination = ReadDword(reply, u"dwDestRoomId");
  const DWORD uin = ReadDword(reply, u"dwGroupMemUin");
  // Looked up before MoveMemberToRoom at the end, because after the move the tree would give the
  // destination instead of the old room.
  const RoomNode* before = m_state.tree.FindRoomOfMember(uin);
  if (uin == m_state.links.selfUin) {
    const RoomUserEntry* own = m_state.FindRoomUser(uin);
    // The windows are told that the own user left the lesson only if they were in it. The query
    // that follows replaces the whole lesson state with that of the destination.
    if (own && own->dwRoomUserStatus != kNotInLesson)
      m_state.Send(kLeftLesson, MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(0)}}).get());
    (void)QueryRoomLessonInfo(destination);
  } else if (!m_state.IsCurrentRoom(destination)) {
    // Keeps the user list equal to the current room. With room 3 current, moving member 9 from 3
    // to 4 erases the entry, while moving 9 from 4 to 3 adds one with kNotInLesson.
    if (before && m_state.IsCurrentRoom(before->info.dwRoomId))
      std::erase_if(m_state.lesson.arrayRoomUserList, [uin](const RoomUserEntry& e) { return e.dwGroupMemUin == uin; });
  } else if (!m_state.FindRoomUser(uin)) {
    m_state.lesson.arrayRoomUserList.push_back({uin, m_state.RoleOf(uin), kNotInLesson});
  }
  (void)m_state.tree.MoveMemberToRoom(destination, uin);
  m_state.SortMembers();
  return S_OK;
}

// ---- lesson replies

HRESULT LectureModel::OnStartLessonReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const DWORD room = ReadDword(reply, u"dwRoomId");
  // The voice server is connected for the room named in the reply, even if the current room has
  // changed since; only the lesson state depends on the room test below.
  m_voice.ConnectServer(reply, room);
  const bool chairman = m_state.lesson.btMicMode == RoomState::kChairmanMode;
  if (chairman) m_state.speakerCount = 1;
  if (m_state.IsCurrentRoom(room)) {
    // The own user asked for the start and so becomes the teacher: speaking in chairman mode,
    // otherwise listening until the microphone is taken.
    m_state.lesson.dwTeacherUin = m_state.links.selfUin;
    m_state.lesson.btTeachingFlag = 1;
    if (RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin))
      own->dwRoomUserStatus = chairman ? kSpeaking : kListening;
  }
  m_state.SendOwnLessonStart(room, m_state.lesson.dwTeacherUin);
  return S_OK;
}

HRESULT LectureModel::OnJoinLessonReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  // Tested before anything changes, so a client that cannot play or record gets E_FAIL and its
  // lesson state stays as it was.
  if (!m_state.devices || !m_voice.HasAudioCenter()) return E_FAIL;
  const DWORD room = ReadDword(reply, u"dwRoomId");
  m_voice.ConnectServer(reply, room);
  // A member who joins starts as a listener, whatever the microphone mode.
  if (m_state.IsCurrentRoom(room))
    if (RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin)) own->dwRoomUserStatus = kListening;
  m_state.SendMicOrder();
  m_state.Send(kLessonJoined, MakeLectureEvent(kLessonJoined, {{u"btMicMode", m_state.lesson.btMicMode},
                                                               {u"dwTeacherUin", m_state.lesson.dwTeacherUin}})
                                  .get());
  m_state.SortMembers();
  return S_OK;
}

HRESULT LectureModel::OnEndLessonReply(LONG result, DWORD group, IBaseData*) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  // Every trace of the lesson goes: teacher, order, video size, speaker count and statuses. This
  // happens before the device check, so a client without audio devices has the same state and just
  // sends no events.
  m_state.lesson.dwTeacherUin = 0;
  m_state.lesson.btTeachingFlag = 0;
  m_state.lesson.arrayMicOrderUserList.clear();
  m_state.lesson.btVideoOnOffFlag = 0;
  m_state.lesson.wWindowWidth = kVideoOffWidth;
  m_state.lesson.wWindowHeight = kVideoOffHeight;
  m_state.speakerCount = 0;
  m_state.SetAllStatuses(kNotInLesson);
  if (!m_state.devices) return S_OK;
  m_state.SendMicOrder();
  // These events carry no data, and they go out after the reset, so a window that reads the model
  // on receiving them finds the lesson ended.
  for (DWORD event : {kLessonEnded, kLeftVoiceRoom, kLessonReread}) m_state.Send(event, nullptr);
  return S_OK;
}

HRESULT LectureModel::OnQuitLessonReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  // The room must match as well: a quit reply that arrives after a move must not change the new
  // room's state. OnImDropTimeout fills in the current room for this reason.
  if (result != GroupResult::Success || !m_state.IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) return S_OK;
  if (m_state.lesson.dwTeacherUin == m_state.links.selfUin) m_state.lesson.dwTeacherUin = 0;
  auto& order = m_state.lesson.arrayMicOrderUserList;
  // Read before LeaveMicOrder, since order refers to the live list. It decides below whether
  // leaving also passes the turn to the next user.
  const DWORD firstBefore = order.empty() ? 0 : order.front();
  if (RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin)) own->dwRoomUserStatus = kNotInLesson;
  m_state.LeaveMicOrder();
  const ComPtr<IBaseData> orderData = MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", order}});
  m_state.Send(kMicOrder, orderData.get());
  m_state.Send(kLessonReread, orderData.get());
  if (firstBefore == m_state.links.selfUin) m_state.SendMicTurn(order.size());
  m_state.Send(kLeftLesson, MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(0)}}).get());
  m_state.Send(kLessonReread, nullptr);
  return S_OK;
}

HRESULT LectureModel::OnSetMicModeReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  const BYTE mode = ReadByte(reply, u"btMicMode");
  if (result != GroupResult::Success || !m_state.IsCurrentRoom(ReadDword(reply, u"dwRoomId")) ||
      mode == m_state.lesson.btMicMode)
    return S_OK;
  m_state.Send(kMicOrder, MakeLectureEvent(kMicOrder, {{u"arrayMicOrderUserList", std::vector<DWORD>{}}}).get());
  const RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin);
  // Must be read before the statuses are recomputed or reset, since both the choice of teacher and
  // the final event use the status from before the change.
  const bool inLesson = own && own->dwRoomUserStatus != kNotInLesson;
  m_state.lesson.btMicMode = mode;
  m_state.lesson.arrayMicOrderUserList.clear();
  const bool chairman = mode == RoomState::kChairmanMode;
  // Stores the wanted state in any case, but opens capture only if micEnabled allows it; closing
  // does not depend on that flag.
  const auto followMode = [this](bool speaks) {
    m_state.micState = speaks ? kMicOpen : kMicListening;
    if (!speaks)
      m_state.CloseCapture();
    else if (m_state.micEnabled)
      m_state.OpenCapture();
  };
  // With no teacher, the lesson member whose mode change succeeded takes the role. The branch
  // comes before the running-lesson one, which would leave the teacher at 0.
  if (m_state.lesson.dwTeacherUin == 0 && inLesson) {
    m_state.lesson.dwTeacherUin = m_state.links.selfUin;
    if (m_state.devices) {
      m_state.speakerCount = chairman ? 1 : 0;
      followMode(chairman);
      if (m_state.lesson.btTeachingFlag == 1) m_state.RecomputeStatuses();
    }
  } else if (m_state.lesson.btTeachingFlag == 1) {
    // The own microphone follows the mode only for the teacher in chairman mode; in all other
    // cases this client listens.
    if (m_state.devices) followMode(chairman && m_state.lesson.dwTeacherUin == m_state.links.selfUin);
    m_state.RecomputeStatuses();
  } else if (m_state.lesson.dwTeacherUin == 0) {
    // Neither a lesson nor a teacher is left here, so nobody may stay marked as taking part.
    m_state.lesson.btTeachingFlag = 0;
    m_state.SetAllStatuses(kNotInLesson);
  }
  m_state.speakerCount = chairman ? 1 : 0;
  m_state.Send(kMicModeChanged, MakeLectureEvent(kMicModeChanged, {{u"dwTeacherUin", m_state.lesson.dwTeacherUin},
                                                                   {u"btMicMode", mode},
                                                                   {u"btTeachingFlag", DWORD(inLesson)}})
                                    .get());
  return S_OK;
}

HRESULT LectureModel::OnUpDownMicReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const BYTE type = ReadByte(reply, u"btUpdownMicType");
  if (m_state.IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) {
    RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin);
    // Without an own entry or a list in the reply there is nothing to compare, and the method
    // returns before any change or event.
    if (!own || !reply || reply->IsType(u"arrayMicOrderUserList", BVT_ARRAY) != S_OK) return S_OK;
    ComPtr<IBaseArray> list;
    (void)reply->GetArray(u"arrayMicOrderUserList", list.Put());
    UINT count = 0;
    (void)list->GetCount(&count);
    DWORD first = 0;
    if (ComPtr<IBaseData> head; count > 0 && SUCCEEDED(list->GetSubData(0, head.Put())))
      first = ReadDword(head.get(), u"dwGroupMemUin");
    // The local order still shows the state before the reply; first and count describe the
    // server's state after it. Both are needed to see whether the own user had the turn and who
    // has it next.
    auto& order = m_state.lesson.arrayMicOrderUserList;
    const bool free = m_state.lesson.btMicStatus < kMicControlled;
    if (type == RoomState::kGrabMic) {
      // Being first in the new list is not enough to speak: during a hold the own user only enters
      // the order and the microphone stays as it is.
      if (first == m_state.links.selfUin && free) {
        m_state.micState = kMicOpen;
        if (m_state.micEnabled) m_state.OpenCapture();
        own->dwRoomUserStatus = kSpeaking;
        m_state.SendMicTurn(count);
      }
      order.push_back(m_state.links.selfUin);
    } else if (type == RoomState::kPutMicDown) {
      // Only a user who was at the front gives up a turn, so leaving from further back sends no
      // turn event here.
      if (!order.empty() && order.front() == m_state.links.selfUin) {
        m_state.SendMicTurn(count);
        if (m_state.heldSpeakerUin == m_state.links.selfUin) m_state.heldSpeakerUin = 0;
      }
      if (count > 0) {
        // During a hold the own user may be speaking as the holder; putting down a place in the
        // order must then not close capture.
        if (own->dwRoomUserStatus == kSpeaking && free) {
          m_state.micState = kMicListening;
          m_state.CloseCapture();
          own->dwRoomUserStatus = kListening;
        }
        if (m_state.heldSpeakerUin == m_state.links.selfUin) m_state.heldSpeakerUin = first;
        m_state.Send(kLeftMicOrder, nullptr);
        std::erase(order, m_state.links.selfUin);
        // The next in line starts to speak unless the microphone is held. With the order 7, 9 and
        // own user 7 leaving, 9 becomes kSpeaking at once.
        if (RoomUserEntry* next = m_state.FindRoomUser(first); next && free) next->dwRoomUserStatus = kSpeaking;
      } else {
        DWORD keeps = 0;
        for (RoomUserEntry& entry : m_state.lesson.arrayRoomUserList) {
          // The order is empty, yet a holder goes on speaking and is skipped. With a free
          // microphone keeps stays 0, everyone falls back to listening or out of the lesson, and
          // the own capture is closed.
          if (entry.dwRoomUserStatus == kSpeaking && !free) {
            keeps = entry.dwGroupMemUin;
            continue;
          }
          entry.dwRoomUserStatus = m_state.IsOnline(entry.dwGroupMemUin) && entry.dwRoomUserStatus != kNotInLesson
                                       ? kListening
                                       : kNotInLesson;
        }
        order.clear();
        m_state.micState = kMicListening;
        if (keeps != m_state.links.selfUin) m_state.CloseCapture();
        m_state.Send(kLeftMicOrder, nullptr);
      }
    }
  }
  m_state.Send(kMicOrder,
               MakeLectureEvent(kMicOrder, {{u"btUpdownMicType", type},
                                            {u"arrayMicOrderUserList", m_state.lesson.arrayMicOrderUserList}})
                   .get());
  return S_OK;
}

void LectureModel::OnKickedOut() {
  RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin);
  // Kept because the status is overwritten on the next line, while the test for the end of the
  // lesson depends on the old one.
  const DWORD oldStatus = own ? own->dwRoomUserStatus : kNotInLesson;
  if (own) own->dwRoomUserStatus = kNotInLesson;
  m_state.LeaveMicOrder();
  m_state.SendMicOrder();
  bool ended = false;
  // Only a lesson that the own user taught, or one without a teacher, can end here; with another
  // teacher it simply goes on.
  if (m_state.lesson.dwTeacherUin == m_state.links.selfUin || m_state.lesson.dwTeacherUin == 0) {
    m_state.lesson.dwTeacherUin = 0;
    // Someone waiting in the order, or another member holding the microphone, keeps the lesson
    // alive. If the own user was the speaker and nobody waits, it ends, and the event carries 1.
    if (m_state.lesson.arrayMicOrderUserList.empty() &&
        (m_state.lesson.btMicStatus < kMicControlled || oldStatus == kSpeaking)) {
      m_state.lesson.btTeachingFlag = 0;
      m_state.SetAllStatuses(kNotInLesson);
      ended = true;
    }
  }
  m_state.Send(kLeftLesson, MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(ended)}}).get());
}

// ---- microphone, question and teacher replies

HRESULT LectureModel::OnControlMicReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  // The two callbacks hold what is special to the client that asked: the first takes the
  // microphone for the own user, the second gives it back.
  m_state.ApplyMicControl(
      reply,
      [this] {
        m_state.HoldMicFor(m_state.links.selfUin);
        m_state.micState = kMicOpen;
        if (m_state.micEnabled) m_state.OpenCapture();
      },
      [this] {
        // Leaves at most the grabbing bit set, and does so before ReleaseHeldMic, so the
        // microphone already counts as free when the speaker is chosen.
        m_state.lesson.btMicStatus &= kGrabbingForbidden;
        m_state.ReleaseHeldMic();
      });
  return S_OK;
}

HRESULT LectureModel::OnQuestionReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const BYTE type = ReadByte(reply, u"btQuestionType");
  RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin);
  if (own && m_state.IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) {
    if (type == RoomState::kRaiseHand) {
      own->dwRoomUserStatus = kHandRaised;
    } else if (type == RoomState::kCancelQuestion) {
      // A raised hand that was not yet allowed has neither a speaker's place nor an open
      // microphone, so only a talking questioner is taken out of the count and closed.
      if (own->dwRoomUserStatus == kQuestionerSpeaking && m_state.devices) {
        --m_state.speakerCount;
        m_state.micState = kMicListening;
        m_state.CloseCapture();
      }
      own->dwRoomUserStatus = kListening;
    }
  }
  m_state.Send(kOwnQuestion, MakeLectureEvent(kOwnQuestion, {{u"btQuestionType", type}}).get());
  return S_OK;
}

HRESULT LectureModel::OnAllowQuestionReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success || !m_state.IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) return S_OK;
  // Allowing a question marks the member in the list; the own microphone is not touched, since it
  // is another member who starts to talk.
  if (RoomUserEntry* user = m_state.FindRoomUser(ReadDword(reply, u"dwGroupMemUin")))
    user->dwRoomUserStatus = kQuestionerSpeaking;
  m_state.SortMembers();
  ++m_state.speakerCount;
  return S_OK;
}

HRESULT LectureModel::OnEndQuestionReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success || !m_state.IsCurrentRoom(ReadDword(reply, u"dwRoomId"))) return S_OK;
  const DWORD uin = ReadDword(reply, u"dwGroupMemUin");
  for (RoomUserEntry& entry : m_state.lesson.arrayRoomUserList) {
    if (entry.dwGroupMemUin != uin) continue;
    entry.dwRoomUserStatus = kListening;
    // Sets the wanted state for the client that ended the question without calling OpenCapture;
    // the questioner's client follows its own notice.
    if (m_state.devices) m_state.micState = kMicOpen;
  }
  // Brings the teacher back to speaking even if the questioner is no longer in the list.
  if (RoomUserEntry* teacher = m_state.FindRoomUser(m_state.lesson.dwTeacherUin)) teacher->dwRoomUserStatus = kSpeaking;
  --m_state.speakerCount;
  m_state.SortMembers();
  return S_OK;
}

HRESULT LectureModel::OnChangeTeacherReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_state.links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const DWORD room = ReadDword(reply, u"dwRoomId");
  const DWORD oldTeacher = ReadDword(reply, u"dwTeacherUin");
  const DWORD newTeacher = ReadDword(reply, u"dwToTeacherUin");
  // The old teacher in the reply must still be the present one, so replies arriving late or twice
  // are dropped and do not undo a newer change.
  if (!m_state.IsCurrentRoom(room) || oldTeacher != m_state.lesson.dwTeacherUin) return S_OK;
  m_state.lesson.dwTeacherUin = newTeacher;
  if (RoomUserEntry* old = m_state.FindRoomUser(oldTeacher)) old->dwRoomUserStatus = kListening;
  if (m_state.devices) {
    m_state.CloseCapture();
    // Listening only: the next voice login must not reopen the old teacher's microphone.
    m_state.micState = kMicListening;
  }
  if (RoomUserEntry* next = m_state.FindRoomUser(newTeacher)) {
    // The new teacher had been counted as a questioner, and the place of the old teacher passes to
    // them: a count of 2 becomes 1.
    if (next->dwRoomUserStatus == kQuestionerSpeaking) --m_state.speakerCount;
    next->dwRoomUserStatus = kSpeaking;
  }
  // Each event gets its own data object, because the allowed keys are looked up by event number,
  // even though the fields are the same.
  for (DWORD event : {kTeacherChanged, kTeacherChangedAgain})
    m_state.Send(
        event,
        MakeLectureEvent(event, {{u"dwTeacherUin", oldTeacher}, {u"dwToTeacherUin", newTeacher}, {u"dwRoomId", room}})
            .get());
  return S_OK;
}

// ---- leaving

void LectureModel::QuitOwnLesson() {
  // The room comes from the tree and not from the lesson state, which may still describe another
  // room while a query is under way.
  const RoomNode* room = m_state.tree.FindRoomOfMember(m_state.links.selfUin);
  const ComPtr<IGroup> group = m_state.Group();
  if (!room || !group) return;
  const RoomUserEntry* own = m_state.FindRoomUser(m_state.links.selfUin);
  // The teacher quits even without an entry in the user list. The null callback means that no
  // reply handler runs, so the local state is not cleaned up by this call.
  if (m_state.lesson.dwTeacherUin == m_state.links.selfUin || (own && own->dwRoomUserStatus != kNotInLesson))
    (void)group->QuitLesson(room->info.dwRoomId, nullptr);
}

void LectureModel::LeaveLessonAndAudio() {
  // The server is told first and the voice link closes after that, the same order as in the
  // destructor.
  QuitOwnLesson();
  CloseVoiceLink();
}

// ---- losing the IM link

void LectureModel::StopImDropTimer() { (void)port::InstalledTimerScheduler().Stop(this, kImDropTimer); }

void LectureModel::OnNetworkBroken() {
  AudioLog(u"通知:IM掉线,计时开始");
  // A running timer is left alone, so repeated losses do not push the deadline back: after losses
  // at 0 and 50 seconds the timeout still comes at 60.
  if (port::InstalledTimerScheduler().IsRunning(this, kImDropTimer)) return;
  port::InstalledTimerScheduler().Start(this, kImDropTimer, kImDropWaitMs, [this] {
    // The timer is stopped and the flag cleared before the timeout work, so this loss is handled
    // once and a later login is not taken for a reconnect.
    StopImDropTimer();
    m_bImDropPending = false;
    OnImDropTimeout();
  });
  m_bImDropPending = true;
}

void LectureModel::OnLoginSucceeded() {
  StopImDropTimer();
  // True only if a loss was noted and its minute has not run out. The flag set here travels to the
  // windows with the next room-lesson reply.
  if (m_bImDropPending) {
    m_bImReconnected = true;
    m_bImDropPending = false;
  }
  AudioLog(u"通知:IM掉线重连成功!");
  (void)QueryOwnRoomLessonInfo();
  // The lesson state is asked for first and polling is started afterwards; without a group object
  // polling is skipped.
  if (const ComPtr<IGroup> group = m_state.Group()) (void)group->StartStatusPolling();
}

bool LectureModel::QueryOwnRoomLessonInfo() {
  const RoomNode* room = m_state.tree.FindRoomOfMember(m_state.links.selfUin);
  // False covers both an own user who is in no room of the tree and a query that could not be
  // sent.
  return room && SUCCEEDED(QueryRoomLessonInfo(room->info.dwRoomId));
}

void LectureModel::OnImDropTimeout() {
  AudioLog(u"通知:IM掉线!计时结束");
  CloseVoiceLink();
  // Runs the normal quit path with a reply made here, naming the current room and success, because
  // the handler checks both. If the object cannot be created, the voice link is closed but the
  // lesson state stays.
  ComPtr<IBaseData> room;
  if (!BaseData::CreateData(room.Put())) return;
  (void)room->SetDword(u"dwRoomId", m_state.lesson.dwRoomId);
  (void)OnQuitLessonReply(GroupResult::Success, m_state.links.ownerId, room.get());
}

// ---- the server's notices

HRESULT LectureModel::OnRoomEvt(DWORD event, DWORD group, IBaseData* data) {
  if (group != m_state.links.ownerId) return 1;
  // Admin changes are served apart since they return their own result; they are also outside the
  // try block, so an exception from them reaches the caller.
  if (event == RoomEvent::kAdminChanged || event == RoomEvent::kAdminOrCreatorChanged)
    return m_roomNotices.AdminChanged(event, data);
  // A failing handler keeps what it changed before it failed; the event is logged.
  try {
    // Each event goes to one handler at most: the microphone notices see it only when the room
    // notices report it as not theirs. After an exception the method still returns S_OK.
    if (!m_roomNotices.Handle(event, data)) (void)m_micNotices.Handle(event, data);
  } catch (...) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"OnRoomEvt异常，nEventType = %d", int(event));
  }
  return S_OK;
}

}  // namespace lecture
