// The group list manager's requests that concern no single group object: answering join
// requests, applying to join, group summaries, searches, recommended and popular groups and
// the brief records of a list of groups.
#include <set>

#include "group/group_data.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_heads.h"
#include "interfaces/group_mgr.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/groups/group_events.h"
#include "kernel/groups/group_packets.h"
#include "list/group_mgr.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/field_coder.h"

using namespace Qt::StringLiterals;
using namespace groups;

namespace grouplist {
namespace {

// The operation byte goes out in the request as cGroupMemOpTyp and is read back from that same
// request by the reply and timeout handlers, which use it to pick the waiter list to release.
constexpr BYTE kAccept = 3;
constexpr BYTE kReject = 4;
constexpr DWORD kAlreadyMember = 0x10008;  // RET_HAS_EXIST
constexpr DWORD kNotFound = 0x10007;       // RET_FIND_ERROR
constexpr WORD kPopularSub = 5;

// Builds the packet object for the kind and sends the request with it. False covers a null
// request, a packet that could not be created and a refused send. The request functions add their
// callback only after true, so a failed send leaves nobody waiting.
bool Send(WORD command, WORD subCommand, GroupPacket kind, IBaseData* request, ICSReplySink* sink) {
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(kind, packet.put())) || !packet) return false;
  return GroupCmd::SendCommand(command, subCommand, request, packet.get(), sink, 0, 0);
}

// The waiters come by value, so the loop walks its own vector. A callback that starts another
// request cannot change the sequence being walked. Results of single callbacks are ignored, so one
// failing waiter does not keep the result from the next.
void CallAll(std::vector<ComPtr<ISinkHelper>> waiters, LONG code, IBaseData* data) {
  for (const ComPtr<ISinkHelper>& waiter : waiters) (void)waiter->OnResult(code, data);
}

// The same for callbacks that also receive the key they waited under: a group number, a group type
// or a caller's own key.
void CallAll(std::vector<ComPtr<IGroupRequestCallback>> waiters, LONG code, DWORD key, IBaseData* data) {
  for (const ComPtr<IGroupRequestCallback>& waiter : waiters) (void)waiter->OnResult(code, key, data);
}

// A result object with the reply's code and message as callback attributes.
ComPtr<IBaseData> ServerResult(IBaseData* reply) {
  ComPtr<IBaseData> result;
  // Falls back to an empty object, so that a reply without usable callback attributes still gives
  // the callers something to add their fields to.
  if (FAILED(CsCmd::SetCallbackResult(reply, nullptr, nullptr, result.put())) || !result) result = NewData();
  return result;
}

void LogOutcome(LONG code, const QString& action, IBaseData* data) {
  CSReply::LogCallbackResult(code, u"GPLog", action, data);
}

}  // namespace

// ---- answering join requests --------------------------------------------------------------

HRESULT CGroupMgr::AcceptJoinRequest(DWORD group, IBaseData* request, ISinkHelper* callback) {
  return answerJoin(kAccept, group, request, callback);
}

HRESULT CGroupMgr::RejectJoinRequest(DWORD group, IBaseData* request, ISinkHelper* callback) {
  return answerJoin(kReject, group, request, callback);
}

// Shared by accepting and rejecting. The two operations wait in separate lists, so one acceptance
// and one rejection can be under way at the same time, but not two of the same sort: the second
// gets E_PENDING and has to be tried again by its caller.
HRESULT CGroupMgr::answerJoin(BYTE operation, DWORD group, IBaseData* data, ISinkHelper* callback) {
  WaiterList<ISinkHelper>& waiters = operation == kAccept ? m_acceptWaiters : m_rejectWaiters;
  // Each answer names its own requester: a second one must not take the first one's result.
  if (waiters.IsBusy()) return E_PENDING;
  if (!data) return E_FAIL;
  const ComPtr<IBaseData> request = NewData();
  if (!request) return E_FAIL;
  request->SetDword(u"dwGroupId", group);
  // The caller's dwUin and strMsg travel under other names in the request. Both must be present,
  // otherwise nothing is sent.
  if (!BaseData::CopyValue(data, request.get(), u"dwUin", u"dwRequestUin") ||
      !BaseData::CopyValue(data, request.get(), u"strMsg", u"strGroupMemMsg"))
    return E_INVALIDARG;
  request->SetByte(u"cGroupMemOpTyp", operation);
  if (!Send(GroupCmd::kGroupCommand, GroupCmd::kAnswerJoinRequest, GroupPacket::AnswerJoinRequest, request.get(),
            m_adapter.get()))
    return E_FAIL;
  // Added after the send succeeded; from here the list counts as busy until the reply or the
  // timeout takes the waiters out.
  waiters.Add(callback);
  return S_OK;
}

