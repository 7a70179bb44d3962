// The request manager's frame (pending slots, dispatch of replies and time-outs) and its
// senders, and the group-level requests.
#include "group/group_adm_mgr.h"

#include "group/group_data.h"
#include "group/group_info_mgr.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/groups/group_events.h"
#include "kernel/groups/group_ret_codes.h"
#include "kernel/groups/room_events.h"
#include "kernel/join_or_send.h"
#include "kernel/web/contact_queries.h"
#include "network/net_helper.h"
#include "room/room_replies.h"
#include "shared/base_data.h"

namespace groups {

namespace {

using AdmReply = void (CGroupAdmMgr::*)(IBaseData* reply, IBaseData* request);

// One row ties a sub-command to its reply handler and its slot, so replies and time-outs are
// routed by the same table.
struct AdmRoute {
  WORD subCommand;
  AdmReply reply;     // null: the reply is accepted and ignored
  AdmSlot slot;       // the single slot its time-out ends; Count for kinds with their own time-out
  bool room = false;  // a room or lesson request, whose reply the lecture-room code runs
};

// The routes of command 18 that this manager sends.
constexpr AdmRoute kRoutes[] = {
    {GroupCmd::kModifyGroupInfo, &CGroupAdmMgr::OnModifyGroupInfoRecvReply, AdmSlot::ModifyGroupInfo},
    {GroupCmd::kGroupMembers, &CGroupAdmMgr::OnGroupMemOpRecvReply, AdmSlot::Count},
    {GroupCmd::kAnswerJoinRequest, &CGroupAdmMgr::OnAnswerJoinRequestRecvReply, AdmSlot::Count},
    {GroupCmd::kSetGroupAdmin, &CGroupAdmMgr::OnSetGroupAdminRecvReply, AdmSlot::SetGroupAdmin},
    {GroupCmd::kSetGroupMsgType, &CGroupAdmMgr::OnSetGroupMsgTypeRecvReply, AdmSlot::Count},
    {GroupCmd::kDiscardGroup, &CGroupAdmMgr::OnDiscardGroupRecvReply, AdmSlot::Count},
    {GroupCmd::kAdmAddRoom, nullptr, AdmSlot::AdmAddRoom, true},
    {GroupCmd::kUserEnterRoom, nullptr, AdmSlot::UserEnterRoom, true},
    {GroupCmd::kAdmAllocateUserToRoom, nullptr, AdmSlot::AdmAllocateUserToRoom, true},
    {GroupCmd::kAdmStartLesson, nullptr, AdmSlot::AdmStartLesson, true},
    {GroupCmd::kUserQuestion, nullptr, AdmSlot::UserQuestion, true},
    {GroupCmd::kJoinLesson, nullptr, AdmSlot::JoinLesson, true},
    {GroupCmd::kQuitLesson, nullptr, AdmSlot::QuitLesson, true},
    {GroupCmd::kAdmCtrlMic, nullptr, AdmSlot::AdmCtrlMic, true},
    {GroupCmd::kUpDownMic, nullptr, AdmSlot::UpDownMic, true},
    {GroupCmd::kAdmDelRoom, nullptr, AdmSlot::AdmDelRoom, true},
    {GroupCmd::kAdmModifyRoom, nullptr, AdmSlot::AdmModifyRoom, true},
    {GroupCmd::kAdmAllowQuestion, nullptr, AdmSlot::AdmAllowQuestion, true},
    {GroupCmd::kAdmEndQuestion, nullptr, AdmSlot::AdmEndQuestion, true},
    {GroupCmd::kAdmSetMicMode, nullptr, AdmSlot::AdmSetMicMode, true},
    {GroupCmd::kAdmEndLesson, nullptr, AdmSlot::AdmEndLesson, true},
    {GroupCmd::kQueryRoomLessonInfo, nullptr, AdmSlot::QueryRoomLessonInfo, true},
    {GroupCmd::kVideoSizeNotify, nullptr, AdmSlot::VideoSizeNotify, true},
    {GroupCmd::kVideoOnOffNotify, nullptr, AdmSlot::VideoOnOffNotify, true},
    {GroupCmd::kAdmChangeTeacher, nullptr, AdmSlot::AdmChangeTeacher, true},
    {GroupCmd::kAdmTakeOverLesson, nullptr, AdmSlot::AdmTakeOverLesson, true},
    {GroupCmd::kNoRequest, nullptr, AdmSlot::NoRequest},
};

// Null for a sub-command without a row. A request sent without a row would have its reply and
// time-out turned away, and its slot would stay taken until the manager is reset.
const AdmRoute* RouteOf(WORD subCommand) {
  for (const AdmRoute& route : kRoutes)
    if (route.subCommand == subCommand) return &route;
  return nullptr;
}

// The client's WAN address with its four bytes in reverse order, as the lesson requests send it.
DWORD ReversedWanIp() {
  // For example 0x01020304 becomes 0x04030201: the terms give 0x01, 0x0200, 0x030000 and
  // 0x04000000.
  const DWORD ip = UtilNetWorkHelper::GetWanIP();
  return (ip >> 24) | ((ip >> 8) & 0xFF00) | ((ip << 8) & 0xFF0000) | (ip << 24);
}

// Values of "cGroupMemOpTyp" in a member request. Join answers use the same key for allowing and
// refusing, so the byte means something only together with the sub-command.
constexpr BYTE kAddMembers = 1;
constexpr BYTE kDeleteMembers = 2;

}  // namespace

// The adapter is the reply sink passed with each request; it brings replies and time-outs back to
// the two dispatch methods.
CGroupAdmMgr::CGroupAdmMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(
          CSReplyAdapter<CGroupAdmMgr>::Make(this, &CGroupAdmMgr::DispatchReply, &CGroupAdmMgr::DispatchTimeOut)) {}

// The adapter was given a plain pointer to this object, so it is detached before anything is torn
// down. Callers still waiting are then told that their requests were cancelled.
CGroupAdmMgr::~CGroupAdmMgr() {
  m_adapter->Detach();
  ResetRequests();
}

// Must come before the first request, since NewRequest writes the number into each one.
// ResetRequests clears both values, so a stopped manager needs Init again.
void CGroupAdmMgr::Init(DWORD number, IGroup* owner) {
  m_number = number;
  m_owner = ComPtr<IGroup>(owner);
}

// The adapter stays attached here, so a reply can still arrive after the stop. It then finds idle
// slots and empty waiter lists.
HRESULT CGroupAdmMgr::OnStop() {
  ResetRequests();
  return S_OK;
}

// No type information is offered; the caller's pointer is still set to null so that it holds no
// stale value.
HRESULT CGroupAdmMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// Ends each pending request as cancelled: first the single slots, then the shared waiters for
// leaving, dissolving and join answers. Both the stop and the destructor come through here, and a
// second run finds nothing left to tell.
void CGroupAdmMgr::ResetRequests() {
  // A callback may stop this manager again, which sets m_number to 0; the copy keeps the number
  // right for the callbacks that follow.
  const DWORD group = m_number;
  for (PendingSlot& slot : m_slots) {
    // The slot is emptied before its callback runs, so code called from there finds it idle and
    // the callback cannot be told twice.
    slot.outstanding = 0;
    if (const ComPtr<IGroupRequestCallback> callback = std::exchange(slot.callback, {}))
      (void)callback->OnResult(GroupResult::Cancelled, group, nullptr);
  }
  TellWaiters(m_quitWaiters.Take(), GroupResult::Cancelled, group, nullptr);
  TellWaiters(m_discardWaiters.Take(), GroupResult::Cancelled, group, nullptr);
  // Join answers wait per requester, so each callback also gets the uin it asked about.
  for (auto& [requester, waiters] : m_joinAnswerWaiters.TakeAll())
    for (const ComPtr<IGroupMemberRequestCallback>& waiter : waiters)
      (void)waiter->OnMemberResult(GroupResult::Cancelled, group, requester, nullptr);
  m_owner.reset();
  m_number = 0;
}

// Marks the slot idle and hands its callback to the caller. Null can also mean that a request was
// pending without a callback, so code that must know the difference asks IsOutstanding first.
ComPtr<IGroupRequestCallback> CGroupAdmMgr::TakeSlot(AdmSlot slot) {
  PendingSlot& pending = m_slots[SlotIndex(slot)];
  pending.outstanding = 0;
  return std::exchange(pending.callback, {});
}

// An idle slot is left alone, so a time-out that comes after a reset reports nothing. The slot is
// freed before the callback runs, which lets the callback start the same request again at once.
void CGroupAdmMgr::EndSlot(AdmSlot slot, LONG code, IBaseData* data) {
  if (!IsOutstanding(slot)) return;
  if (const ComPtr<IGroupRequestCallback> callback = TakeSlot(slot)) (void)callback->OnResult(code, m_number, data);
}

void CGroupAdmMgr::TimeOutSlot(AdmSlot slot) { EndSlot(slot, GroupResult::TimeOut, nullptr); }

void CGroupAdmMgr::RemoveGroup(DWORD group) { (void)RemoveGroupFromList(m_services, group); }

// The request comes back together with its reply, and its command keys, written by SendCommand,
// tell which handler is due. Without the request the reply cannot be matched to anything.
HRESULT CGroupAdmMgr::DispatchReply(IBaseData* reply, IBaseData* request) {
  if (!request) {
    Log(2, u"GPLog", QStringLiteral("pSendData?!"));
    return E_UNEXPECTED;
  }
  const WORD sub = ReadWord(request, u"wSubCmdNo:");
  // This must be tested before the route lookup: the request goes out with sub-command 1, which
  // under command 18 is kModifyGroupInfo and would end the wrong slot.
  if (ReadWord(request, u"wCsCmdNo:") == GroupCmd::kLastLoginTimeCommand) {
    OnUpdateUserLastLoginTimeRecvReply(reply, request);
    return S_OK;
  }
  const AdmRoute* route = RouteOf(sub);
  if (!route) {
    Log(2, u"GPLog", QStringLiteral("un handled case?!"));
    return S_FALSE;
  }
  if (route->room) {
    // An idle slot was reset before its reply came: nobody waits any more.
    if (reply && IsOutstanding(route->slot)) {
      // Freed before the lecture-room code runs, so the callback it calls may send the same kind
      // of request again.
      const ComPtr<IGroupRequestCallback> callback = TakeSlot(route->slot);
      (void)RoomReplies::Handle(m_services, sub, reply, request, m_number, m_owner.get(), callback.get());
    }
    // A missing reply or an idle slot also counts as handled.
    return S_OK;
  }
  if (route->reply) (this->*route->reply)(reply, request);
  return S_OK;
}

// There is no reply here, so the request alone tells what ended. Its sub-command key must be
// present, or the time-out is turned away.
HRESULT CGroupAdmMgr::DispatchTimeOut(IBaseData* request) {
  if (!request || !HasKey(request, u"wSubCmdNo:")) {
    Log(2, u"GPLog", QStringLiteral("pSendData?!"));
    return E_UNEXPECTED;
  }
  const WORD sub = ReadWord(request, u"wSubCmdNo:");
  if (ReadWord(request, u"wCsCmdNo:") == GroupCmd::kLastLoginTimeCommand) {
    TimeOutSlot(AdmSlot::UpdateUserLastLoginTime);
    return S_OK;
  }
  const AdmRoute* route = RouteOf(sub);
  if (!route) {
    Log(2, u"GPLog", QStringLiteral("un handled case?!"));
    return S_FALSE;
  }
  // The kinds whose route has AdmSlot::Count need a case of their own, because Count is no real
  // slot and must not reach the default branch. A new row with Count needs a new case here.
  switch (sub) {
    case GroupCmd::kGroupMembers: {
      // Adding and deleting share one sub-command but have separate slots, so the operation byte
      // in the request picks the one to end.
      const BYTE kind = ReadByte(request, u"cGroupMemOpTyp");
      if (kind == kAddMembers) TimeOutSlot(AdmSlot::AddGroupMembers);
      if (kind == kDeleteMembers) TimeOutSlot(AdmSlot::DeleteGroupMembers);
      break;
    }
    case GroupCmd::kSetGroupMsgType:
      // One request stands for everybody who joined it, so its time-out is passed on to each of
      // them.
      TellWaiters(m_quitWaiters.Take(), GroupResult::TimeOut, m_number, nullptr);
      break;
    case GroupCmd::kDiscardGroup:
      TellWaiters(m_discardWaiters.Take(), GroupResult::TimeOut, m_number, nullptr);
      break;
    case GroupCmd::kAnswerJoinRequest: {
      const BYTE kind = ReadByte(request, u"cGroupMemOpTyp");
      if (kind != 1 && kind != 2) break;
      // Only the waiters for this requester are told; answers to others are requests of their own
      // and may still be running.
      const DWORD requester = ReadDword(request, u"dwRequestUin");
      for (const ComPtr<IGroupMemberRequestCallback>& waiter : m_joinAnswerWaiters.Take(requester))
        (void)waiter->OnMemberResult(GroupResult::TimeOut, m_number, requester, nullptr);
      break;
    }
    default:
      TimeOutSlot(route->slot);
      break;
  }
  return S_OK;
}

// Starts a request with the group number. SendCommand copies it to "dwBaseGroupId", which the
// reply handlers read back later. Returns null when no data object could be made.
ComPtr<IBaseData> CGroupAdmMgr::NewRequest() const {
  ComPtr<IBaseData> request = NewData();
  if (request) (void)request->SetDword(u"dwGroupId", m_number);
  return request;
}

// Common end of the single-slot senders. The caller must have checked that the slot is idle,
// because this overwrites it. A null request gives E_FAIL, which lets callers pass on a failed
// NewRequest without a check of their own.
HRESULT CGroupAdmMgr::SendSingle(AdmSlot slot, WORD subCommand, IBaseData* request, GroupPacket kind,
                                 IGroupRequestCallback* callback) {
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(kind, packet.Put()))) return E_FAIL;
  if (!GroupCmd::SendRequest(m_services, subCommand, request, packet.get(), m_adapter.get())) return E_FAIL;
  // Filled only once the sender has accepted the request: after a failure the slot stays idle, the
  // callback is not kept and the caller has just the return value.
  PendingSlot& pending = m_slots[SlotIndex(slot)];
  pending.callback = ComPtr<IGroupRequestCallback>(callback);
  pending.outstanding = 1;
  return S_OK;
}

