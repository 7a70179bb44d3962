/*
 * Holds the table of the user's groups and runs the requests that fill it or concern groups
 * outside it. List updates create and drop group objects, then queue outdated ones for a batch
 * that fetches a limited number at a time; single fetches build an object aside and enter it in
 * the table on success. Other requests share one path: check for a pending one, send, register the
 * caller, and tell the waiters when OnReply or OnTimeOut arrives. OnStart must open the stores
 * first, and OnStop releases them after cancelling what is pending.
 */
#include "list/group_mgr.h"

#include <algorithm>
#include <set>

#include "group/group_data.h"
#include "group/group_store.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_heads.h"
#include "interfaces/group_managers.h"
#include "interfaces/group_mgr.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/groups/group_events.h"
#include "kernel/groups/group_packets.h"
#include "list/group_managers_of.h"
#include "list/group_sys_msg.h"
#include "port/answer_as.h"
#include "port/messages.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/field_coder.h"

using namespace Qt::StringLiterals;
using namespace groups;

namespace grouplist {

namespace {

ComPtr<IBaseData> InfoCopy(IGroup* group) {
  ComPtr<IBaseData> info;
  if (!group || FAILED(group->GetInfo(info.Put()))) return {};
  return info;
}

}  // namespace

// Stopping goes through IIMObject, which the group is asked for at run time. Null and objects
// without that interface are accepted and left alone.
void StopGroup(IGroup* group) {
  ComPtr<IIMObject> object;
  if (group && SUCCEEDED(group->QueryInterface(object.Put())) && object) (void)object->OnStop();
}

// The call-back given to the information fetches: a single fetch's or a batch's.
class CGroupMgr::FetchSink final : public ComObject<FetchSink, SingleThreadCount, IGroupRequestCallback> {
 public:
  // One class serves both kinds of fetch: the flag decides whether a result goes to the batch
  // counter or to the table of single fetches. The owner pointer is not counted, so the manager
  // detaches both sinks before it goes.
  FetchSink(CGroupMgr* owner, bool batch) : m_owner(owner), m_batch(batch) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, DWORD group, IBaseData* data) override {
    if (!m_owner) return S_OK;
    if (m_batch) {
      m_owner->OnBatchFetchDone(code, group);
      return S_OK;
    }
    return m_owner->OnSingleFetchDone(code, group, data);
  }

 private:
  CGroupMgr* m_owner;
  bool m_batch;
  ~FetchSink() = default;
};

CGroupMgr::CGroupMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CGroupMgr>::Make(this, &CGroupMgr::OnReply, &CGroupMgr::OnTimeOut)),
      m_singleFetchSink(FetchSink::Make(this, false)),
      m_batchSink(FetchSink::Make(this, true)),
      m_sysMsgs(std::make_unique<CGroupSysMsgHandler>(*this, m_services)) {}

// The adapters are cut off before anything else, so that no late answer enters a half-destroyed
// manager. Waiters are told next, while the members they rest on still exist, and the listed
// groups are stopped last.
CGroupMgr::~CGroupMgr() {
  m_adapter->Detach();
  m_singleFetchSink->Detach();
  m_batchSink->Detach();
  CancelWaiters();
  for (auto& [number, group] : m_groups) StopGroup(group.get());
}

// IGroupMgr is answered by hand, because the list of interfaces given to the base names
// IGroupMgrInternal instead. Without this line the lookup would rest on the base alone.
HRESULT CGroupMgr::QueryInterface(REFIID riid, void** object) {
  using Base = ComObject<CGroupMgr, SingleThreadCount, IGroupMgrInternal, DispatchStub<IIMObject>, IProvideClassInfo>;
  if (riid == uuidof<IGroupMgr>()) return AnswerAs(static_cast<IGroupMgr*>(this), object);
  return Base::QueryInterface(riid, object);
}

HRESULT CGroupMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// ---- start and stop -----------------------------------------------------------------------

HRESULT CGroupMgr::OnStart() {
  // The table is rebuilt from the stored basic records, so groups are available before the server
  // has sent a list.
  m_basicStore = OpenAspect(m_services, u"Group"_s, u"Basic"_s);
  if (!m_basicStore) return E_FAIL;
  ComPtr<IBaseArray> ids;
  std::vector<DWORD> numbers;
  if (SUCCEEDED(m_basicStore->GetIdList(ids.Put()))) numbers = BaseData::DwordsOf(ids.get());
  for (DWORD number : numbers) {
    if (number == 0) continue;
    // The index operator creates an empty slot for a new number. If no object can be made the slot
    // is erased again, since other methods use the table's pointers without a null test.
    ComPtr<IGroup>& group = m_groups[number];
    if (!group) group = GroupObject::Create(number);
    if (!group) {
      m_groups.erase(number);
      continue;
    }
    ComPtr<IBaseData> record;
    const auto info = InfoOf(group.get());
    // A group without a readable record still stays in the table, just without stored information.
    if (info && m_basicStore->GetData(number, record.Put()) == S_OK && record) (void)info->SetInfo(record.get());
    if (const auto members = MembersOf(group.get())) (void)members->CheckSelfIdentity();
  }
  m_channelStore = OpenAspect(m_services, u"Group"_s, u"Channel"_s);
  return m_channelStore ? S_OK : E_FAIL;
}

HRESULT CGroupMgr::OnStop() {
  // Requests are withdrawn before the tables are cleared, so that their replies do not arrive
  // during the shutdown.
  if (const auto sender = FindService<ICSSender>(m_services)) (void)sender->CancelBySink(m_adapter.get());
  for (auto& [number, group] : m_groups) StopGroup(group.get());
  // The table is emptied before the waiters are called: a call-back that looks up a group during
  // the cancellation finds none.
  m_groups.clear();
  // The dropped requests never answer: their callers hear "cancelled" now.
  CancelWaiters();
  m_basicStore.reset();
  m_channelStore.reset();
  return S_OK;
}