// Turns the reply into a result object with the raw return code and, on failure, the server's
// text, then releases the waiters of the operation named in the request.
void CGroupMgr::onAnswerJoinReply(IBaseData* reply, IBaseData* request) {
  const DWORD retCode = RetCodeOf(reply);
  if (retCode != 0) Log(2, u"DORASSERT", u"dwRet=0x%1"_s.arg(retCode, 0, 16));
  const ComPtr<IBaseData> result = NewData();
  (void)BaseData::CopyValue(reply, result.get(), u"dwRetCode", kCallbackRetCodeKey);
  LONG code = GroupResult::Success;
  if (retCode != 0) {
    const QString message = ReadStr(reply, u"strRetMsg");
    // A failure with a message becomes FailedWithPrompt and carries the text to show; one without
    // a message is plain Failed, so the caller is not led to show an empty prompt.
    code = message.isEmpty() ? GroupResult::Failed : GroupResult::FailedWithPrompt;
    if (!message.isEmpty()) result->SetStr(kFailPromptKey, BaseData::Wide(message));
  }
  const BYTE operation = ReadByte(request, u"cGroupMemOpTyp");
  if (operation == kAccept) {
    CallAll(m_acceptWaiters.Take(), code, result.get());
    // An accepted request changes the group's membership, so the group's information is fetched
    // again. The waiters have been told by then, and nobody waits for this fetch.
    if (retCode == 0) (void)FetchGroupInfo(ReadDword(request, u"dwBaseGroupId"), nullptr, nullptr);
  } else if (operation == kReject) {
    CallAll(m_rejectWaiters.Take(), code, result.get());
  }
}

// ---- applying to join ---------------------------------------------------------------------

HRESULT CGroupMgr::JoinGroup(DWORD group, IBaseData* data, IGroupRequestCallback* callback) {
  // One application per group is under way at a time. A second call for the same group only joins
  // the wait: its data is not looked at and its join message is not sent, yet its callback gets
  // the first call's result.
  if (m_joinWaiters.IsPending(group)) {
    m_joinWaiters.Add(group, callback);
    return S_OK;
  }
  if (group == 0) return E_INVALIDARG;
  const ComPtr<IBaseData> request = NewData();
  // The message key has to exist in the caller's data; without it the application is not sent.
  if (!request || !data || !BaseData::CopyValue(data, request.get(), u"strJoinMsg", u"strGroupJoinMsg")) return E_FAIL;
  request->SetDword(u"dwGroupId", group);
  if (!Send(GroupCmd::kGroupCommand, GroupCmd::kApplyJoinGroup, GroupPacket::ApplyJoinGroup, request.get(),
            m_adapter.get()))
    return E_FAIL;
  m_joinWaiters.Add(group, callback);
  return S_OK;
}

// Passes the return code and the server's message on in either case, and releases just the waiters
// of the group that the request named.
void CGroupMgr::onJoinReply(IBaseData* reply, IBaseData* request) {
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  (void)BaseData::CopyValue(reply, result.get(), u"dwRetCode", kCallbackRetCodeKey);
  (void)BaseData::CopyValue(reply, result.get(), u"strRetMsg", kFailPromptKey);
  // Being a member already is what the caller wanted, so 0 and 0x10008 both count as Success.
  // Another code, such as 0x10007, gives FailedWithPrompt.
  const LONG code = retCode == 0 || retCode == kAlreadyMember ? GroupResult::Success : GroupResult::FailedWithPrompt;
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  CallAll(m_joinWaiters.Take(group), code, group, result.get());
}