// The slot is checked before the list, so a second call gets E_PENDING even with a null list; it
// is neither queued nor joined to the first. Deleting has its own slot and can run at the same
// time.
HRESULT CGroupAdmMgr::AddGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AddGroupMembers)) return E_PENDING;
  if (!uins) return E_POINTER;
  const ComPtr<IBaseData> request = NewRequest();
  if (!request) return E_FAIL;
  (void)request->SetByte(u"cGroupMemOpTyp", kAddMembers);
  (void)request->SetStr(u"strGroupMemMsg", u"");
  (void)request->SetArray(u"arrayGroupMemIDList", uins);
  const HRESULT hr =
      SendSingle(AdmSlot::AddGroupMembers, GroupCmd::kGroupMembers, request.get(), GroupPacket::GroupMembers, callback);
  if (SUCCEEDED(hr)) Log(2, u"GPLog", QStringLiteral("批量加群成员发包成功！"));
  return hr;
}

// Uses the same sub-command and packet as adding members. Only the operation byte differs, and
// both the reply and the time-out depend on it to find the right slot.
HRESULT CGroupAdmMgr::DeleteGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::DeleteGroupMembers)) return E_PENDING;
  if (!uins) return E_POINTER;
  const ComPtr<IBaseData> request = NewRequest();
  if (!request) return E_FAIL;
  (void)request->SetByte(u"cGroupMemOpTyp", kDeleteMembers);
  (void)request->SetStr(u"strGroupMemMsg", u"");
  (void)request->SetArray(u"arrayGroupMemIDList", uins);
  const HRESULT hr = SendSingle(AdmSlot::DeleteGroupMembers, GroupCmd::kGroupMembers, request.get(),
                                GroupPacket::GroupMembers, callback);
  if (SUCCEEDED(hr)) Log(2, u"GPLog", QStringLiteral("批量删群成员发包成功！"));
  return hr;
}