// Ends each kind of wait with "cancelled". Lists are taken out of their members before the calls,
// so the loops stay valid when a call-back registers a new request.
void CGroupMgr::CancelWaiters() {
  const auto cancelList = [](WaiterList<ISinkHelper>& list) {
    for (const ComPtr<ISinkHelper>& sink : list.Take()) (void)sink->OnResult(GroupResult::Cancelled, nullptr);
  };
  const auto cancelKeyed = [](KeyedWaiters<IGroupRequestCallback>& map) {
    for (auto& [key, callbacks] : map.TakeAll())
      for (const ComPtr<IGroupRequestCallback>& callback : callbacks)
        (void)callback->OnResult(GroupResult::Cancelled, key, nullptr);
  };
  cancelList(m_acceptWaiters);
  cancelList(m_rejectWaiters);
  cancelList(m_searchWaiters);
  cancelKeyed(m_joinWaiters);
  cancelKeyed(m_recommendWaiters);
  cancelKeyed(m_popularWaiters);
  cancelKeyed(m_listInfoWaiters);
  for (auto& [number, waiters] : std::exchange(m_summaryWaiters, {})) cancelList(*waiters);
  // The groups of single fetches are not yet in m_groups, so the loops that stop listed groups
  // miss them; they are stopped here.
  for (auto& [number, fetch] : std::exchange(m_singleFetches, {})) {
    StopGroup(fetch->group.get());
    for (const ComPtr<IGroupRequestCallback>& callback : fetch->waiters.Take())
      (void)callback->OnResult(GroupResult::Cancelled, number, nullptr);
  }
  // The batch waiters must be taken before ResetBatch, which throws away the ones it finds without
  // calling them.
  const std::vector<ComPtr<ISinkHelper>> batchWaiters = m_batch.waiters.Take();
  ResetBatch();
  for (const ComPtr<ISinkHelper>& waiter : batchWaiters) (void)waiter->OnResult(GroupResult::Cancelled, nullptr);
}

// Returns the batch to idle and drops its waiters silently, so callers that owe them an answer
// take them out first. m_fetchQueue is left alone: it belongs to the next run.
void CGroupMgr::ResetBatch() {
  m_batch.running = false;
  m_batch.queue.clear();
  m_batch.outstanding = 0;
  m_batch.code = GroupResult::Success;
  (void)m_batch.waiters.Take();
}

// ---- the table ----------------------------------------------------------------------------

ComPtr<IGroup> CGroupMgr::FindGroup(DWORD group) const {
  // Uses find, not the index operator, which would leave a null entry in the table for an unknown
  // number.
  const auto it = m_groups.find(group);
  return it == m_groups.end() ? ComPtr<IGroup>() : it->second;
}

HRESULT CGroupMgr::GetGroup(DWORD group, IGroup** object) {
  // Group number 0 gives E_POINTER just like a null out parameter, while an unknown number gives
  // E_INVALIDARG.
  if (!object || group == 0) return E_POINTER;
  *object = nullptr;
  const ComPtr<IGroup> found = FindGroup(group);
  if (!found) return E_INVALIDARG;
  // The query adds the reference that the caller must release.
  return found->QueryInterface(object);
}

HRESULT CGroupMgr::GetGroupList(IBaseArray** groups) {
  if (!groups) return E_POINTER;
  *groups = nullptr;
  ComPtr<IBaseArray> list = NewArray();
  if (!list) return E_FAIL;
  for (const auto& [number, group] : m_groups) (void)list->AddDword(number);
  *groups = list.Detach();
  return S_OK;
}

// A group whose single fetch is still running is not in the table, so a first-time fetch counts as
// "not found" until it succeeds.
HRESULT CGroupMgr::IsGroupInList(DWORD group) { return FindGroup(group) ? S_OK : E_NOTFOUND; }

HRESULT CGroupMgr::SetPriorRecvMsgTypeForAll(BYTE type) {
  // Accepts 3 to 9 inclusive; 2 or 10 is refused before any group has been changed.
  if (type < 3 || type > 9) return E_INVALIDARG;
  for (const auto& [number, group] : m_groups) {
    if (const auto info = InfoOf(group.get())) {
      (void)info->SetPriorRecvMsgType(type);
      (void)info->SaveToGroupList();
    }
  }
  return S_OK;
}

// The store is handed out with an added reference, which the caller must release. It is null
// before OnStart and after OnStop, and the answer is then E_FAIL.
HRESULT CGroupMgr::GetBasicInfoStore(IIMInfoAspect** store) {
  if (!store) return E_POINTER;
  *store = m_basicStore.get();
  if (!*store) return E_FAIL;
  (*store)->AddRef();
  return S_OK;
}

// Rewrites the whole store from the table, so a group that has left it disappears from the store
// without a separate removal. A group whose information cannot be read is left out as well.
void CGroupMgr::WriteBasicStore() {
  if (!m_basicStore) return;
  (void)m_basicStore->RemoveAll();
  for (const auto& [number, group] : m_groups)
    if (const ComPtr<IBaseData> info = InfoCopy(group.get())) (void)m_basicStore->SetData(number, info.get());
  (void)m_basicStore->SetModified();
}