// ---- one group's summary ------------------------------------------------------------------

HRESULT CGroupMgr::FetchGroupSummary(DWORD group, ISinkHelper* callback) {
  // A summary without a receiver is pointless, so a null callback is refused before a map entry is
  // made for the group.
  if (!callback) return E_INVALIDARG;
  // The lookup creates an empty slot for a group seen for the first time; the list itself is made
  // on the next line. Reply and timeout remove the slot again.
  std::unique_ptr<WaiterList<ISinkHelper>>& waiters = m_summaryWaiters[group];
  if (!waiters) waiters = std::make_unique<WaiterList<ISinkHelper>>();
  // A summary depends on the group number alone, so later callers can share the answer to the
  // request that is already out.
  if (waiters->IsBusy()) {
    waiters->Add(callback);
    return S_OK;
  }
  const ComPtr<IBaseData> request = NewData();
  if (!request) return E_FAIL;
  request->SetDword(u"dwGroupId", group);
  if (!Send(GroupCmd::kGroupCommand, GroupCmd::kGetGroupSummary, GroupPacket::GetGroupSummary, request.get(),
            m_adapter.get())) {
    // Removes the entry made above, so failed sends do not pile up in the map. The reference
    // waiters is dangling after this and must not be used again.
    m_summaryWaiters.erase(group);
    return E_FAIL;
  }
  waiters->Add(callback);
  return S_OK;
}

// Answers the waiters first and then, on success, brings the group's picture up to date. The data
// object is null for plain Failed, holds only the message for FailedWithPrompt and the summary
// fields for Success.
void CGroupMgr::onSummaryReply(IBaseData* reply, IBaseData* request) {
  const DWORD group = ReadDword(request, u"dwGroupId");
  const DWORD retCode = RetCodeOf(reply);
  LONG code = GroupResult::Success;
  // A group that was not found is plain Failed even when the server sent a text. Other errors
  // depend on the text: with one they become FailedWithPrompt, without one Failed.
  if (retCode == kNotFound)
    code = GroupResult::Failed;
  else if (retCode != 0)
    code = ReadStr(reply, u"strRetMsg").isEmpty() ? GroupResult::Failed : GroupResult::FailedWithPrompt;
  ComPtr<IBaseData> data;
  if (code == GroupResult::Success) {
    data = NewData();
    CopyKeys(reply, data.get(),
             {u"dwGroupId", u"dwGroupOwnerUin", u"strGroupName", u"dwGroupFace", u"dwGroupFaceCust", u"dwGroupOption",
              u"strGroupJianjie", u"dwGroupClass"});
  } else if (code == GroupResult::FailedWithPrompt) {
    data = NewData();
    CopyKeys(reply, data.get(), {u"strRetMsg"});
  }
  if (const auto it = m_summaryWaiters.find(group); it != m_summaryWaiters.end()) {
    // The list is moved out and its entry erased before the callbacks run. A callback may ask for
    // the same group again, which makes a new entry; erasing afterwards would throw that new
    // waiter away.
    const std::unique_ptr<WaiterList<ISinkHelper>> waiters = std::move(it->second);
    m_summaryWaiters.erase(it);
    CallAll(waiters->Take(), code, data.get());
  }
  if (code != GroupResult::Success) return;
  const auto heads = FindService<ICustomGroupHeadEx>(m_services);
  BOOL mustFetch = FALSE;
  // Hands the picture number from the reply to the picture service, which reports through
  // mustFetch whether the picture has to be fetched. Only then is a fetch started, with a list
  // holding this one group and no callback.
  if (heads && SUCCEEDED(heads->SetServerHeadId(group, ReadDword(reply, u"dwGroupFaceCust"), &mustFetch)) &&
      mustFetch) {
    const ComPtr<IBaseArray> groups = NewArray();
    if (groups && SUCCEEDED(groups->AddDword(group))) (void)heads->FetchMany(groups.get(), nullptr, nullptr);
  }
}

