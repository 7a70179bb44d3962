/*
 * Keeps one group's information record in step with the server and the saved group list. Init
 * fills the record with defaults; FetchInfo and FetchInfoSeq send requests whose replies return
 * through the adapter to DispatchReply, which sorts them by subcommand. A sequence number newer
 * than the record's starts a full fetch, and a full reply updates the members, then the record,
 * then the saved list, before waiters and event sinks hear of it. Callers waiting for the same
 * kind of request share a list, which is emptied by a reply, a timeout, OnStop or destruction.
 */
#include "group/group_info_mgr.h"

#include "group/group_data.h"
#include "interfaces/group_mgr.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/groups/group_events.h"
#include "kernel/groups/group_packets.h"
#include "kernel/groups/group_ret_codes.h"
#include "kernel/join_or_send.h"
#include "shared/base_data.h"

namespace groups {

namespace {

// The largest DWORD, so that any smaller sequence number compares as older and NeedUpdate asks for
// a fetch.
constexpr DWORD kNoLocalSeq = 0xFFFFFFFF;
constexpr DWORD kRefetchMembersAfter = 10;
constexpr BYTE kChannelTypeOfClass = 2;

}  // namespace

// Works on a list of its own, taken by value, so a callback that starts another fetch cannot
// disturb this loop.
void TellWaiters(std::vector<ComPtr<IGroupRequestCallback>> waiters, LONG code, DWORD group, IBaseData* data) {
  for (const ComPtr<IGroupRequestCallback>& waiter : waiters) (void)waiter->OnResult(code, group, data);
}

CGroupInfoMgr::CGroupInfoMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(
          CSReplyAdapter<CGroupInfoMgr>::Make(this, &CGroupInfoMgr::DispatchReply, &CGroupInfoMgr::DispatchTimeOut)) {}

CGroupInfoMgr::~CGroupInfoMgr() {
  // The adapter was made with a plain pointer to this object, so it is detached before the waiters
  // are called and the members are destroyed.
  m_adapter->Detach();
  TellWaiters(m_infoWaiters.Take(), GroupResult::Cancelled, m_number, nullptr);
  TellWaiters(m_seqWaiters.Take(), GroupResult::Cancelled, m_number, nullptr);
}

// Must run before the record is used: until then, or if NewData fails, the record is null and
// GetInfo returns E_POINTER. The reference to the owner is held until OnStop.
void CGroupInfoMgr::Init(DWORD number, IGroup* owner) {
  m_number = number;
  m_owner = ComPtr<IGroup>(owner);
  m_record = NewData();
  if (!m_record) return;
  IBaseData* r = m_record.get();
  (void)r->SetDword(u"dwGroupId", number);
  (void)r->SetDword(u"dwGroupOption", 0);
  (void)r->SetDword(u"dwGroupClass", 0);
  (void)r->SetStr(u"strGroupName", u"");
  (void)r->SetDword(u"dwGroupFace", 0);
  (void)r->SetDword(u"dwGroupFaceCust", 0);
  (void)r->SetStr(u"strGroupJianjie", u"");
  (void)r->SetByte(u"cGroupType", 0);
  (void)r->SetDword(u"dwGroupOwnerUin", 0);
  (void)r->SetDword(u"dwLevelFlag", 0);
  (void)r->SetByte(u"cReceiveMsgType", 0);
  (void)r->SetByte(u"cPriorRevMsgType", 5);
  (void)r->SetDword(u"dwGroupInfoSeq", 0);
  (void)r->SetByte(u"btGroupMemberFlg", 0);
}

HRESULT CGroupInfoMgr::OnStop() {
  // With the owner released, MemberMgr returns null, so callbacks run from here can no longer
  // reach the members through this object.
  m_owner.reset();
  // The group is going: whoever still waits hears that now rather than never.
  TellWaiters(m_infoWaiters.Take(), GroupResult::Cancelled, m_number, nullptr);
  TellWaiters(m_seqWaiters.Take(), GroupResult::Cancelled, m_number, nullptr);
  return S_OK;
}

HRESULT CGroupInfoMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

ComPtr<IGroupMemberMgr> CGroupInfoMgr::MemberMgr() const {
  ComPtr<IGroupMemberMgr> members;
  if (!m_owner || FAILED(m_owner->GetMemberMgr(members.Put()))) return {};
  return members;
}

// The caller receives a copy and owns its reference, so changing it does not alter the record.
// Changes have to go through the setters.
HRESULT CGroupInfoMgr::GetInfo(IBaseData** info) {
  if (!info || !m_record) return E_POINTER;
  ComPtr<IBaseData> copy = CopyOf(m_record.get());
  if (!copy) return E_OUTOFMEMORY;
  *info = copy.Detach();
  return S_OK;
}

// "bFirstLogin" travels in the request and is read back from it in OnGroupInfoReply, where it
// decides how the members are merged and whether the reply is counted.
bool CGroupInfoMgr::SendGetGroupInfo(bool firstLogin) {
  ComPtr<IBaseData> request = NewData();
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(GroupPacket::GetGroupInfo, packet.Put()))) return false;
  (void)request->SetDword(u"dwGroupId", m_number);
  (void)request->SetBool(u"bFirstLogin", firstLogin);
  return GroupCmd::SendRequest(m_services, GroupCmd::kGetGroupInfo, request.get(), packet.get(), m_adapter.get());
}