// Brings the table in line with a full list from the server. With groups 1, 2 and 3 in the table
// and 2, 3 and 4 received, 4 gets an object, 1 is dropped, and 2 and 3 keep theirs; the listed
// values are then applied and outdated groups are queued.
HRESULT CGroupMgr::UpdateGroupList(IBaseArray* entries) {
  if (!entries) return E_INVALIDARG;
  UINT count = 0;
  (void)entries->GetCount(&count);
  std::set<DWORD> numbers;
  std::vector<ComPtr<IBaseData>> elements;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    if (FAILED(entries->GetData(i, entry.Put())) || !entry) continue;
    // Number 0 is not entered in the set, so it creates no group; its element finds no group later
    // and is skipped.
    if (const DWORD number = ReadDword(entry.get(), u"dwGroupUin")) numbers.insert(number);
    elements.push_back(entry);
  }
  // One merge of two ascending sequences: new numbers get an object, missing keys leave.
  std::vector<DWORD> gone;
  // The numbers to drop are collected first, because DropGroup erases from m_groups and would
  // invalidate the iterator of this loop.
  for (const auto& [number, group] : m_groups)
    if (!numbers.count(number)) gone.push_back(number);
  for (DWORD number : numbers) {
    if (m_groups.count(number)) continue;
    if (ComPtr<IGroup> group = GroupObject::Create(number)) m_groups[number] = group;
  }
  // Passes false for saving, so that the store is written once after the loop instead of once per
  // dropped group. Channels do not keep a group here: the server's list decides.
  for (DWORD number : gone) (void)DropGroup(number, false, false);
  WriteBasicStore();

  // Pairs are target first, source second. Some keys change their name on the way: dwGroupUin of
  // the entry becomes dwGroupId, and dwGroupHead becomes dwGroupFace.
  static const std::pair<const char16_t*, const char16_t*> kListKeys[] = {
      {u"arrChnlAndPrio", u"arrChnlAndPrio"},     {u"dwGroupId", u"dwGroupUin"},
      {u"strGroupName", u"strGroupName"},         {u"@cIsOwner", u"cIsOwner"},
      {u"@dwGroupInfoSeq", u"dwGroupInfoSeq"},    {u"dwGroupFace", u"dwGroupHead"},
      {u"dwGroupFaceCust", u"dwGroupFaceCust"},   {u"dwPermissionFlg", u"dwPermissionFlg"},
      {u"btGroupMemberFlg", u"btGroupMemberFlg"},
  };
  for (const ComPtr<IBaseData>& entry : elements) {
    const ComPtr<IGroup> group = FindGroup(ReadDword(entry.get(), u"dwGroupUin"));
    const ComPtr<IBaseData> record = NewData();
    if (!group || !record) continue;
    for (const auto& [target, source] : kListKeys) (void)BaseData::CopyValue(entry.get(), record.get(), source, target);
    (void)group->UpdateFromListEntry(record.get());
  }
  for (const auto& [number, group] : m_groups) {
    BOOL needed = FALSE;
    // A number may still be queued from an earlier list that arrived during a running batch; the
    // search keeps it from being queued twice.
    if (SUCCEEDED(group->NeedUpdate(&needed)) && needed &&
        std::find(m_fetchQueue.begin(), m_fetchQueue.end(), number) == m_fetchQueue.end())
      m_fetchQueue.push_back(number);
  }
  (void)UpdateAllGroupInfo(nullptr);
  return S_OK;
}

// Says whether a removed group should stay in the table for its channels: at least one stored
// channel must have type 0 and none may have type 1. Types 0 and 5 give true, 0 and 1 give false,
// and a group without known channels gives false.
bool CGroupMgr::RetainedForChannels(IGroup* group) const {
  if (!m_channelStore || !group) return false;
  ComPtr<IBaseArray> channels;
  if (FAILED(InfoCopy(group)->GetArray(u"arrChnlAndPrio", channels.Put())) || !channels) return false;
  UINT count = 0;
  (void)channels->GetCount(&count);
  bool typeZero = false;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    ComPtr<IBaseData> channel;
    if (FAILED(channels->GetData(i, element.Put())) || !element) continue;
    const DWORD uin = ReadDword(element.get(), u"dwChannelUin");
    if (uin == 0 || m_channelStore->GetData(uin, channel.Put()) != S_OK || !channel) continue;
    // The default 255 makes a channel without a type count neither for nor against keeping the
    // group.
    const BYTE type = ReadByte(channel.get(), u"cChnlType", 255);
    if (type == 1) return false;
    typeZero = typeZero || type == 0;
  }
  return typeZero;
}

// Takes a group off the list and clears its member records. An unknown number is a success, so
// dropping twice does no harm and RemoveGroup can go on to cancel a fetch for a group that is not
// listed.
HRESULT CGroupMgr::DropGroup(DWORD number, bool keepForChannels, bool save) {
  const ComPtr<IGroup> group = FindGroup(number);
  if (!group) return S_OK;
  // The event goes out while the group is still in the table, so a listener can look it up one
  // last time.
  GroupEvent::Fire(GroupEvent::kLeftList, number);
  if (!keepForChannels || !RetainedForChannels(group.get())) {
    // The local pointer keeps the object alive after the table's reference has gone.
    StopGroup(group.get());
    m_groups.erase(number);
  }
  const ComPtr<IIMInfoAspect> members = OpenAspect(m_services, u"User"_s, u"Group"_s + QString::number(number));
  // At this point the event has been fired and the table already changed, so E_FAIL does not mean
  // that the group is still listed.
  if (!members) return E_FAIL;
  (void)members->RemoveAll();
  (void)members->SetModified();
  if (save) WriteBasicStore();
  m_failedFetchTicks.erase(number);
  return S_OK;
}

HRESULT CGroupMgr::RemoveGroup(DWORD group, BOOL save) {
  if (group == 0) return E_INVALIDARG;
  // Asks to keep a group that its channels need, unlike a list update. Such a group stays in the
  // table, but its member records are still cleared.
  const HRESULT hr = DropGroup(group, true, save != FALSE);
  if (SUCCEEDED(hr)) {
    if (const auto fetch = m_singleFetches.find(group); fetch != m_singleFetches.end()) {
      // The fetch is given up: its callers hear so, and its object never enters the table.
      const std::unique_ptr<SingleFetch> taken = std::move(fetch->second);
      // The entry leaves the map before the call-backs run, so one of them can start a new fetch
      // for the same group without joining the one being given up.
      m_singleFetches.erase(fetch);
      StopGroup(taken->group.get());
      for (const ComPtr<IGroupRequestCallback>& callback : taken->waiters.Take())
        (void)callback->OnResult(GroupResult::Cancelled, group, nullptr);
    }
  }
  return hr;
}

// ---- channels -----------------------------------------------------------------------------