// ---- searching ----------------------------------------------------------------------------

HRESULT CGroupMgr::FindGroups(IBaseData* condition, ISinkHelper* callback) {
  // Each search has its own condition: a second one must not take the first one's result.
  if (m_searchWaiters.IsBusy()) return E_PENDING;
  if (!condition) return E_FAIL;
  const ComPtr<IBaseData> request = NewData();
  if (!request) return E_FAIL;
  // The search keys are renamed from arrSearchKey to arrKeys, while the class keeps its name. Both
  // are required: a search by keys alone, without dwGroupClass, is refused with E_INVALIDARG.
  if (!BaseData::CopyValue(condition, request.get(), u"arrSearchKey", u"arrKeys") ||
      !BaseData::CopyValue(condition, request.get(), u"dwGroupClass", u"dwGroupClass"))
    return E_INVALIDARG;
  request->SetWord(u"wWantedNum", 0);
  if (!Send(GroupCmd::kGroupCommand, GroupCmd::kSearchGroups, GroupPacket::SearchGroups, request.get(),
            m_adapter.get()))
    return E_FAIL;
  m_searchWaiters.Add(callback);
  return S_OK;
}

// The request is not needed here, since FindGroups allows one search at a time and a single waiter
// list is enough to find the caller.
void CGroupMgr::onSearchReply(IBaseData* reply, IBaseData*) {
  const DWORD retCode = ReadDword(reply, u"dwRetCode", 0);
  const ComPtr<IBaseData> result = NewData();
  const bool found = BaseData::CopyValue(reply, result.get(), u"arrRetW", u"arResults");
  // Success needs both a zero code and a result list. A reply with code 0 but no arrRetW is
  // therefore reported as FailedWithPrompt, with 0 as the code and whatever message the reply has.
  if (retCode != 0 || !found) {
    result->SetDword(kCallbackRetCodeKey, retCode);
    result->SetStr(kFailPromptKey, BaseData::Wide(ReadStr(reply, u"strRetMsg")));
    CallAll(m_searchWaiters.Take(), GroupResult::FailedWithPrompt, result.get());
    Log(2, u"GPLog", u"条件查找群失败？！"_s);
    return;
  }
  CallAll(m_searchWaiters.Take(), GroupResult::Success, result.get());
  Log(3, u"GPLog", u"条件查找群成功！"_s);
}

// ---- recommended and popular groups -------------------------------------------------------

HRESULT CGroupMgr::FetchRecommendedGroups(BYTE type, IGroupRequestCallback* callback) {
  return fetchTypedGroups(false, type, callback);
}

HRESULT CGroupMgr::FetchPopularGroups(BYTE type, IGroupRequestCallback* callback) {
  return fetchTypedGroups(true, type, callback);
}

// Both sorts of list work alike: callers wait by type, and a call for a type already asked for
// joins that request. The sorts keep separate waiters, so recommended type 1 and popular type 1 do
// not mix.
HRESULT CGroupMgr::fetchTypedGroups(bool popular, BYTE type, IGroupRequestCallback* callback) {
  KeyedWaiters<IGroupRequestCallback>& waiters = popular ? m_popularWaiters : m_recommendWaiters;
  if (waiters.IsPending(type)) {
    waiters.Add(type, callback);
    return S_OK;
  }
  const ComPtr<IBaseData> request = NewData();
  if (!request) return E_FAIL;
  bool sent = false;
  if (popular) {
    request->SetByte(u"cPopularityType", type);
    // Only page 1 with 14 entries per page is requested; nothing here goes on to a second page.
    request->SetWord(u"wPopularityPerPage", 14);
    request->SetWord(u"wPopularityNumPage", 1);
    sent = Send(GroupCmd::kPopularGroupsCommand, kPopularSub, GroupPacket::GetPopularGroups, request.get(),
                m_adapter.get());
  } else {
    request->SetByte(u"cRecommendType", type);
    request->SetWord(u"wRecommendNum", 0);
    sent = Send(GroupCmd::kGroupCommand, GroupCmd::kGetRecommendGroups, GroupPacket::GetRecommendGroups, request.get(),
                m_adapter.get());
  }
  if (!sent) return E_FAIL;
  waiters.Add(type, callback);
  return S_OK;
}