// The request is more than a message: when the server agrees, OnModifyGroupInfoRecvReply copies
// the new values from it into the local group information.
HRESULT CGroupAdmMgr::ModifyGroupInfo(IBaseData* info, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::ModifyGroupInfo)) return E_PENDING;
  if (!info) return E_POINTER;
  const ComPtr<IBaseData> request = NewRequest();
  if (!request) return E_FAIL;
  (void)request->SetDword(u"dwGroupFlag", 0);
  (void)request->SetDword(u"dwGroupFlagMask", 0);
  // Only these keys are taken over; anything else in the caller's object is not sent.
  CopyKeys(info, request.get(),
           {u"dwGroupFace", u"dwGroupFaceCust", u"dwGroupOption", u"dwGroupClass", u"strGroupName", u"strGroupGonggao",
            u"strGroupJianjie"});
  return SendSingle(AdmSlot::ModifyGroupInfo, GroupCmd::kModifyGroupInfo, request.get(), GroupPacket::ModifyGroupInfo,
                    callback);
}

// The request takes a list, so the one uin is wrapped in an array. Any non-zero `appoint` becomes
// operation 1 and 0 becomes 2. The reply handler reads both the uin and the operation back from
// the request.
HRESULT CGroupAdmMgr::SetGroupAdmin(DWORD uin, BYTE appoint, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::SetGroupAdmin)) return E_PENDING;
  const ComPtr<IBaseData> request = NewRequest();
  const ComPtr<IBaseArray> admins = NewArray();
  if (!request || !admins) return E_FAIL;
  (void)admins->AddDword(uin);
  (void)request->SetArray(u"arrayGroupAdmIDList", admins.get());
  (void)request->SetByte(u"cGroupAdmOpTyp", appoint ? 1 : 2);
  return SendSingle(AdmSlot::SetGroupAdmin, GroupCmd::kSetGroupAdmin, request.get(), GroupPacket::SetGroupAdmin,
                    callback);
}