HRESULT CGroupMgr::SaveChannelList(IBaseData* reply) {
  const ComPtr<IBaseArray> channels = ReadArray(reply, u"wChnlNum");
  // A reply without the array leaves the stored channels as they are; an array with no elements
  // clears them.
  if (!channels || !m_channelStore) return S_OK;
  (void)m_channelStore->RemoveAll();
  UINT count = 0;
  (void)channels->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> channel;
    // Records are stored under the channel's own number, which is how RetainedForChannels finds
    // them.
    if (SUCCEEDED(channels->GetData(i, channel.Put())) && channel)
      (void)m_channelStore->SetData(ReadDword(channel.get(), u"dwChnlUin"), CopyOf(channel.get()).get());
  }
  (void)m_channelStore->SetModified();
  return S_OK;
}

// Ids whose record cannot be read are skipped, so the result can be shorter than the id list.
HRESULT CGroupMgr::GetChannelList(IBaseArray** channels) {
  if (!channels) return E_POINTER;
  *channels = nullptr;
  ComPtr<IBaseArray> ids;
  if (!m_channelStore || FAILED(m_channelStore->GetIdList(ids.Put())) || !ids) return E_FAIL;
  ComPtr<IBaseArray> list = NewArray();
  if (!list) return E_FAIL;
  UINT count = 0;
  (void)ids->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    DWORD id = 0;
    ComPtr<IBaseData> record;
    if (SUCCEEDED(ids->GetDword(i, &id)) && m_channelStore->GetData(id, record.Put()) == S_OK && record)
      (void)list->AddData(record.get());
  }
  *channels = list.Detach();
  return S_OK;
}

// ---- single fetches -----------------------------------------------------------------------

HRESULT CGroupMgr::FetchGroupInfo(DWORD number, DWORD* status, IGroupRequestCallback* callback) {
  // The optional status refines the return value. A refused fetch returns S_OK with kRefused, a
  // listed member returns E_FAIL with kInList, and in neither case is the call-back called or
  // kept.
  if (number == 0) return E_INVALIDARG;
  const ComPtr<IGroup> listed = FindGroup(number);
  if (!listed) {
    const auto failed = m_failedFetchTicks.find(number);
    // The unsigned difference survives the wrap of the tick counter: a failure at 0xFFFFFF00
    // checked at 0x100 gives 0x200, that is 512 ms.
    if (failed != m_failedFetchTicks.end() && GetTickCount() - failed->second < kFailedFetchPause) {
      Log(2, u"DORASSERT", u"5分钟限制导致不能更新群：%1！"_s.arg(number));
      if (status) *status = GroupFetchStatus::kRefused;
      return S_OK;
    }
  } else if (ReadByte(InfoCopy(listed.get()).get(), u"btGroupMemberFlg") == 1) {
    if (status) *status = GroupFetchStatus::kInList;
    return E_FAIL;
  }
  if (const auto running = m_singleFetches.find(number); running != m_singleFetches.end()) {
    // Joins the running fetch, so one request serves all callers for the same group.
    running->second->waiters.Add(callback);
  } else {
    auto fetch = std::make_unique<SingleFetch>();
    fetch->group = GroupObject::Create(number);
    const auto info = InfoOf(fetch->group.get());
    if (!info) return E_FAIL;
    // Registered before the fetch starts, because FetchInfo may answer before it returns, and the
    // answer must find the entry with its waiter.
    fetch->waiters.Add(callback);
    SingleFetch& held = *fetch;
    m_singleFetches[number] = std::move(fetch);
    // A result delivered inside FetchInfo has already removed the entry, and a call-back may even
    // have put another fetch in its place. The address comparison makes sure that just this fetch
    // is cleaned up; held is not read before the check has passed.
    if (FAILED(info->FetchInfo(m_singleFetchSink.get())) && m_singleFetches.count(number) &&
        m_singleFetches[number].get() == &held) {
      // Nothing went out: nobody will answer this fetch.
      StopGroup(held.group.get());
      m_singleFetches.erase(number);
      // The call-back is dropped without a call here, so the return value is the caller's sole
      // notice.
      return E_FAIL;
    }
  }
  if (status) *status = GroupFetchStatus::kFetching;
  return S_OK;
}

// Finishes a single fetch. A number without an entry means that the fetch was given up earlier,
// for instance by RemoveGroup, and its result is ignored.
HRESULT CGroupMgr::OnSingleFetchDone(LONG code, DWORD number, IBaseData* data) {
  const auto it = m_singleFetches.find(number);
  if (it == m_singleFetches.end()) return E_FAIL;
  const std::unique_ptr<SingleFetch> fetch = std::move(it->second);
  m_singleFetches.erase(it);
  // Waiters hear the result before the table changes: a call-back that looks the group up still
  // finds the old object or none. Code that needs the new one can wait for the kEnteredList event.
  for (const ComPtr<IGroupRequestCallback>& callback : fetch->waiters.Take())
    (void)callback->OnResult(code, number, data);
  if (code == GroupResult::Success) {
    // The group may have been listed without being a member; its old object is stopped before the
    // new one replaces it.
    if (const ComPtr<IGroup> old = FindGroup(number); old && old.get() != fetch->group.get()) StopGroup(old.get());
    m_groups[number] = fetch->group;
    if (const auto info = InfoOf(fetch->group.get())) {
      (void)info->SetMemberFlag(1);
      (void)info->SaveToGroupList();
    }
    GroupEvent::Fire(GroupEvent::kEnteredList, number);
  } else {
    // A time-out is not recorded, so the group can be asked for again at once. Other failures
    // start the pause that FetchGroupInfo checks.
    if (code != GroupResult::TimeOut) {
      Log(2, u"GroupLog", u"拉取群资料出错！！！"_s);
      m_failedFetchTicks[number] = GetTickCount();
    }
    StopGroup(fetch->group.get());
  }
  return S_OK;
}

// ---- batch of information fetches ----------------------------------------------------------