// Handles replies for both sorts. The type that leads to the waiters comes from the request,
// because it is the key they were added under.
void CGroupMgr::onTypedGroupsReply(bool popular, IBaseData* reply, IBaseData* request) {
  const ComPtr<IBaseData> result = ServerResult(reply);
  // The defaults of 4 and 0 apply when the request lacks its type byte. dispatchTimeOut uses the
  // same two values, so reply and timeout look for the waiters under the same key; change them
  // together.
  const DWORD type = popular ? ReadByte(request, u"cPopularityType", 4) : ReadByte(request, u"cRecommendType", 0);
  KeyedWaiters<IGroupRequestCallback>& waiters = popular ? m_popularWaiters : m_recommendWaiters;
  LONG code = GroupResult::FailedWithPrompt;
  IBaseData* data = result.get();
  // There are three outcomes: a nonzero code is FailedWithPrompt with the server's result, a zero
  // code with a list is Success, and a zero code without a list is Failed with null data. The log
  // line gets the result object in all of them.
  if (RetCodeOf(reply) == 0) {
    const bool found = BaseData::CopyValue(reply, result.get(), u"arrRetW", u"arrGroupIDs");
    code = found ? GroupResult::Success : GroupResult::Failed;
    if (!found) data = nullptr;
  }
  CallAll(waiters.Take(type), code, type, data);
  LogOutcome(code, popular ? u"拉人气群"_s : u"拉推荐群"_s, result.get());
}

// ---- brief records of a list of groups ----------------------------------------------------

HRESULT CGroupMgr::FetchGroupListInfo(IBaseArray* groups, IBaseArray* records, DWORD key,
                                      IGroupRequestCallback* callback, BOOL useLocal) {
  if (!groups) return E_FAIL;
  // The key, not the list of groups, identifies the request. A call with a pending key gets the
  // first call's answer, and neither its groups nor its records are looked at, so different lists
  // need different keys.
  if (m_listInfoWaiters.IsPending(key)) {
    m_listInfoWaiters.Add(key, callback);
    return S_OK;
  }
  UINT count = 0;
  (void)groups->GetCount(&count);
  // Collects the numbers that must be asked for. A set drops duplicates: if 5, 7 and 5 all need
  // the server, the request holds 5 and 7.
  std::set<DWORD> remote;
  for (UINT i = 0; i < count; ++i) {
    DWORD number = 0;
    if (FAILED(groups->GetDword(i, &number))) continue;
    // With useLocal off the object stays empty, which sends every readable number to the server.
    const ComPtr<IGroup> group = useLocal ? FindGroup(number) : ComPtr<IGroup>();
    ComPtr<IBaseData> info;
    // A group is answered locally only if it is in the list, the caller gave a records array, its
    // information can be read and its member flag is set. If one condition fails, the number goes
    // to the remote set instead.
    if (group && records && SUCCEEDED(group->GetInfo(info.put())) && info &&
        ReadByte(info.get(), u"btGroupMemberFlg") != 0) {
      ComPtr<IBaseArray> members;
      // Stays 0 when the member list cannot be had; the record is still added, with a member count
      // of 0.
      UINT memberCount = 0;
      if (SUCCEEDED(group->GetMemberList(members.put())) && members) (void)members->GetCount(&memberCount);
      info->SetDword(u"dwGroupId", number);
      info->SetWord(u"wGroupMemberNum", WORD(memberCount));
      (void)records->AddData(info.get());
      continue;
    }
    remote.insert(number);
  }
  // Nothing is left to ask, either because the records were all filled locally or because the list
  // held no readable number. The callback is not called in this case, so the caller has to act on
  // S_FALSE itself.
  if (remote.empty()) return S_FALSE;
  ComPtr<IBaseData> request;
  const ComPtr<IBaseArray> numbers = NewArray();
  if (!numbers || !CsCmd::MakeCmdData(GroupCmd::kGroupCommand, GroupCmd::kGetGroupListInfo, request.put()) || !request)
    return E_FAIL;
  for (DWORD number : remote) (void)numbers->AddDword(number);
  request->SetArray(u"arrayGroupMemList", numbers.get());
  // The key travels in the request so that the reply and timeout handlers can find the waiters
  // again.
  request->SetDword(u"dwKey", key);
  if (!Send(GroupCmd::kGroupCommand, GroupCmd::kGetGroupListInfo, GroupPacket::GetGroupListInfo, request.get(),
            m_adapter.get()))
    return E_FAIL;
  // After a mixed call the caller has two sources: the local records are in its array already, and
  // the callback brings only the remaining groups.
  m_listInfoWaiters.Add(key, callback);
  return S_OK;
}