HRESULT CGroupInfoMgr::FetchInfo(IGroupRequestCallback* callback) {
  // Until a reply has been applied, `m_fetched` is false and the request is marked as the first of
  // this login.
  return JoinOrSend(m_infoWaiters, callback, S_FALSE, [this] { return SendGetGroupInfo(!m_fetched); });
}

HRESULT CGroupInfoMgr::FetchInfoSeq(IGroupRequestCallback* callback) {
  return JoinOrSend(m_seqWaiters, callback, S_OK, [this] {
    ComPtr<IBaseData> request = NewData();
    ComPtr<IProtocolParseBase> packet;
    if (!request || FAILED(GroupPackets::Create(GroupPacket::GetGroupInfoSeq, packet.Put()))) return false;
    (void)request->SetDword(u"dwGroupId", m_number);
    return GroupCmd::SendRequest(m_services, GroupCmd::kGetGroupInfoSeq, request.get(), packet.get(), m_adapter.get());
  });
}

HRESULT CGroupInfoMgr::DispatchReply(IBaseData* reply, IBaseData* request) {
  WORD sub = 0;
  // This is the subcommand that GroupCmd::SendCommand wrote into the request, so the two kinds of
  // reply can share one adapter.
  if (!request || !reply || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) return E_FAIL;
  if (sub == GroupCmd::kGetGroupInfo)
    OnGroupInfoReply(reply, request);
  else if (sub == GroupCmd::kGetGroupInfoSeq)
    OnGroupInfoSeqReply(reply, request);
  return S_OK;
}

// A timeout leaves the record as it is. It empties only the list of the request that timed out, so
// waiters of the other kind keep waiting.
HRESULT CGroupInfoMgr::DispatchTimeOut(IBaseData* request) {
  WORD sub = 0;
  if (!request || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) return E_UNEXPECTED;
  if (sub == GroupCmd::kGetGroupInfo)
    TellWaiters(m_infoWaiters.Take(), GroupResult::TimeOut, m_number, nullptr);
  else if (sub == GroupCmd::kGetGroupInfoSeq)
    TellWaiters(m_seqWaiters.Take(), GroupResult::TimeOut, m_number, nullptr);
  return S_OK;
}

void CGroupInfoMgr::OnGroupInfoSeqReply(IBaseData* reply, IBaseData* request) {
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  const LONG code = ResultCode(reply, result.get(), true);
  if (retCode == 0) {
    DWORD local = 0;
    // A record without a number counts as 0, so any non-zero number from the server starts a
    // fetch.
    if (FAILED(GetInfoSeq(&local))) local = 0;
    const DWORD server = ReadDword(reply, u"dwGroupInfoSeq");
    if (result) (void)result->SetDword(u"dwGroupInfoSeq", server);
    // With 12 from the server and 10 here a fetch starts; with 10 and 10 none does. The waiters
    // below hear the number at once and do not wait for that fetch.
    if (server > local) (void)FetchInfo(nullptr);
    TellWaiters(m_seqWaiters.Take(), code, m_number, result.get());
    if (m_record) (void)m_record->SetBool(u"@bLoginHasUpdateSeqs", TRUE);
    return;
  }
  TellWaiters(m_seqWaiters.Take(), code, m_number, result.get());
  if (retCode == 2) (void)RemoveGroupFromList(m_services, group);
}