HRESULT CGroupMgr::UpdateAllGroupInfo(ISinkHelper* callback) {
  // A caller that comes during a run joins it and gets S_FALSE. Groups queued meanwhile are not
  // part of that run; FinishBatch starts them afterwards.
  if (m_batch.running) {
    m_batch.waiters.Add(callback);
    return S_FALSE;
  }
  if (m_fetchQueue.empty()) {
    // Every group is current: nothing to fetch, and the caller hears so at once.
    if (callback) (void)callback->OnResult(GroupResult::Success, nullptr);
    return S_OK;
  }
  m_batch.running = true;
  m_batch.code = GroupResult::Success;
  m_batch.queue = std::exchange(m_fetchQueue, {});
  std::reverse(m_batch.queue.begin(), m_batch.queue.end());  // taken from the back, in queue order
  // Added before the first fetch starts, since answers may arrive inside StartBatchFetches and
  // could finish the batch there.
  m_batch.waiters.Add(callback);
  StartBatchFetches();
  // The second test matters: a batch whose fetches were all answered at once also has nothing
  // outstanding, but it is no longer running and its waiters have been told. A batch that could
  // not start reports this by E_FAIL, without calling the call-back.
  if (m_batch.outstanding == 0 && m_batch.running) {
    // Nothing could start.
    ResetBatch();
    return E_FAIL;
  }
  return S_OK;
}

// Fills the free places up to kMaxBatchFetches. The conditions are tested anew in each round,
// because a fetch that answers at once changes the counter and the queue, or ends the batch.
void CGroupMgr::StartBatchFetches() {
  while (m_batch.running && m_batch.outstanding < kMaxBatchFetches && !m_batch.queue.empty()) {
    const DWORD number = m_batch.queue.back();
    m_batch.queue.pop_back();
    const ComPtr<IGroup> group = FindGroup(number);
    const auto info = InfoOf(group.get());
    if (!info) continue;  // left the list meanwhile
    (void)group->FetchRoomList(nullptr);
    // Counted before the call, so that an answer arriving inside FetchInfo finds its own place to
    // give back. A fetch that fails to start brings no answer, and its place is freed here.
    ++m_batch.outstanding;
    if (FAILED(info->FetchInfo(m_batchSink.get()))) --m_batch.outstanding;
  }
}

void CGroupMgr::OnBatchFetchDone(LONG code, DWORD) {
  // Answers that arrive after the batch was cancelled or finished must not push the unsigned or
  // signed bookkeeping below zero, so they are ignored.
  if (!m_batch.running || m_batch.outstanding == 0) return;
  --m_batch.outstanding;
  // The first failure stays the batch's result: success, time-out, failure reports a time-out.
  // Later fetches still run.
  if (code != GroupResult::Success && m_batch.code == GroupResult::Success) m_batch.code = code;
  // The free place is refilled before the end is tested; otherwise the batch could stop with
  // groups still in its queue.
  StartBatchFetches();
  if (m_batch.outstanding == 0 && m_batch.queue.empty()) FinishBatch();
}

// The store is written first, so waiters that read it see the fetched information. Code and
// waiters are copied out because ResetBatch clears both, and the reset comes before the calls so
// that a waiter can start a new batch.
void CGroupMgr::FinishBatch() {
  WriteBasicStore();
  const LONG code = m_batch.code;
  const std::vector<ComPtr<ISinkHelper>> waiters = m_batch.waiters.Take();
  ResetBatch();
  for (const ComPtr<ISinkHelper>& waiter : waiters) (void)waiter->OnResult(code, nullptr);
  // Groups queued by list updates during the run are fetched now.
  if (!m_fetchQueue.empty() && !m_batch.running) (void)UpdateAllGroupInfo(nullptr);
}

// ---- notices ------------------------------------------------------------------------------

HRESULT CGroupMgr::HandleGroupSysMsg(WORD command, IBaseData* notice) { return m_sysMsgs->Dispatch(command, notice); }

// The group list manager's requests that concern no single group object: answering join
// requests, applying to join, group summaries, searches, recommended and popular groups and
// the brief records of a list of groups.
namespace {

// The operation travels in the request as cGroupMemOpTyp and is read back from it on reply or
// time-out, to choose between the two waiter lists.
constexpr BYTE kAccept = 3;
constexpr BYTE kReject = 4;
constexpr DWORD kAlreadyMember = 0x10008;  // RET_HAS_EXIST
constexpr DWORD kNotFound = 0x10007;       // RET_FIND_ERROR
constexpr WORD kPopularSub = 5;

// False means that nothing went out. Callers register their call-back after a true result, so a
// failed send leaves no list waiting for an answer that will not come.
bool Send(const ServiceSource& services, WORD command, WORD subCommand, GroupPacket kind, IBaseData* request,
          ICSReplySink* sink) {
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(kind, packet.Put())) || !packet) return false;
  return GroupCmd::SendCommand(services, command, subCommand, request, packet.get(), sink, 0, 0);
}

// The vector is passed by value: it holds its own references, so the waiters stay alive during the
// loop whatever a call-back does to the manager's lists.
void CallAll(std::vector<ComPtr<ISinkHelper>> waiters, LONG code, IBaseData* data) {
  for (const ComPtr<ISinkHelper>& waiter : waiters) (void)waiter->OnResult(code, data);
}

void CallAll(std::vector<ComPtr<IGroupRequestCallback>> waiters, LONG code, DWORD key, IBaseData* data) {
  for (const ComPtr<IGroupRequestCallback>& waiter : waiters) (void)waiter->OnResult(code, key, data);
}

// A result object with the reply's code and message as callback attributes.
ComPtr<IBaseData> ServerResult(IBaseData* reply) {
  ComPtr<IBaseData> result;
  // Falls back to an empty object, so the reply handlers still have somewhere to put their
  // results.
  if (FAILED(CsCmd::SetCallbackResult(reply, nullptr, nullptr, result.Put())) || !result) result = NewData();
  return result;
}

void LogOutcome(LONG code, const QString& action, IBaseData* data) {
  CSReply::LogCallbackResult(code, u"GPLog", action, data);
}

}  // namespace

// ---- answering join requests --------------------------------------------------------------

HRESULT CGroupMgr::AcceptJoinRequest(DWORD group, IBaseData* request, ISinkHelper* callback) {
  return AnswerJoin(kAccept, group, request, callback);
}