// Rebuilds the server's elements as records under arResults and gives them to the waiters of the
// request's key.
void CGroupMgr::onListInfoReply(IBaseData* reply, IBaseData* request) {
  const ComPtr<IBaseData> result = ServerResult(reply);
  const DWORD key = ReadDword(request, u"dwKey");
  ComPtr<IBaseArray> found;
  (void)result->CreateArray(u"arResults", found.put());
  const ComPtr<IBaseArray> elements = ReadArray(reply, u"arrRetW");
  LONG code = GroupResult::FailedWithPrompt;
  if (RetCodeOf(reply) == 0 && elements && found) {
    // Each pair is (key in the record, key in the reply). Only one differs: the reply's
    // dwGroupFlag is stored as dwLevelFlag. A key missing from an element is left out of the
    // record.
    static const std::pair<const char16_t*, const char16_t*> kKeys[] = {
        {u"dwGroupId", u"dwGroupId"},         {u"wGroupMemberNum", u"wGroupMemberNum"},
        {u"dwGroupClass", u"dwGroupClass"},   {u"dwGroupOwnerUin", u"dwGroupOwnerUin"},
        {u"strGroupName", u"strGroupName"},   {u"dwGroupFace", u"dwGroupFace"},
        {u"dwGroupOption", u"dwGroupOption"}, {u"strGroupJianjie", u"strGroupJianjie"},
        {u"dwLevelFlag", u"dwGroupFlag"},     {u"dwGroupFaceCust", u"dwGroupFaceCust"},
    };
    UINT count = 0;
    (void)elements->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> element;
      ComPtr<IBaseData> record;
      // An element that cannot be read is skipped without failing the whole reply, so Success may
      // come with fewer records than the server sent.
      if (FAILED(elements->GetData(i, element.put())) || !element || FAILED(found->CreateData(record.put())) || !record)
        continue;
      for (const auto& [target, source] : kKeys) (void)BaseData::CopyValue(element.get(), record.get(), source, target);
      // Fired once for each record while the loop runs, thus before the waiters get the complete
      // list.
      GroupEvent::Fire(GroupEvent::kBriefRecord, ReadDword(record.get(), u"dwGroupId"));
    }
    code = GroupResult::Success;
  }
  CallAll(m_listInfoWaiters.Take(key), code, key, result.get());
  LogOutcome(code, u"取群资料"_s, result.get());
}

// ---- dispatch -----------------------------------------------------------------------------