void CGroupInfoMgr::OnGroupInfoReply(IBaseData* reply, IBaseData* request) {
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  const LONG code = ResultCode(reply, result.get(), true);
  const DWORD requestGroup = ReadDword(request, u"dwBaseGroupId");
  if (retCode == 0) {
    const bool firstLogin = ReadBool(request, u"bFirstLogin");
    const DWORD group = ReadDword(reply, u"dwGroupId");
    if (group == 0) {
      // A success without the group cannot be applied: the waiters hear a failure.
      TellWaiters(m_infoWaiters.Take(), GroupResult::Failed, m_number, result.get());
      return;
    }
    DWORD owner = 0;
    // The members come first because UpdateMemberList also yields the owner. If it finds none,
    // `owner` stays 0 and SetOwnerUin keeps the one already recorded.
    if (const ComPtr<IGroupMemberMgr> members = MemberMgr()) {
      (void)members->UpdateMemberList(reply, firstLogin, &owner);
      (void)members->MarkChanged();
    }
    (void)SetOwnerUin(owner);
    (void)CopyFromReply(reply);
    (void)SaveToGroupList();
    m_fetched = true;
    if (!firstLogin && m_record) {
      // Counts the applied replies that were not first-login ones. When the stored count is 9,
      // this reply makes it 10, which fetches the information of all members and sets the count
      // back to 0.
      const DWORD times = ReadDword(m_record.get(), u"@dwUpdateInfoTimes") + 1;
      (void)m_record->SetDword(u"@dwUpdateInfoTimes", times);
      if (times >= kRefetchMembersAfter) {
        if (const ComPtr<IGroupMemberMgr> members = MemberMgr()) (void)members->FetchAllMembersInfo(nullptr);
        (void)m_record->SetDword(u"@dwUpdateInfoTimes", 0);
      }
    }
    // By now the record is updated and handed to the list store, so a waiter that calls GetInfo
    // gets the new values.
    TellWaiters(m_infoWaiters.Take(), code, group, nullptr);
    GroupEvent::Fire(GroupEvent::kInfoChanged, group);
    GroupEvent::Fire(GroupEvent::kMembersMerged, group);
    return;
  }
  if (retCode == GroupRetCode::kRightError || retCode == GroupRetCode::kNotExist) {
    // The waiters are taken out before the removal. OnStop answers whoever is still listed with
    // Cancelled, and taking them first makes sure they get the server's result instead.
    std::vector<ComPtr<IGroupRequestCallback>> waiters = m_infoWaiters.Take();
    (void)RemoveGroupFromList(m_services, requestGroup);
    TellWaiters(std::move(waiters), code, requestGroup, result.get());
    GroupEvent::Fire(GroupEvent::kLeftList, requestGroup);
    return;
  }
  TellWaiters(m_infoWaiters.Take(), code, requestGroup, result.get());
}

HRESULT CGroupInfoMgr::SetPriorRecvMsgType(BYTE type) {
  // Accepts 4 to 9 inclusive; the default 5 set by Init lies in that range.
  if (type < 4 || type > 9) return E_INVALIDARG;
  if (!m_record) return E_FAIL;
  (void)m_record->SetByte(u"cPriorRevMsgType", type);
  (void)SaveToGroupList();
  GroupEvent::Fire(GroupEvent::kReceiveSettingsChanged, m_number);
  return S_OK;
}

HRESULT CGroupInfoMgr::SetRecvMsgType(BYTE type) {
  // Type 15 is refused here, and the record, the saved list and the event sinks are left
  // untouched.
  if (type == 15 || !m_record) return E_FAIL;
  (void)m_record->SetByte(u"cReceiveMsgType", type);
  (void)SaveToGroupList();
  Log(3, u"GroupLog", QStringLiteral("设置群：%1的消息类型为：0x%2。").arg(m_number).arg(type, 0, 16));
  GroupEvent::Fire(GroupEvent::kReceiveSettingsChanged, m_number);
  return S_OK;
}

HRESULT CGroupInfoMgr::SetSaveToServer(BOOL save) {
  if (m_record) (void)m_record->SetBool(u"bSaveToSever", save ? TRUE : FALSE);
  (void)SaveToGroupList();
  return S_OK;
}