HRESULT CGroupMgr::RejectJoinRequest(DWORD group, IBaseData* request, ISinkHelper* callback) {
  return AnswerJoin(kReject, group, request, callback);
}

HRESULT CGroupMgr::AnswerJoin(BYTE operation, DWORD group, IBaseData* data, ISinkHelper* callback) {
  // Accepting and rejecting have separate lists, so one of each can be in flight at the same time.
  WaiterList<ISinkHelper>& waiters = operation == kAccept ? m_acceptWaiters : m_rejectWaiters;
  // Each answer names its own requester: a second one must not take the first one's result.
  if (waiters.IsBusy()) return E_PENDING;
  if (!data) return E_FAIL;
  const ComPtr<IBaseData> request = NewData();
  if (!request) return E_FAIL;
  request->SetDword(u"dwGroupId", group);
  // The requester and the message are both required: if either cannot be copied, nothing is sent.
  // dwUin becomes dwRequestUin, and strMsg becomes strGroupMemMsg.
  if (!BaseData::CopyValue(data, request.get(), u"dwUin", u"dwRequestUin") ||
      !BaseData::CopyValue(data, request.get(), u"strMsg", u"strGroupMemMsg"))
    return E_INVALIDARG;
  request->SetByte(u"cGroupMemOpTyp", operation);
  if (!Send(m_services, GroupCmd::kGroupCommand, GroupCmd::kAnswerJoinRequest, GroupPacket::AnswerJoinRequest,
            request.get(), m_adapter.get()))
    return E_FAIL;
  // Adding marks the list busy even for a null call-back, so a second answer of the same kind is
  // held off in that case too.
  waiters.Add(callback);
  return S_OK;
}

void CGroupMgr::OnAnswerJoinReply(IBaseData* reply, IBaseData* request) {
  const DWORD retCode = RetCodeOf(reply);
  if (retCode != 0) Log(2, u"DORASSERT", u"dwRet=0x%1"_s.arg(retCode, 0, 16));
  const ComPtr<IBaseData> result = NewData();
  (void)BaseData::CopyValue(reply, result.get(), u"dwRetCode", kCallbackRetCodeKey);
  LONG code = GroupResult::Success;
  // A refusal with a server message becomes FailedWithPrompt and carries the text; without one it
  // is a plain Failed, so a caller can tell whether there is something to show.
  if (retCode != 0) {
    const QString message = ReadStr(reply, u"strRetMsg");
    code = message.isEmpty() ? GroupResult::Failed : GroupResult::FailedWithPrompt;
    if (!message.isEmpty()) result->SetStr(kFailPromptKey, BaseData::Wide(message));
  }
  const BYTE operation = ReadByte(request, u"cGroupMemOpTyp");
  if (operation == kAccept) {
    CallAll(m_acceptWaiters.Take(), code, result.get());
    // Started without a call-back, after the waiters have been told. FetchGroupInfo decides
    // whether a fetch is due and turns away a group already listed as a member.
    if (retCode == 0) (void)FetchGroupInfo(ReadDword(request, u"dwBaseGroupId"), nullptr, nullptr);
  } else if (operation == kReject) {
    CallAll(m_rejectWaiters.Take(), code, result.get());
  }
}

// ---- applying to join ---------------------------------------------------------------------

HRESULT CGroupMgr::JoinGroup(DWORD group, IBaseData* data, IGroupRequestCallback* callback) {
  // A second application to the same group shares the first one's answer; its own join message is
  // not sent.
  if (m_joinWaiters.IsPending(group)) {
    m_joinWaiters.Add(group, callback);
    return S_OK;
  }
  if (group == 0) return E_INVALIDARG;
  const ComPtr<IBaseData> request = NewData();
  if (!request || !data || !BaseData::CopyValue(data, request.get(), u"strJoinMsg", u"strGroupJoinMsg")) return E_FAIL;
  request->SetDword(u"dwGroupId", group);
  if (!Send(m_services, GroupCmd::kGroupCommand, GroupCmd::kApplyJoinGroup, GroupPacket::ApplyJoinGroup, request.get(),
            m_adapter.get()))
    return E_FAIL;
  m_joinWaiters.Add(group, callback);
  return S_OK;
}

void CGroupMgr::OnJoinReply(IBaseData* reply, IBaseData* request) {
  const DWORD retCode = RetCodeOf(reply);
  const ComPtr<IBaseData> result = NewData();
  (void)BaseData::CopyValue(reply, result.get(), u"dwRetCode", kCallbackRetCodeKey);
  (void)BaseData::CopyValue(reply, result.get(), u"strRetMsg", kFailPromptKey);
  // Being a member already counts as success: 0x10008 gives Success, while 0x10007 gives
  // FailedWithPrompt. The server's code stays in the result for callers that need the difference.
  const LONG code = retCode == 0 || retCode == kAlreadyMember ? GroupResult::Success : GroupResult::FailedWithPrompt;
  const DWORD group = ReadDword(request, u"dwBaseGroupId");
  CallAll(m_joinWaiters.Take(group), code, group, result.get());
}

// ---- one group's summary ------------------------------------------------------------------

HRESULT CGroupMgr::FetchGroupSummary(DWORD group, ISinkHelper* callback) {
  // Unlike the other requests, this one insists on a call-back.
  if (!callback) return E_INVALIDARG;
  // WaiterList cannot be copied or moved, so the map holds it by pointer. The slot is created here
  // on first use and removed when the request ends.
  std::unique_ptr<WaiterList<ISinkHelper>>& waiters = m_summaryWaiters[group];
  if (!waiters) waiters = std::make_unique<WaiterList<ISinkHelper>>();
  if (waiters->IsBusy()) {
    waiters->Add(callback);
    return S_OK;
  }
  const ComPtr<IBaseData> request = NewData();
  if (!request) return E_FAIL;
  request->SetDword(u"dwGroupId", group);
  if (!Send(m_services, GroupCmd::kGroupCommand, GroupCmd::kGetGroupSummary, GroupPacket::GetGroupSummary,
            request.get(), m_adapter.get())) {
    // A failed send removes the entry just made. The reference above is dead from here on and must
    // not be used.
    m_summaryWaiters.erase(group);
    return E_FAIL;
  }
  waiters->Add(callback);
  return S_OK;
}

