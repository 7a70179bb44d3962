// The group-level requests whose callers share one request in flight (leaving, dissolving,
// answering a join request) and the replies of the group-level requests.
#include "group/group_adm_mgr.h"
#include "group/group_data.h"
#include "group/group_info_mgr.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/groups/group_events.h"
#include "kernel/groups/group_ret_codes.h"
#include "kernel/groups/room_events.h"
#include "shared/base_data.h"

namespace groups {

namespace {

constexpr BYTE kQuitMsgType = 1;
// These two values go out in "cGroupMemOpTyp" and are read back from the request when its reply
// arrives, so sending and reply handling must agree on them.
constexpr BYTE kJoinAllowed = 1;
constexpr BYTE kJoinRefused = 2;

// Falls back to the number in decimal when the group is null, GetInfo fails or the name is empty,
// so the text is never empty: group 12345 without a name gives "12345".
QString GroupName(IGroup* group, DWORD number) {
  ComPtr<IBaseData> info;
  QString name;
  if (group && SUCCEEDED(group->GetInfo(info.put()))) name = ReadStr(info.get(), u"strGroupName");
  return name.isEmpty() ? QString::number(number) : name;
}

// The null callback means that no caller waits for this fetch. A null group or a missing
// information manager makes it do nothing.
void FetchGroupInfoAgain(IGroup* group) {
  ComPtr<IGroupInfoMgr> info;
  if (group && SUCCEEDED(group->GetInfoMgr(info.put())) && info) (void)info->FetchInfo(nullptr);
}

}  // namespace

// While a quit is in flight, a further caller only joins the waiting list and no second packet
// goes out. OnSetGroupMsgTypeRecvReply then answers them all with one result.
HRESULT CGroupAdmMgr::QuitGroup(IGroupRequestCallback* callback) {
  if (m_quitWaiters.IsBusy()) {
    m_quitWaiters.Add(callback);
    return S_OK;
  }
  const ComPtr<IBaseData> request = newRequest();
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(GroupPacket::SetGroupMsgType, packet.put()))) return E_FAIL;
  (void)request->SetByte(u"cGroupMsgType", kQuitMsgType);
  if (!GroupCmd::SendRequest(GroupCmd::kSetGroupMsgType, request.get(), packet.get(), m_adapter.get())) return E_FAIL;
  // The caller is listed only after the send has succeeded, so a caller that got E_FAIL is not on
  // the list and gets no later callback from it.
  m_quitWaiters.Add(callback);
  return S_OK;
}

HRESULT CGroupAdmMgr::DiscardGroup(IGroupRequestCallback* callback) {
  // Dissolving has a list of its own, so a quit in flight does not hold it back.
  if (m_discardWaiters.IsBusy()) {
    m_discardWaiters.Add(callback);
    return S_OK;
  }
  const ComPtr<IBaseData> request = newRequest();
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(GroupPacket::DiscardGroup, packet.put()))) return E_FAIL;
  (void)request->SetStr(u"CSGROUP_strGroupDiscardMsg", u"");
  if (!GroupCmd::SendRequest(GroupCmd::kDiscardGroup, request.get(), packet.get(), m_adapter.get())) return E_FAIL;
  m_discardWaiters.Add(callback);
  return S_OK;
}

// Requests are shared per requester: answers for 100 and 200 travel separately, while a second
// answer for 100 joins the first. The joined call's `answer` is not read, so the decision already
// sent stands and even a null `answer` returns S_OK there.
HRESULT CGroupAdmMgr::AnswerJoinRequest(DWORD requester, IBaseData* answer, IGroupMemberRequestCallback* callback) {
  if (m_joinAnswerWaiters.IsPending(requester)) {
    m_joinAnswerWaiters.Add(requester, callback);
    return S_OK;
  }
  if (!answer) return E_POINTER;
  BOOL allow = FALSE;
  // A missing decision is an error and not a refusal; otherwise an incomplete `answer` would turn
  // the requester away.
  if (FAILED(answer->GetBool(u"bAllowJoinGroup", &allow))) return E_INVALIDARG;
  const ComPtr<IBaseData> request = newRequest();
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(GroupPacket::AnswerJoinRequest, packet.put()))) return E_FAIL;
  (void)request->SetDword(u"dwRequestUin", requester);
  (void)request->SetByte(u"cGroupMemOpTyp", allow ? kJoinAllowed : kJoinRefused);
  (void)request->SetStr(u"strGroupMemMsg", BaseData::Wide(ReadStr(answer, u"strJoinMsg")));
  if (!GroupCmd::SendRequest(GroupCmd::kAnswerJoinRequest, request.get(), packet.get(), m_adapter.get())) return E_FAIL;
  m_joinAnswerWaiters.Add(requester, callback);
  return S_OK;
}