namespace {

// The room settings as the room requests send them: texts empty and sizes 0 where missing.
void WriteRoomSettings(IBaseData* settings, IBaseData* request, bool withChatInterval) {
  for (const char16_t* key : {u"strRoomName", u"strPassWord", u"strRoomBoard"})
    (void)request->SetStr(key, BaseData::Wide(ReadStr(settings, key)));
  (void)request->SetWord(u"wMicOrderTime", ReadWord(settings, u"wMicOrderTime"));
  (void)request->SetWord(u"wRoomMaxUserCount", ReadWord(settings, u"wRoomMaxUserCount"));
  // Asked for by AdmAddRoom only; AdmModifyRoom passes false and leaves the key out.
  if (withChatInterval) (void)request->SetWord(u"wChatInterval", ReadWord(settings, u"wChatInterval"));
}

}  // namespace

// Only a null settings object is refused. A setting that is absent from it does not stop the
// request.
HRESULT CGroupAdmMgr::AdmAddRoom(DWORD parentRoom, IBaseData* settings, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmAddRoom)) return E_PENDING;
  if (!settings) return E_POINTER;
  const ComPtr<IBaseData> request = NewRequest();
  if (!request) return E_FAIL;
  (void)request->SetDword(u"dwParentRoomId", parentRoom);
  WriteRoomSettings(settings, request.get(), true);
  return SendSingle(AdmSlot::AdmAddRoom, GroupCmd::kAdmAddRoom, request.get(), GroupPacket::AdmAddRoom, callback);
}

// Each setting is written each time. One that the caller leaves out is therefore sent as empty or
// 0, not as "unchanged", so callers should pass the full set.
HRESULT CGroupAdmMgr::AdmModifyRoom(DWORD room, IBaseData* settings, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmModifyRoom)) return E_PENDING;
  if (!settings) return E_POINTER;
  const ComPtr<IBaseData> request = NewRequest();
  if (!request) return E_FAIL;
  (void)request->SetDword(u"dwRoomId", room);
  WriteRoomSettings(settings, request.get(), false);
  (void)request->SetWord(u"wRoomReserve", 0);
  return SendSingle(AdmSlot::AdmModifyRoom, GroupCmd::kAdmModifyRoom, request.get(), GroupPacket::AdmModifyRoom,
                    callback);
}

namespace {

// Lets a null request through, so it can be wrapped directly around NewRequest; SendSingle then
// turns the null into E_FAIL.
ComPtr<IBaseData> WithRoom(ComPtr<IBaseData> request, DWORD room) {
  if (request) (void)request->SetDword(u"dwRoomId", room);
  return request;
}

}  // namespace

HRESULT CGroupAdmMgr::QueryRoomLessonInfo(DWORD room, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::QueryRoomLessonInfo)) return E_PENDING;
  // The temporary request lives until the end of the full expression, so the plain pointer stays
  // valid for the whole SendSingle call.
  return SendSingle(AdmSlot::QueryRoomLessonInfo, GroupCmd::kQueryRoomLessonInfo, WithRoom(NewRequest(), room).get(),
                    GroupPacket::QueryRoomLessonInfo, callback);
}

// Deleting a room, quitting a lesson and taking one over share the RoomNumber packet and differ
// only in the sub-command. Each has its own slot, so one does not block another.
HRESULT CGroupAdmMgr::AdmDelRoom(DWORD room, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmDelRoom)) return E_PENDING;
  return SendSingle(AdmSlot::AdmDelRoom, GroupCmd::kAdmDelRoom, WithRoom(NewRequest(), room).get(),
                    GroupPacket::RoomNumber, callback);
}

HRESULT CGroupAdmMgr::QuitLesson(DWORD room, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::QuitLesson)) return E_PENDING;
  return SendSingle(AdmSlot::QuitLesson, GroupCmd::kQuitLesson, WithRoom(NewRequest(), room).get(),
                    GroupPacket::RoomNumber, callback);
}

HRESULT CGroupAdmMgr::AdmTakeOverLesson(DWORD room, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmTakeOverLesson)) return E_PENDING;
  return SendSingle(AdmSlot::AdmTakeOverLesson, GroupCmd::kAdmTakeOverLesson, WithRoom(NewRequest(), room).get(),
                    GroupPacket::RoomNumber, callback);
}

// The first argument is not used: the group comes from m_number. A null password is sent as an
// empty text.
HRESULT CGroupAdmMgr::UserEnterRoom(DWORD, DWORD room, LPCWSTR password, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::UserEnterRoom)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) (void)request->SetStr(u"strPassWord", password ? password : u"");
  return SendSingle(AdmSlot::UserEnterRoom, GroupCmd::kUserEnterRoom, request.get(), GroupPacket::UserEnterRoom,
                    callback);
}