// Takes over the values of a group list entry. Its sequence number goes to the local key only, so
// NeedUpdate can compare it with the number of the last fetched information.
HRESULT CGroupInfoMgr::UpdateFromListEntry(IBaseData* entry) {
  if (!entry) return E_POINTER;
  CopyKeys(entry, m_record.get(),
           {u"arrChnlAndPrio", u"strGroupName", u"dwGroupFace", u"dwGroupFaceCust", u"btGroupMemberFlg",
            u"dwPermissionFlg"});
  (void)SetLocalSeq(ReadDword(entry, u"@dwGroupInfoSeq"));
  if (ReadByte(entry, u"@cIsOwner") != 0)
    if (const ComPtr<IGroupMemberMgr> members = MemberMgr())
      (void)members->SetOwnerUin(ContactUtil::GetSelfUin(m_services));
  return S_OK;
}

HRESULT CGroupInfoMgr::CopyFromReply(IBaseData* reply) {
  if (!reply || !m_record) return S_OK;
  // The reply and the record use different keys for this value, so it cannot go through CopyKeys.
  if (HasKey(reply, u"dwGroupFlag")) (void)BaseData::CopyValue(reply, m_record.get(), u"dwGroupFlag", u"dwLevelFlag");
  CopyKeys(reply, m_record.get(),
           {u"dwGroupOption", u"dwGroupClass", u"strGroupName", u"dwGroupFace", u"dwGroupFaceCust", u"strGroupJianjie",
            u"strGroupGonggao", u"dwGroupInfoSeq"});
  // Writing the reply's number to the local key as well makes both numbers equal, so NeedUpdate no
  // longer sees the record as out of date.
  if (HasKey(reply, u"dwGroupInfoSeq"))
    (void)BaseData::CopyValue(reply, m_record.get(), u"dwGroupInfoSeq", u"@dwGroupInfoSeq");
  return S_OK;
}

// Takes only the fields that the modify request holds and leaves both sequence numbers alone,
// since the request is not the server's full record.
HRESULT CGroupInfoMgr::CopyFromModify(IBaseData* request) {
  if (!request) return E_FAIL;
  CopyKeys(request, m_record.get(),
           {u"dwGroupOption", u"dwGroupClass", u"strGroupName", u"dwGroupFace", u"dwGroupFaceCust", u"strGroupJianjie",
            u"strGroupGonggao"});
  return S_OK;
}

HRESULT CGroupInfoMgr::SetInfoSeq(DWORD seq) {
  if (!m_record) return E_FAIL;
  return m_record->SetDword(u"dwGroupInfoSeq", seq);
}

HRESULT CGroupInfoMgr::GetInfoSeq(DWORD* seq) {
  if (!m_record || !seq) return E_POINTER;
  return m_record->GetDword(u"dwGroupInfoSeq", seq);
}

// Zero is stored as kNoLocalSeq: an unknown number must make the record look old, and 0 never
// would.
HRESULT CGroupInfoMgr::SetLocalSeq(DWORD seq) {
  if (!m_record) return E_FAIL;
  return m_record->SetDword(u"@dwGroupInfoSeq", seq ? seq : kNoLocalSeq);
}

HRESULT CGroupInfoMgr::SetOwnerUin(DWORD uin) {
  // Zero means that the owner is unknown and does not overwrite a known one.
  if (uin && m_record) (void)m_record->SetDword(u"dwGroupOwnerUin", uin);
  return S_OK;
}

HRESULT CGroupInfoMgr::SetInfo(IBaseData* data) {
  if (!data) return E_POINTER;
  if (!m_record) m_record = NewData();
  if (!m_record) return E_OUTOFMEMORY;
  (void)data->CopyTo(m_record.get());
  if (const ComPtr<IGroupMemberMgr> members = MemberMgr())
    (void)members->SetOwnerUin(ReadDword(m_record.get(), u"dwGroupOwnerUin"));
  // SaveToGroupList copies the whole record, login flags included, so data that was saved earlier
  // may bring old flags back; they are cleared after the copy.
  ResetLoginFlags();
  return S_OK;
}

void CGroupInfoMgr::ResetLoginFlags() {
  if (!m_record) return;
  (void)m_record->SetBool(u"@bLoginHasUpdateSeqs", FALSE);
  (void)m_record->SetDword(u"@dwUpdateInfoTimes", 0);
  (void)m_record->SetBool(u"@bHaveUpdateAllMemInfo", FALSE);
}

// Replaces the stored record and marks the store as modified. It fails without changing the store
// when the manager, the store or the record is missing.
HRESULT CGroupInfoMgr::SaveToGroupList() {
  const ComPtr<IGroupMgrInternal> manager = GroupListManager(m_services);
  ComPtr<IIMInfoAspect> store;
  if (!manager || FAILED(manager->GetBasicInfoStore(store.Put())) || !store || !m_record) return E_FAIL;
  // The store keeps its own copy, so that later changes here reach it only through a save.
  const ComPtr<IBaseData> copy = CopyOf(m_record.get());
  if (!copy || FAILED(store->SetData(m_number, copy.get()))) return E_FAIL;
  (void)store->SetModified();
  return S_OK;
}