HRESULT CGroupMgr::OnReply(IBaseData* reply, IBaseData* request) {
  // The command numbers come from the request, not the reply, and their key names include the
  // colon. The null checks here also cover the handlers below.
  if (!reply || !request || !HasKey(request, u"wSubCmdNo:") || !HasKey(request, u"wCsCmdNo:")) return E_UNEXPECTED;
  const WORD command = ReadWord(request, u"wCsCmdNo:");
  const WORD sub = ReadWord(request, u"wSubCmdNo:");
  // Popular groups have a command of their own, so their sub-command is compared apart from the
  // switch, whose cases belong to the other command. Unknown sub-commands are ignored and still
  // return S_OK.
  if (command == GroupCmd::kPopularGroupsCommand) {
    if (sub == kPopularSub) onTypedGroupsReply(true, reply, request);
    return S_OK;
  }
  switch (sub) {
    case GroupCmd::kAnswerJoinRequest:
      onAnswerJoinReply(reply, request);
      break;
    case GroupCmd::kApplyJoinGroup:
      onJoinReply(reply, request);
      break;
    case GroupCmd::kGetGroupSummary:
      onSummaryReply(reply, request);
      break;
    case GroupCmd::kGetRecommendGroups:
      onTypedGroupsReply(false, reply, request);
      break;
    case GroupCmd::kGetGroupListInfo:
      onListInfoReply(reply, request);
      break;
    case GroupCmd::kSearchGroups:
      onSearchReply(reply, request);
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT CGroupMgr::OnTimeOut(IBaseData* request) {
  if (!request || !HasKey(request, u"wSubCmdNo:") || !HasKey(request, u"wCsCmdNo:")) return E_UNEXPECTED;
  dispatchTimeOut(ReadWord(request, u"wCsCmdNo:"), ReadWord(request, u"wSubCmdNo:"), request);
  return S_OK;
}

// The counterpart of OnReply for requests without an answer. Each case must read the same key from
// the request as its reply handler, or waiters would stay pending and later calls would join a
// request that is over. Waiters get TimeOut and null data.
void CGroupMgr::dispatchTimeOut(WORD command, WORD sub, IBaseData* request) {
  constexpr LONG kTimeOut = GroupResult::TimeOut;
  if (command == GroupCmd::kPopularGroupsCommand) {
    if (sub != kPopularSub) return;
    const DWORD type = ReadByte(request, u"cPopularityType", 4);
    CallAll(m_popularWaiters.Take(type), kTimeOut, type, nullptr);
    Log(2, u"GPLog", u"拉人气群超时。"_s);
    return;
  }
  switch (sub) {
    case GroupCmd::kAnswerJoinRequest: {
      const BYTE operation = ReadByte(request, u"cGroupMemOpTyp");
      if (operation == kAccept) CallAll(m_acceptWaiters.Take(), kTimeOut, nullptr);
      if (operation == kReject) CallAll(m_rejectWaiters.Take(), kTimeOut, nullptr);
      break;
    }
    case GroupCmd::kApplyJoinGroup: {
      const DWORD group = ReadDword(request, u"dwBaseGroupId");
      CallAll(m_joinWaiters.Take(group), kTimeOut, group, nullptr);
      break;
    }
    case GroupCmd::kGetGroupSummary: {
      const DWORD group = ReadDword(request, u"dwGroupId");
      if (const auto it = m_summaryWaiters.find(group); it != m_summaryWaiters.end()) {
        const std::unique_ptr<WaiterList<ISinkHelper>> waiters = std::move(it->second);
        // Erased before the callbacks run, as in onSummaryReply, so that a callback can ask for
        // this group again at once.
        m_summaryWaiters.erase(it);
        CallAll(waiters->Take(), kTimeOut, nullptr);
      }
      break;
    }
    case GroupCmd::kGetRecommendGroups: {
      const DWORD type = ReadByte(request, u"cRecommendType", 0);
      CallAll(m_recommendWaiters.Take(type), kTimeOut, type, nullptr);
      Log(2, u"GPLog", u"拉推荐群超时。"_s);
      break;
    }
    case GroupCmd::kGetGroupListInfo: {
      const DWORD key = ReadDword(request, u"dwKey");
      CallAll(m_listInfoWaiters.Take(key), kTimeOut, key, nullptr);
      Log(2, u"GPLog", u"取群资料超时。"_s);
      break;
    }
    case GroupCmd::kSearchGroups:
      CallAll(m_searchWaiters.Take(), kTimeOut, nullptr);
      break;
    default:
      break;
  }
}

}  // namespace grouplist