// A move is described by two rooms, so this request has no "dwRoomId". Note the order of the
// arguments: the destination comes before the previous room.
HRESULT CGroupAdmMgr::AdmAllocateUserToRoom(DWORD uin, DWORD destRoom, DWORD previousRoom,
                                            IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmAllocateUserToRoom)) return E_PENDING;
  const ComPtr<IBaseData> request = NewRequest();
  if (request) {
    (void)request->SetDword(u"dwPreviousRoomId", previousRoom);
    (void)request->SetDword(u"dwDestRoomId", destRoom);
    (void)request->SetDword(u"dwGroupMemUin", uin);
  }
  return SendSingle(AdmSlot::AdmAllocateUserToRoom, GroupCmd::kAdmAllocateUserToRoom, request.get(),
                    GroupPacket::AdmAllocateUserToRoom, callback);
}

// Besides the board text the request carries the client's WAN address, in reversed byte order, and
// its network type.
HRESULT CGroupAdmMgr::AdmStartLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmStartLesson)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) {
    (void)request->SetStr(u"strRoomBoard", board ? board : u"");
    (void)request->SetDword(u"dwClientIP", ReversedWanIp());
    (void)request->SetByte(u"btClientNetType", ContactUtil::GetSelfNetType(m_services));
  }
  const HRESULT hr = SendSingle(AdmSlot::AdmStartLesson, GroupCmd::kAdmStartLesson, request.get(),
                                GroupPacket::AdmStartLesson, callback);
  if (FAILED(hr)) Log(2, u"ROOMLog", QStringLiteral("AdmStartLesson发起讲课发包失败！"));
  return hr;
}

HRESULT CGroupAdmMgr::AdmEndLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmEndLesson)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  // Kept as a QString because the text is both sent and logged; a null board becomes an empty
  // text.
  const QString text = board ? QString::fromUtf16(board) : QString();
  if (request) (void)request->SetStr(u"strRoomBoard", BaseData::Wide(text));
  const HRESULT hr =
      SendSingle(AdmSlot::AdmEndLesson, GroupCmd::kAdmEndLesson, request.get(), GroupPacket::AdmEndLesson, callback);
  // Logged only when the request went out. The group is written in decimal, the room in
  // hexadecimal.
  if (SUCCEEDED(hr)) {
    Log(2, u"ROOMLog", QStringLiteral("AdmEndLesson结束讲课发包成功！"));
    Log(2, u"ROOMLog", QStringLiteral("{"));
    Log(2, u"ROOMLog", QStringLiteral("dwGroupId=%1 \r\n").arg(m_number));
    Log(2, u"ROOMLog", QStringLiteral("dwRoomId=0x%1 \r\n").arg(room, 0, 16));
    Log(2, u"ROOMLog", QStringLiteral("strRoomBoard=%1 \r\n").arg(text));
    Log(2, u"ROOMLog", QStringLiteral("}"));
  }
  return hr;
}

// Carries the same address and network type as AdmStartLesson, but no board text.
HRESULT CGroupAdmMgr::JoinLesson(DWORD room, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::JoinLesson)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) {
    (void)request->SetDword(u"dwClientIP", ReversedWanIp());
    (void)request->SetByte(u"btClientNetType", ContactUtil::GetSelfNetType(m_services));
  }
  return SendSingle(AdmSlot::JoinLesson, GroupCmd::kJoinLesson, request.get(), GroupPacket::JoinLesson, callback);
}

// The mode is passed on as given; RoomState names the values 0 and 1. Nothing is changed locally
// here, so the outcome is known only from the reply.
HRESULT CGroupAdmMgr::AdmSetMicMode(DWORD room, BYTE mode, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmSetMicMode)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) (void)request->SetByte(u"btMicMode", mode);
  return SendSingle(AdmSlot::AdmSetMicMode, GroupCmd::kAdmSetMicMode, request.get(), GroupPacket::AdmSetMicMode,
                    callback);
}

// `type` is one of the "btUpdownMicType" values of RoomState: 1 takes the microphone, 2 puts it
// down.
HRESULT CGroupAdmMgr::UpDownMic(DWORD room, BYTE type, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::UpDownMic)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) (void)request->SetByte(u"btUpdownMicType", type);
  return SendSingle(AdmSlot::UpDownMic, GroupCmd::kUpDownMic, request.get(), GroupPacket::UpDownMic, callback);
}

// `type` is one of the "btCtlMicOperType" values, 1 to 4. They are numbered differently from those
// of UpDownMic: 2 holds the microphone here and puts it down there.
HRESULT CGroupAdmMgr::AdmCtrlMic(DWORD room, BYTE type, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmCtrlMic)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) (void)request->SetByte(u"btCtlMicOperType", type);
  return SendSingle(AdmSlot::AdmCtrlMic, GroupCmd::kAdmCtrlMic, request.get(), GroupPacket::AdmCtrlMic, callback);
}

// Raising a hand (1) and withdrawing the question (2) use the same slot, so a withdrawal gets
// E_PENDING while the first request is still unanswered. The text is present in both cases, empty
// for null.
HRESULT CGroupAdmMgr::UserQuestion(DWORD room, BYTE type, LPCWSTR question, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::UserQuestion)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) {
    (void)request->SetByte(u"btQuestionType", type);
    (void)request->SetStr(u"strQuestion", question ? question : u"");
  }
  return SendSingle(AdmSlot::UserQuestion, GroupCmd::kUserQuestion, request.get(), GroupPacket::UserQuestion, callback);
}