HRESULT CGroupInfoMgr::NeedUpdate(BOOL* needed) {
  if (!needed) return E_POINTER;
  ComPtr<IBaseData> copy;
  if (FAILED(GetInfo(copy.Put())) || !copy) {
    *needed = TRUE;
    return S_OK;
  }
  const DWORD seq = ReadDword(copy.get(), u"dwGroupInfoSeq");
  const DWORD localSeq = ReadDword(copy.get(), u"@dwGroupInfoSeq", kNoLocalSeq);
  const bool nameless = ReadStr(copy.get(), u"strGroupName").isEmpty();
  const DWORD owner = ReadDword(copy.get(), u"dwGroupOwnerUin");
  *needed = (nameless || seq < localSeq || owner == 0) ? TRUE : FALSE;
  return S_OK;
}

HRESULT CGroupInfoMgr::SetMemberFlag(BYTE flag) {
  if (m_record) (void)m_record->SetByte(u"btGroupMemberFlg", flag);
  const ComPtr<IGroupMgrInternal> manager = GroupListManager(m_services);
  // Flag 1 also starts fetching the room list, through the group object that the list manager
  // holds for this number.
  if (flag == 1 && manager) {
    ComPtr<IGroup> group;
    if (SUCCEEDED(manager->GetGroup(m_number, group.Put())) && group) (void)group->FetchRoomList(nullptr);
  }
  // The priorities change before the save, so that the saved copy includes them.
  UpdateChannelPriority(flag);
  (void)SaveToGroupList();
  return S_OK;
}

// Works in two steps: it finds the first channel of type kChannelTypeOfClass in the manager's
// list, then adds or removes that channel's entry in the record. It leaves saving to its caller.
void CGroupInfoMgr::UpdateChannelPriority(BYTE flag) {
  const ComPtr<IGroupMgrInternal> manager = GroupListManager(m_services);
  ComPtr<IBaseArray> channels;
  if (!manager || !m_record || FAILED(manager->GetChannelList(channels.Put())) || !channels) return;
  DWORD channel = 0;
  UINT count = 0;
  (void)channels->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (FAILED(channels->GetData(i, item.Put())) || !item) continue;
    // A channel without a type reads as 255, which cannot match the wanted type 2.
    if (ReadByte(item.get(), u"cChnlType", 255) == kChannelTypeOfClass) {
      channel = ReadDword(item.get(), u"dwChnlUin");
      break;
    }
  }
  // Without such a channel there is no entry to look for, so the record stays as it is.
  if (channel == 0) return;
  ComPtr<IBaseArray> priorities = ReadArray(m_record.get(), u"arrChnlAndPrio");
  if (!priorities) {
    if (flag != 1) return;
    priorities = NewArray();
    ComPtr<IBaseData> element;
    if (!priorities || FAILED(priorities->CreateData(element.Put())) || !element) return;
    (void)element->SetDword(u"dwChannelUin", channel);
    (void)element->SetDword(u"dwClassPriority", 0);
    (void)m_record->SetArray(u"arrChnlAndPrio", priorities.get());
    return;
  }
  UINT elements = 0;
  (void)priorities->GetCount(&elements);
  std::optional<UINT> found;
  // Stops at the first entry for the channel, and its index is what the removal below uses.
  for (UINT i = 0; i < elements && !found; ++i) {
    ComPtr<IBaseData> element;
    if (SUCCEEDED(priorities->GetData(i, element.Put())) && ReadDword(element.get(), u"dwChannelUin") == channel)
      found = i;
  }
  // Setting a flag again is harmless: a present entry is not added twice, and a missing one has
  // nothing to remove.
  if (flag == 0 && found) {
    (void)priorities->RemoveAt(*found);
  } else if (flag != 0 && !found) {
    ComPtr<IBaseData> element;
    if (FAILED(priorities->CreateData(element.Put())) || !element) return;
    (void)element->SetDword(u"dwChannelUin", channel);
    (void)element->SetDword(u"dwClassPriority", 0);
  }
  // The record held the array as a copy: write the changed one back.
  (void)m_record->SetArray(u"arrChnlAndPrio", priorities.get());
}

}  // namespace groups