void CGroupMgr::OnSummaryReply(IBaseData* reply, IBaseData* request) {
  const DWORD group = ReadDword(request, u"dwGroupId");
  const DWORD retCode = RetCodeOf(reply);
  LONG code = GroupResult::Success;
  // 0x10007 is a plain failure even when the reply has a message. Another non-zero code gives
  // FailedWithPrompt with a message and Failed without one; on a plain failure the waiters get
  // null data.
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
    // The list is moved out before the calls, so a call-back that asks for the same summary starts
    // a new request instead of joining this finished one.
    const std::unique_ptr<WaiterList<ISinkHelper>> waiters = std::move(it->second);
    m_summaryWaiters.erase(it);
    CallAll(waiters->Take(), code, data.get());
  }
  if (code != GroupResult::Success) return;
  const auto heads = FindService<ICustomGroupHeadEx>(m_services);
  BOOL mustFetch = FALSE;
  // The head service is told the head id from the summary and answers whether the picture has to
  // be fetched. This comes after the waiters, who do not wait for the picture.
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
  // Search keys and class are both required, so a condition lacking one is refused before sending.
  // The keys are renamed from arrSearchKey to arrKeys.
  if (!BaseData::CopyValue(condition, request.get(), u"arrSearchKey", u"arrKeys") ||
      !BaseData::CopyValue(condition, request.get(), u"dwGroupClass", u"dwGroupClass"))
    return E_INVALIDARG;
  request->SetWord(u"wWantedNum", 0);
  if (!Send(m_services, GroupCmd::kGroupCommand, GroupCmd::kSearchGroups, GroupPacket::SearchGroups, request.get(),
            m_adapter.get()))
    return E_FAIL;
  m_searchWaiters.Add(callback);
  return S_OK;
}

void CGroupMgr::OnSearchReply(IBaseData* reply, IBaseData*) {
  const DWORD retCode = ReadDword(reply, u"dwRetCode", 0);
  const ComPtr<IBaseData> result = NewData();
  const bool found = BaseData::CopyValue(reply, result.get(), u"arrRetW", u"arResults");
  // A zero return code without a result array is a failure too; the waiters then get
  // FailedWithPrompt although the code in the result object is 0.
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
  return FetchTypedGroups(false, type, callback);
}

HRESULT CGroupMgr::FetchPopularGroups(BYTE type, IGroupRequestCallback* callback) {
  return FetchTypedGroups(true, type, callback);
}

HRESULT CGroupMgr::FetchTypedGroups(bool popular, BYTE type, IGroupRequestCallback* callback) {
  // The two kinds keep separate maps, so the same type number can be pending in both. Within one
  // kind, callers asking for the same type share a request.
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
    request->SetWord(u"wPopularityPerPage", 14);
    request->SetWord(u"wPopularityNumPage", 1);
    sent = Send(m_services, GroupCmd::kPopularGroupsCommand, kPopularSub, GroupPacket::GetPopularGroups, request.get(),
                m_adapter.get());
  } else {
    request->SetByte(u"cRecommendType", type);
    request->SetWord(u"wRecommendNum", 0);
    sent = Send(m_services, GroupCmd::kGroupCommand, GroupCmd::kGetRecommendGroups, GroupPacket::GetRecommendGroups,
                request.get(), m_adapter.get());
  }
  if (!sent) return E_FAIL;
  // The type is the key under which the reply and the time-out look for these waiters, so they
  // must read the same value back from the request.
  waiters.Add(type, callback);
  return S_OK;
}

void CGroupMgr::OnTypedGroupsReply(bool popular, IBaseData* reply, IBaseData* request) {
  const ComPtr<IBaseData> result = ServerResult(reply);
  const DWORD type = popular ? ReadByte(request, u"cPopularityType", 4) : ReadByte(request, u"cRecommendType", 0);
  KeyedWaiters<IGroupRequestCallback>& waiters = popular ? m_popularWaiters : m_recommendWaiters;
  LONG code = GroupResult::FailedWithPrompt;
  IBaseData* data = result.get();
  if (RetCodeOf(reply) == 0) {
    const bool found = BaseData::CopyValue(reply, result.get(), u"arrRetW", u"arrGroupIDs");
    code = found ? GroupResult::Success : GroupResult::Failed;
    // A zero return code without a list is reported as Failed with null data; the result object is
    // still used for the log line.
    if (!found) data = nullptr;
  }
  CallAll(waiters.Take(type), code, type, data);
  LogOutcome(code, popular ? u"拉人气群"_s : u"拉推荐群"_s, result.get());
}

// ---- brief records of a list of groups ----------------------------------------------------