// The uin comes before the room here and in AdmEndQuestion, while most room requests start with
// the room. Both are DWORDs, so the compiler does not notice a swap.
HRESULT CGroupAdmMgr::AdmAllowQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmAllowQuestion)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) (void)request->SetDword(u"dwGroupMemUin", uin);
  return SendSingle(AdmSlot::AdmAllowQuestion, GroupCmd::kAdmAllowQuestion, request.get(), GroupPacket::MemberQuestion,
                    callback);
}

// Shares the MemberQuestion packet with AdmAllowQuestion but has a slot of its own, so ending a
// question need not wait for the reply that allowed it.
HRESULT CGroupAdmMgr::AdmEndQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmEndQuestion)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) (void)request->SetDword(u"dwGroupMemUin", uin);
  return SendSingle(AdmSlot::AdmEndQuestion, GroupCmd::kAdmEndQuestion, request.get(), GroupPacket::MemberQuestion,
                    callback);
}

// While one size is unanswered the next call gets E_PENDING and its size is not kept, so a caller
// that cares about the last size has to send it again.
HRESULT CGroupAdmMgr::VideoSizeNotify(DWORD room, BYTE windowType, WORD width, WORD height,
                                      IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::VideoSizeNotify)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) {
    (void)request->SetByte(u"btVideoWindowType", windowType);
    (void)request->SetWord(u"wWindowWidth", width);
    (void)request->SetWord(u"wWindowHeight", height);
  }
  return SendSingle(AdmSlot::VideoSizeNotify, GroupCmd::kVideoSizeNotify, request.get(), GroupPacket::VideoSizeNotify,
                    callback);
}

// The window type and size travel with the switch in both directions, so they are also sent when
// the video goes off.
HRESULT CGroupAdmMgr::VideoOnOffNotify(DWORD room, BYTE onOff, BYTE windowType, WORD width, WORD height,
                                       IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::VideoOnOffNotify)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) {
    (void)request->SetByte(u"btOnOffFlag", onOff);
    (void)request->SetByte(u"btVideoWindowType", windowType);
    (void)request->SetWord(u"wWindowWidth", width);
    (void)request->SetWord(u"wWindowHeight", height);
  }
  return SendSingle(AdmSlot::VideoOnOffNotify, GroupCmd::kVideoOnOffNotify, request.get(),
                    GroupPacket::VideoOnOffNotify, callback);
}

// Both teachers are named, the present one first; again two DWORDs that are easily swapped.
HRESULT CGroupAdmMgr::AdmChangeTeacher(DWORD room, DWORD teacher, DWORD newTeacher, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::AdmChangeTeacher)) return E_PENDING;
  const ComPtr<IBaseData> request = WithRoom(NewRequest(), room);
  if (request) {
    (void)request->SetDword(u"dwTeacherUin", teacher);
    (void)request->SetDword(u"dwToTeacherUin", newTeacher);
  }
  return SendSingle(AdmSlot::AdmChangeTeacher, GroupCmd::kAdmChangeTeacher, request.get(),
                    GroupPacket::AdmChangeTeacher, callback);
}

// Does not go through SendSingle because it uses a command of its own, so it does the slot's
// bookkeeping itself, in the same order.
HRESULT CGroupAdmMgr::UpdateUserLastLoginTime(IBaseArray* uins, IGroupRequestCallback* callback) {
  if (IsOutstanding(AdmSlot::UpdateUserLastLoginTime)) return E_PENDING;
  if (!uins) return E_POINTER;
  UINT count = 0;
  // An empty list is refused before anything is built or sent.
  if (FAILED(uins->GetCount(&count)) || count == 0) return E_INVALIDARG;
  // Made with NewData, not NewRequest, so this request holds no group number; its reply handler
  // reports m_number instead.
  const ComPtr<IBaseData> request = NewData();
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(GroupPacket::UpdateUserLastLoginTime, packet.Put()))) return E_FAIL;
  (void)request->SetArray(u"arrayGroupMemIDList", uins);
  if (!GroupCmd::SendCommand(m_services, GroupCmd::kLastLoginTimeCommand, 1, request.get(), packet.get(),
                             m_adapter.get(), ContactUtil::GetSelfUin(m_services), 0))
    return E_FAIL;
  PendingSlot& pending = m_slots[SlotIndex(AdmSlot::UpdateUserLastLoginTime)];
  pending.callback = ComPtr<IGroupRequestCallback>(callback);
  pending.outstanding = 1;
  return S_OK;
}

// The group-level requests whose callers share one request in flight (leaving, dissolving,
// answering a join request) and the replies of the group-level requests.
namespace {

constexpr BYTE kQuitMsgType = 1;
constexpr BYTE kJoinAllowed = 1;
constexpr BYTE kJoinRefused = 2;

// The number in decimal stands in for the name when there is no group object, its information
// cannot be read or the name is empty, so the text is not empty.
QString GroupName(IGroup* group, DWORD number) {
  ComPtr<IBaseData> info;
  QString name;
  if (group && SUCCEEDED(group->GetInfo(info.Put()))) name = ReadStr(info.get(), u"strGroupName");
  return name.isEmpty() ? QString::number(number) : name;
}

// Started without a callback, since nobody waits for the outcome. A null group, as after a stop,
// is simply ignored.
void FetchGroupInfoAgain(IGroup* group) {
  ComPtr<IGroupInfoMgr> info;
  if (group && SUCCEEDED(group->GetInfoMgr(info.Put())) && info) (void)info->FetchInfo(nullptr);
}

}  // namespace

// Leaving is sent as a change of the group's message type to 1, which is why the reply and the
// time-out of kSetGroupMsgType serve the quit waiters. The function passed to JoinOrSend does the
// sending and returns false when nothing went out.
HRESULT CGroupAdmMgr::QuitGroup(IGroupRequestCallback* callback) {
  return JoinOrSend(m_quitWaiters, callback, S_OK, [this] {
    const ComPtr<IBaseData> request = NewRequest();
    ComPtr<IProtocolParseBase> packet;
    if (!request || FAILED(GroupPackets::Create(GroupPacket::SetGroupMsgType, packet.Put()))) return false;
    (void)request->SetByte(u"cGroupMsgType", kQuitMsgType);
    return GroupCmd::SendRequest(m_services, GroupCmd::kSetGroupMsgType, request.get(), packet.get(), m_adapter.get());
  });
}