// One reply routine serves both adding and deleting members. The operation kind in the original
// request, not the reply, selects the slot: 1 takes the adding callback and 2 the deleting one.
void CGroupAdmMgr::OnGroupMemOpRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  const LONG code = ResultCode(reply, result.get(), true);
  // This comes before the check of the kind, so a success refreshes the group information whatever
  // the kind was.
  if (retCode == 0) FetchGroupInfoAgain(m_owner.get());
  const BYTE kind = ReadByte(request, u"cGroupMemOpTyp");
  if (kind != 1 && kind != 2) return;
  const AdmSlot slot = kind == 1 ? AdmSlot::AddGroupMembers : AdmSlot::DeleteGroupMembers;
  if (const ComPtr<IGroupRequestCallback> callback = TakeSlot(slot))
    (void)callback->OnResult(code, ReadDword(request, u"dwBaseGroupId"), result.get());
  if (retCode == 3) Log(2, u"DORASSERT", QStringLiteral("最好来个人看看这里！"));
}

// Gives the caller the reply itself as data, and only Success or Failed as the code. A server
// message therefore stays under its own key in the reply and does not become a fail prompt.
void CGroupAdmMgr::OnUpdateUserLastLoginTimeRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD retCode = RetCodeOf(reply);
  Log(2, u"ROOMLog", QStringLiteral("OnUpdateUserLastLoginTimeRecvReply用户最后登录时间"));
  Log(2, u"ROOMLog", QStringLiteral("{"));
  Log(2, u"ROOMLog", QStringLiteral("dwRetCode=0x%1 \r\n").arg(retCode, 0, 16));
  Log(2, u"ROOMLog", QStringLiteral("}"));
  const LONG code = retCode == 0 ? GroupResult::Success : GroupResult::Failed;
  if (const ComPtr<IGroupRequestCallback> callback = TakeSlot(AdmSlot::UpdateUserLastLoginTime))
    (void)callback->OnResult(code, m_number, reply);
}

// Completes QuitGroup for all its waiters. Return codes 0 and 2 both end with the group being
// removed; other codes leave it in place.
void CGroupAdmMgr::OnSetGroupMsgTypeRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const ComPtr<IBaseData> result = NewData();
  // The name is read while the group is still at hand, since the removal comes at the end of this
  // routine.
  if (result) (void)result->SetStr(u"strMsgGroupShowName", BaseData::Wide(GroupName(m_owner.get(), group)));
  const LONG code = ResultCode(reply, result.get(), true);
  const DWORD retCode = RetCodeOf(reply);
  // The waiters are told before the removal, so their callbacks run ahead of it.
  TellWaiters(m_quitWaiters.Take(), code, group, result.get());
  if (retCode == 0 || retCode == 2) removeGroup(group);
}

void CGroupAdmMgr::OnDiscardGroupRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD requestGroup = ReadDword(request, u"dwBaseGroupId");
  const ComPtr<IBaseData> result = NewData();
  const LONG code = ResultCode(reply, result.get(), true);
  const DWORD retCode = RetCodeOf(reply);
  if (retCode == 0) {
    // The reply's group number wins, and the request's number fills in when the reply has none.
    const DWORD group = ReadDword(reply, u"dwGroupId", requestGroup);
    TellWaiters(m_discardWaiters.Take(), code, group, result.get());
    removeGroup(group);
    return;
  }
  // The number is copied before the callbacks run, so the removal below uses the value held at
  // that time.
  const DWORD ownGroup = m_number;
  TellWaiters(m_discardWaiters.Take(), code, requestGroup, result.get());
  if (retCode == 2) removeGroup(ownGroup);
}