HRESULT CGroupMgr::FetchGroupListInfo(IBaseArray* groups, IBaseArray* records, DWORD key,
                                      IGroupRequestCallback* callback, BOOL useLocal) {
  if (!groups) return E_FAIL;
  // A call with a pending key waits for that request's answer: its own groups are not looked at
  // and its records array is not filled. Different lists therefore need different keys.
  if (m_listInfoWaiters.IsPending(key)) {
    m_listInfoWaiters.Add(key, callback);
    return S_OK;
  }
  UINT count = 0;
  (void)groups->GetCount(&count);
  std::set<DWORD> remote;
  for (UINT i = 0; i < count; ++i) {
    DWORD number = 0;
    if (FAILED(groups->GetDword(i, &number))) continue;
    const ComPtr<IGroup> group = useLocal ? FindGroup(number) : ComPtr<IGroup>();
    ComPtr<IBaseData> info;
    // A group is answered locally if the caller allowed it, supplied an array for the records, and
    // the stored member flag is not 0. The others go to the server.
    if (group && records && SUCCEEDED(group->GetInfo(info.Put())) && info &&
        ReadByte(info.get(), u"btGroupMemberFlg") != 0) {
      ComPtr<IBaseArray> members;
      UINT memberCount = 0;
      if (SUCCEEDED(group->GetMemberList(members.Put())) && members) (void)members->GetCount(&memberCount);
      info->SetDword(u"dwGroupId", number);
      info->SetWord(u"wGroupMemberNum", WORD(memberCount));
      (void)records->AddData(info.get());
      continue;
    }
    // The set sends a number once even if the caller listed it several times.
    remote.insert(number);
  }
  // S_FALSE means that nothing was left to ask: the records are complete and the call-back is not
  // called. After a later E_FAIL the array may already hold the local records.
  if (remote.empty()) return S_FALSE;
  ComPtr<IBaseData> request;
  const ComPtr<IBaseArray> numbers = NewArray();
  if (!numbers || !CsCmd::MakeCmdData(GroupCmd::kGroupCommand, GroupCmd::kGetGroupListInfo, request.Put()) || !request)
    return E_FAIL;
  for (DWORD number : remote) (void)numbers->AddDword(number);
  request->SetArray(u"arrayGroupMemList", numbers.get());
  // The key goes out with the request, which is how the answer finds its waiters.
  request->SetDword(u"dwKey", key);
  if (!Send(m_services, GroupCmd::kGroupCommand, GroupCmd::kGetGroupListInfo, GroupPacket::GetGroupListInfo,
            request.get(), m_adapter.get()))
    return E_FAIL;
  m_listInfoWaiters.Add(key, callback);
  return S_OK;
}

void CGroupMgr::OnListInfoReply(IBaseData* reply, IBaseData* request) {
  const ComPtr<IBaseData> result = ServerResult(reply);
  const DWORD key = ReadDword(request, u"dwKey");
  ComPtr<IBaseArray> found;
  (void)result->CreateArray(u"arResults", found.Put());
  const ComPtr<IBaseArray> elements = ReadArray(reply, u"arrRetW");
  LONG code = GroupResult::FailedWithPrompt;
  if (RetCodeOf(reply) == 0 && elements && found) {
    // Target first, source second; dwLevelFlag is the one key that differs, being filled from
    // dwGroupFlag.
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
      // The record is created inside the result's array, so filling it below fills what the
      // waiters receive.
      if (FAILED(elements->GetData(i, element.Put())) || !element || FAILED(found->CreateData(record.Put())) || !record)
        continue;
      for (const auto& [target, source] : kKeys) (void)BaseData::CopyValue(element.get(), record.get(), source, target);
      // Listeners get an event per record before the waiters are called, so they hear about the
      // groups even when the request had no call-back.
      GroupEvent::Fire(GroupEvent::kBriefRecord, ReadDword(record.get(), u"dwGroupId"));
    }
    code = GroupResult::Success;
  }
  CallAll(m_listInfoWaiters.Take(key), code, key, result.get());
  LogOutcome(code, u"取群资料"_s, result.get());
}

// ---- dispatch -----------------------------------------------------------------------------

HRESULT CGroupMgr::OnReply(IBaseData* reply, IBaseData* request) {
  // Command and sub-command are read from the request, not from the reply. Without both keys the
  // answer cannot be routed and is refused.
  if (!reply || !request || !HasKey(request, u"wSubCmdNo:") || !HasKey(request, u"wCsCmdNo:")) return E_UNEXPECTED;
  const WORD command = ReadWord(request, u"wCsCmdNo:");
  const WORD sub = ReadWord(request, u"wSubCmdNo:");
  // The command is tested first because the popular groups have their own; the switch below looks
  // at the sub-command alone.
  if (command == GroupCmd::kPopularGroupsCommand) {
    if (sub == kPopularSub) OnTypedGroupsReply(true, reply, request);
    return S_OK;
  }
  switch (sub) {
    case GroupCmd::kAnswerJoinRequest:
      OnAnswerJoinReply(reply, request);
      break;
    case GroupCmd::kApplyJoinGroup:
      OnJoinReply(reply, request);
      break;
    case GroupCmd::kGetGroupSummary:
      OnSummaryReply(reply, request);
      break;
    case GroupCmd::kGetRecommendGroups:
      OnTypedGroupsReply(false, reply, request);
      break;
    case GroupCmd::kGetGroupListInfo:
      OnListInfoReply(reply, request);
      break;
    case GroupCmd::kSearchGroups:
      OnSearchReply(reply, request);
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT CGroupMgr::OnTimeOut(IBaseData* request) {
  if (!request || !HasKey(request, u"wSubCmdNo:") || !HasKey(request, u"wCsCmdNo:")) return E_UNEXPECTED;
  DispatchTimeOut(ReadWord(request, u"wCsCmdNo:"), ReadWord(request, u"wSubCmdNo:"), request);
  return S_OK;
}

// Mirrors the reply dispatch: each request kind releases the same list under the same key as its
// reply handler. A kind missing here would stay pending after a time-out and block or absorb later
// calls.
void CGroupMgr::DispatchTimeOut(WORD command, WORD sub, IBaseData* request) {
  constexpr LONG kTimeOut = GroupResult::TimeOut;
  if (command == GroupCmd::kPopularGroupsCommand) {
    if (sub != kPopularSub) return;
    // The default 4 must agree with the one in OnTypedGroupsReply, so that both paths arrive at
    // the same waiters.
    const DWORD type = ReadByte(request, u"cPopularityType", 4);
    CallAll(m_popularWaiters.Take(type), kTimeOut, type, nullptr);
    Log(2, u"GPLog", u"拉人气群超时。"_s);
    return;
  }
  switch (sub) {
    case GroupCmd::kAnswerJoinRequest: {
      const BYTE operation = ReadByte(request, u"cGroupMemOpTyp");
      // Just the list of the operation that timed out is released; the opposite answer may still
      // be in flight.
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
        // As with a reply, the entry leaves the map before the calls, so a waiter can retry at
        // once.
        const std::unique_ptr<WaiterList<ISinkHelper>> waiters = std::move(it->second);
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