// Has its own waiter list, separate from leaving, so the two requests can be in flight together.
HRESULT CGroupAdmMgr::DiscardGroup(IGroupRequestCallback* callback) {
  return JoinOrSend(m_discardWaiters, callback, S_OK, [this] {
    const ComPtr<IBaseData> request = NewRequest();
    ComPtr<IProtocolParseBase> packet;
    if (!request || FAILED(GroupPackets::Create(GroupPacket::DiscardGroup, packet.Put()))) return false;
    (void)request->SetStr(u"CSGROUP_strGroupDiscardMsg", u"");
    return GroupCmd::SendRequest(m_services, GroupCmd::kDiscardGroup, request.get(), packet.get(), m_adapter.get());
  });
}

// One request per requester: answers to different requesters run side by side, while a further
// answer to the same one only waits for the first result.
HRESULT CGroupAdmMgr::AnswerJoinRequest(DWORD requester, IBaseData* answer, IGroupMemberRequestCallback* callback) {
  if (m_joinAnswerWaiters.IsPending(requester)) {
    // The new answer is not looked at on this path. If the first call allowed the join and this
    // one refuses it, only the permission is sent and both callers get its result.
    m_joinAnswerWaiters.Add(requester, callback);
    return S_OK;
  }
  if (!answer) return E_POINTER;
  BOOL allow = FALSE;
  // The decision has no default, so a missing key is an error; the message text is optional.
  if (FAILED(answer->GetBool(u"bAllowJoinGroup", &allow))) return E_INVALIDARG;
  const ComPtr<IBaseData> request = NewRequest();
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(GroupPacket::AnswerJoinRequest, packet.Put()))) return E_FAIL;
  (void)request->SetDword(u"dwRequestUin", requester);
  (void)request->SetByte(u"cGroupMemOpTyp", allow ? kJoinAllowed : kJoinRefused);
  (void)request->SetStr(u"strGroupMemMsg", BaseData::Wide(ReadStr(answer, u"strJoinMsg")));
  if (!GroupCmd::SendRequest(m_services, GroupCmd::kAnswerJoinRequest, request.get(), packet.get(), m_adapter.get()))
    return E_FAIL;
  // Added only after the sender took the request, so a failed send leaves no waiter behind that
  // would make the next call join it.
  m_joinAnswerWaiters.Add(requester, callback);
  return S_OK;
}

// Serves both adding and deleting; the operation byte in the request tells whose callback is due.
void CGroupAdmMgr::OnGroupMemOpRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  const LONG code = ResultCode(reply, result.get(), true);
  // The members have changed on the server, so the local information is fetched anew. This happens
  // only on success.
  if (retCode == 0) FetchGroupInfoAgain(m_owner.get());
  const BYTE kind = ReadByte(request, u"cGroupMemOpTyp");
  if (kind != 1 && kind != 2) return;
  const AdmSlot slot = kind == 1 ? AdmSlot::AddGroupMembers : AdmSlot::DeleteGroupMembers;
  if (const ComPtr<IGroupRequestCallback> callback = TakeSlot(slot))
    (void)callback->OnResult(code, ReadDword(request, u"dwBaseGroupId"), result.get());
  if (retCode == 3) Log(2, u"DORASSERT", QStringLiteral("最好来个人看看这里！"));
}

// The caller gets the server's reply itself as the data, not a result object built from it as in
// the other handlers.
void CGroupAdmMgr::OnUpdateUserLastLoginTimeRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD retCode = RetCodeOf(reply);
  Log(2, u"ROOMLog", QStringLiteral("OnUpdateUserLastLoginTimeRecvReply用户最后登录时间"));
  Log(2, u"ROOMLog", QStringLiteral("{"));
  Log(2, u"ROOMLog", QStringLiteral("dwRetCode=0x%1 \r\n").arg(retCode, 0, 16));
  Log(2, u"ROOMLog", QStringLiteral("}"));
  // Any non-zero code is a failure here; the exact value is found only in the log and in the
  // reply.
  const LONG code = retCode == 0 ? GroupResult::Success : GroupResult::Failed;
  if (const ComPtr<IGroupRequestCallback> callback = TakeSlot(AdmSlot::UpdateUserLastLoginTime))
    (void)callback->OnResult(code, m_number, reply);
}

// Ends the shared request to leave the group.
void CGroupAdmMgr::OnSetGroupMsgTypeRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  // Taken from the request, because m_number is 0 once the manager has been stopped.
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const ComPtr<IBaseData> result = NewData();
  // The name has to be looked up now: further down the group may be taken off the list.
  if (result) (void)result->SetStr(u"strMsgGroupShowName", BaseData::Wide(GroupName(m_owner.get(), group)));
  const LONG code = ResultCode(reply, result.get(), true);
  const DWORD retCode = RetCodeOf(reply);
  // Must come before RemoveGroup. A group that leaves the list is stopped, and ResetRequests would
  // then tell these waiters "cancelled" instead of the real result.
  TellWaiters(m_quitWaiters.Take(), code, group, result.get());
  // Codes 0 and 2 both take the group off the local list; with any other code it stays.
  if (retCode == 0 || retCode == 2) RemoveGroup(group);
}