// Completes AnswerJoinRequest, but only for the waiters of the requester named in the request;
// answers to other requesters stay pending.
void CGroupAdmMgr::OnAnswerJoinRequestRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  if (result) (void)result->SetDword(kCallbackRetCodeKey, retCode);
  const LONG code = ResultCode(reply, result.get(), true);
  const BYTE kind = ReadByte(request, u"cGroupMemOpTyp");
  // Only an accepted request adds a member, so a successful refusal does not fetch the information
  // again.
  if (retCode == 0 && kind == kJoinAllowed) FetchGroupInfoAgain(m_owner.get());
  const DWORD requester = ReadDword(request, u"dwRequestUin");
  if (kind != kJoinAllowed && kind != kJoinRefused) return;
  for (const ComPtr<IGroupMemberRequestCallback>& waiter : m_joinAnswerWaiters.Take(requester))
    (void)waiter->OnMemberResult(code, group, requester, result.get());
  if (retCode == 2) removeGroup(group);
}

void CGroupAdmMgr::OnModifyGroupInfoRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const ComPtr<IBaseData> result = NewData();
  const LONG code = ResultCode(reply, result.get(), true);
  const DWORD retCode = RetCodeOf(reply);
  // The server's code tells the caller which field it refused.
  if (result) (void)result->SetDword(kCallbackRetCodeKey, retCode);
  const ComPtr<IGroupRequestCallback> callback = TakeSlot(AdmSlot::ModifyGroupInfo);
  // The accepted changes are applied from the request and saved before the callback and the event,
  // so that whoever reads the information in response finds the new values.
  if (retCode == 0) {
    ComPtr<IGroupInfoMgr> info;
    if (m_owner && SUCCEEDED(m_owner->GetInfoMgr(info.put())) && info) {
      (void)info->CopyFromModify(request);
      (void)info->SaveToGroupList();
    }
  }
  if (callback) (void)callback->OnResult(code, group, result.get());
  if (retCode == 0) GroupEvent::Fire(GroupEvent::kInfoChanged, group);
  // Here return code 3 removes the group, whereas the quit, dissolve and join-answer replies do so
  // on 2.
  if (retCode == 3) removeGroup(group);
}

void CGroupAdmMgr::OnSetGroupAdminRecvReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return;
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  if (result) {
    if (HasKey(reply, u"dwRetCode")) (void)BaseData::CopyValue(reply, result.get(), u"dwRetCode", kCallbackRetCodeKey);
    if (HasKey(reply, u"strRetMsg")) (void)BaseData::CopyValue(reply, result.get(), u"strRetMsg", kFailPromptKey);
  }
  // Without a result object and prompt this yields only Success or Failed. The server's code and
  // message were already copied above, under the keys the callback reads.
  const LONG code = ResultCode(reply, nullptr, false);
  const ComPtr<IGroupRequestCallback> callback = TakeSlot(AdmSlot::SetGroupAdmin);
  if (retCode != 0) {
    if (callback) (void)callback->OnResult(code, group, result.get());
    if (retCode == GroupRetCode::kNotExist) removeGroup(group);
    return;
  }
  const ComPtr<IBaseArray> admins = ReadArray(request, u"arrayGroupAdmIDList");
  DWORD admin = 0;
  // Only the first entry of the list is used. A missing or empty list leaves `known` false: the
  // callback still hears the success, but no member changes and no event fires.
  const bool known = admins && SUCCEEDED(admins->GetDword(0, &admin));
  const BYTE operation = ReadByte(request, u"cGroupAdmOpTyp");
  if (known) {
    ComPtr<IGroupMemberMgr> members;
    if (m_owner && SUCCEEDED(m_owner->GetMemberMgr(members.put())) && members) {
      // Operation 1 gives the member identity 1 and operation 2 puts it back to 0; another value
      // changes no identity.
      if (operation == 1) (void)members->SetMemberIdentity(admin, 1);
      if (operation == 2) (void)members->SetMemberIdentity(admin, 0);
    }
  }
  if (callback) (void)callback->OnResult(code, group, result.get());
  if (!known) return;
  GroupEvent::Fire(GroupEvent::kAdminChanged, group);
  // These keys are added after the callback has run, because they are meant for the room event
  // that reuses the same object.
  if (result) {
    (void)result->SetByte(u"cOpType", operation);
    (void)result->SetDword(u"dwAdminUin", admin);
    (void)result->SetDword(u"dwGroupId", group);
  }
  RoomEvents::Raise(RoomEvent::kAdminChanged, group, result.get());
}

}  // namespace groups