void CGroupAdmMgr::OnDiscardGroupRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD requestGroup = ReadDword(request, u"dwBaseGroupId");
  const ComPtr<IBaseData> result = NewData();
  const LONG code = ResultCode(reply, result.get(), true);
  const DWORD retCode = RetCodeOf(reply);
  if (retCode == 0) {
    // On success the reply's own group number is used, with the request's number as the fallback.
    const DWORD group = ReadDword(reply, u"dwGroupId", requestGroup);
    TellWaiters(m_discardWaiters.Take(), code, group, result.get());
    RemoveGroup(group);
    return;
  }
  // Copied before the waiters run, since one of them may stop this manager and so set m_number to
  // 0.
  const DWORD ownGroup = m_number;
  TellWaiters(m_discardWaiters.Take(), code, requestGroup, result.get());
  if (retCode == 2) RemoveGroup(ownGroup);
}

// The group and the requester are both read from the request, so the right waiters are found even
// when several answers are in flight.
void CGroupAdmMgr::OnAnswerJoinRequestRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  // The server's raw code goes along with the translated result code, so the caller can tell
  // refusals apart.
  if (result) (void)result->SetDword(kCallbackRetCodeKey, retCode);
  const LONG code = ResultCode(reply, result.get(), true);
  const BYTE kind = ReadByte(request, u"cGroupMemOpTyp");
  // Only a permitted join changes the members; a refusal gives no reason to fetch.
  if (retCode == 0 && kind == kJoinAllowed) FetchGroupInfoAgain(m_owner.get());
  const DWORD requester = ReadDword(request, u"dwRequestUin");
  if (kind != kJoinAllowed && kind != kJoinRefused) return;
  for (const ComPtr<IGroupMemberRequestCallback>& waiter : m_joinAnswerWaiters.Take(requester))
    (void)waiter->OnMemberResult(code, group, requester, result.get());
  // After the waiters, so that they hear the real result before the group can be stopped.
  if (retCode == 2) RemoveGroup(group);
}

// Works in a fixed order: free the slot, update the local information, tell the caller, raise the
// event, and only then perhaps drop the group.
void CGroupAdmMgr::OnModifyGroupInfoRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const ComPtr<IBaseData> result = NewData();
  const LONG code = ResultCode(reply, result.get(), true);
  const DWORD retCode = RetCodeOf(reply);
  // The server's code tells the caller which field it refused.
  if (result) (void)result->SetDword(kCallbackRetCodeKey, retCode);
  const ComPtr<IGroupRequestCallback> callback = TakeSlot(AdmSlot::ModifyGroupInfo);
  // The reply does not have to repeat the new values: they are copied from the request that was
  // sent and then saved to the group list.
  if (retCode == 0) {
    ComPtr<IGroupInfoMgr> info;
    if (m_owner && SUCCEEDED(m_owner->GetInfoMgr(info.Put())) && info) {
      (void)info->CopyFromModify(request);
      (void)info->SaveToGroupList();
    }
  }
  // Comes after the local update, so a caller that reads the group information from its callback
  // already sees the new values.
  if (callback) (void)callback->OnResult(code, group, result.get());
  if (retCode == 0) GroupEvent::Fire(GroupEvent::kInfoChanged, group);
  // Here code 3 takes the group off the list, while the leave, dissolve and join handlers use 2.
  // The codes belong to each request and cannot be shared between handlers.
  if (retCode == 3) RemoveGroup(group);
}

// On success the member's identity is updated first, then the caller is told, and last the group
// and room sinks hear of it.
void CGroupAdmMgr::OnSetGroupAdminRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  if (result) {
    // Code and text are copied only when the reply has them, so an absent key in the result means
    // that the server sent none.
    if (HasKey(reply, u"dwRetCode")) (void)BaseData::CopyValue(reply, result.get(), u"dwRetCode", kCallbackRetCodeKey);
    if (HasKey(reply, u"strRetMsg")) (void)BaseData::CopyValue(reply, result.get(), u"strRetMsg", kFailPromptKey);
  }
  // Gets no result object, because the code and the text were already copied above.
  const LONG code = ResultCode(reply, nullptr, false);
  const ComPtr<IGroupRequestCallback> callback = TakeSlot(AdmSlot::SetGroupAdmin);
  // A failure ends here: no identity is changed and no event is raised.
  if (retCode != 0) {
    if (callback) (void)callback->OnResult(code, group, result.get());
    if (retCode == GroupRetCode::kNotExist) RemoveGroup(group);
    return;
  }
  // The reply is not asked who was changed. SetGroupAdmin put exactly one uin into this list, so
  // the first element is the member concerned.
  const ComPtr<IBaseArray> admins = ReadArray(request, u"arrayGroupAdmIDList");
  DWORD admin = 0;
  const bool known = admins && SUCCEEDED(admins->GetDword(0, &admin));
  const BYTE operation = ReadByte(request, u"cGroupAdmOpTyp");
  if (known) {
    ComPtr<IGroupMemberMgr> members;
    if (m_owner && SUCCEEDED(m_owner->GetMemberMgr(members.Put())) && members) {
      // Operation 1 gives the member identity 1, operation 2 sets it back to 0; any other value
      // changes nothing.
      if (operation == 1) (void)members->SetMemberIdentity(admin, 1);
      if (operation == 2) (void)members->SetMemberIdentity(admin, 0);
    }
  }
  if (callback) (void)callback->OnResult(code, group, result.get());
  // Without a uin there is nothing to announce, but the caller has had its answer by now.
  if (!known) return;
  GroupEvent::Fire(GroupEvent::kAdminChanged, group);
  // The result object is used again for the room sinks. These keys are added after the callback,
  // so the callback did not find them when it was called.
  if (result) {
    (void)result->SetByte(u"cOpType", operation);
    (void)result->SetDword(u"dwAdminUin", admin);
    (void)result->SetDword(u"dwGroupId", group);
  }
  RoomEvents::Raise(RoomEvent::kAdminChanged, group, result.get());
}

}  // namespace groups
