/*
 * Keeps the map of discussion objects in step with the account's list, the stored records and the
 * server. A list update adds and drops discussions, prunes the store and queues outdated ones in
 * m_refreshList for RefreshBatch, whose lanes combine their answers in m_batchCode until
 * FinishBatch tells the waiters. Creating a discussion moves m_outerStatus from 0 (idle) to 1
 * (create request sent) to 2 (members being added), and FinishCreate puts it back to 0. Events and
 * call-backs can re-enter the manager, so several methods hold a reference to it and look ids up
 * again afterwards.
 */
#include "discuss/discuss_mgr.h"

#include <algorithm>
#include <set>
#include <utility>

#include "common/timer.h"
#include "common/vec_sink.h"
#include "core/msg_log.h"
#include "discuss/data_util.h"
#include "discuss/discuss_codecs.h"
#include "discuss/discuss_request.h"
#include "interfaces/info_storage.h"
#include "kernel/extension_provider.h"
#include "kernel/messages/session_access.h"
#include "port/answer_as.h"

using namespace Qt::StringLiterals;

namespace discuss {

namespace {

// The list kind OnListUpdate acts on; it answers S_FALSE to other kinds.
constexpr LONG kDiscussionList = 3;
// Shared by all managers of the process and used for the log line alone.
int g_commitCount = 0;

// Failed outranks everything and sticks; Success needs both sides; every other mix becomes
// TimeOut. For example Success with TimeOut gives TimeOut, and that with Failed gives Failed,
// whatever follows.
LONG Combine(LONG overall, LONG code) {
  if (overall == CallbackResult::Success && code == CallbackResult::Success) return CallbackResult::Success;
  if (overall == CallbackResult::Failed || code == CallbackResult::Failed) return CallbackResult::Failed;
  return CallbackResult::TimeOut;
}

// The set of "dwMemUin" values; false when an element has none.
bool MemberSet(IBaseArray* members, std::multiset<DWORD>& uins) {
  for (UINT i = 0; i < CountOf(members); ++i) {
    const ComPtr<IBaseData> member = ArrayItem(members, i);
    if (!HasDword(member.get(), u"dwMemUin")) return false;
    uins.insert(ReadDword(member.get(), u"dwMemUin"));
  }
  return true;
}

// Carries the number of the created or found discussion to the caller of CreateDiscuss. It is null
// when no data object can be made, and the callers pass that on as a null pointer.
ComPtr<IBaseData> NumberResult(DWORD id) {
  ComPtr<IBaseData> data = NewData();
  if (data) (void)data->SetDword(u"dwDisUin", id);
  return data;
}

// Combines the answers of a batch's refresh requests.
class BatchHandler final : public SinkHelperHandler {
 public:
  explicit BatchHandler(LONG* combined) : m_combined(combined) {}
  void Handle(SinkHelperOutcome& outcome, bool started, const SinkHelperStartInfo& start,
              const SinkHelperResultInfo& result) override {
    outcome.ok = true;
    if (started) {
      // A lane waits only for a refresh that really started. One that could not start gets no
      // answer, so it counts as Failed right here.
      outcome.wait = SUCCEEDED(start.startResult);
      if (!outcome.wait) *m_combined = Combine(*m_combined, CallbackResult::Failed);
    } else {
      outcome.wait = false;
      *m_combined = Combine(*m_combined, result.code);
    }
    outcome.code = *m_combined;
  }

 private:
  // Points at the manager's m_batchCode and is not owned, so the manager must outlive the batch;
  // its destructor resets m_batch.
  LONG* m_combined;
};

// Ignores the notices of single steps and runs its function at the final one, which for the
// manager means FinishBatch.
class BatchObserver final : public SinkHelperObserver {
 public:
  explicit BatchObserver(std::function<void()> done) : m_done(std::move(done)) {}
  void Notify(LONG, DWORD, IBaseData*, SinkHelper*, bool final) override {
    if (final) m_done();
  }

 private:
  std::function<void()> m_done;
};

}  // namespace

ComPtr<IDiscussMgrEx> ManagerEx(const ServiceSource& services) {
  const auto manager = FindService<IDiscussMgr>(services);
  ComPtr<IDiscussMgrEx> ex;
  if (!manager || FAILED(manager.As(ex))) return {};
  return ex;
}

// The timer, the reply adapter and the members step all hold a plain pointer to the manager, not a
// reference. The destructor therefore has to detach each of them.
CDiscussMgr::CDiscussMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_commitTimer(TimerCallback::Make([this](UINT id) { OnCommitTimer(id); })),
      m_createAdapter(
          CSReplyAdapter<CDiscussMgr>::Make(this, &CDiscussMgr::OnCreateReply, &CDiscussMgr::OnCreateTimeOut)),
      m_membersStep(KeyedCallback::Make([this](LONG, DWORD key, IBaseData*) { OnMembersStep(key); })) {}

CDiscussMgr::~CDiscussMgr() {
  m_commitTimer->Detach();
  (void)Timer::KillTimer(m_commitTimer.get(), 0);
  m_createAdapter->Detach();
  m_membersStep->Detach();
  m_batch.Reset();
}

// The bases reach IUnknown and IIMObject by more than one path, so one path is picked by hand. COM
// also expects the same IUnknown pointer on each query for one object.
HRESULT CDiscussMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IDiscussMgr>() || riid == uuidof<IUnknown>())
    return AnswerAs(static_cast<IDiscussMgr*>(this), object);
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

// ---- storage ----------------------------------------------------------------------------

void CDiscussMgr::OpenStore() {
  // An open aspect means the stored discussions were loaded already, so repeated calls cost
  // nothing. While the storage is missing m_aspect stays null and the next call tries again.
  if (m_aspect) return;
  const auto storage = FindService<IIMInfoStorage>(m_services);
  if (!storage) return;
  BStr domain(u"Discuss");
  BStr name(u"Basic");
  if (FAILED(storage->GetAspect(domain.get(), name.get(), m_aspect.Put())) || !m_aspect) {
    m_aspect.reset();
    return;
  }
  ComPtr<IBaseArray> ids;
  if (FAILED(m_aspect->GetIdList(ids.Put()))) return;
  for (UINT i = 0; i < CountOf(ids.get()); ++i) {
    DWORD id = 0;
    ComPtr<IBaseData> stored;
    // Id 0 is skipped because it marks "no discussion" throughout: CDiscuss::Record refuses it as
    // well.
    if (FAILED(ids->GetDword(i, &id)) || id == 0 || FAILED(m_aspect->GetData(id, stored.Put())) || !stored) continue;
    (void)GetOrMake(id, nullptr)->LoadMembers(stored.get());
  }
}

// Only a missing storage service fails the start. An aspect that cannot be opened yet is tried
// again by GetDiscussAspect and OnListUpdate.
HRESULT CDiscussMgr::OnStart() {
  const auto storage = FindService<IIMInfoStorage>(m_services);
  if (!storage) return E_FAIL;
  OpenStore();
  return S_OK;
}

HRESULT CDiscussMgr::GetDiscussAspect(IIMInfoAspect** aspect) {
  if (!aspect) return E_POINTER;
  *aspect = nullptr;
  // The manager may have started before the user's storage was bound at sign-in.
  OpenStore();
  if (!m_aspect) return E_POINTER;
  // Each access, even a plain read, pushes the write back to one second from now, so a run of
  // quick changes ends in a single commit.
  RestartCommit(1000);
  *aspect = ComPtr<IIMInfoAspect>(m_aspect).Detach();
  return S_OK;
}

void CDiscussMgr::RestartCommit(UINT delayMs) {
  (void)Timer::KillTimer(m_commitTimer.get(), kCommitTimer);
  (void)Timer::SetOnceTimer(delayMs, m_commitTimer.get(), kCommitTimer);
}

void CDiscussMgr::OnCommitTimer(UINT id) {
  if (id != kCommitTimer || !m_aspect) return;
  msglog::Write(2, u"DiscussLog", u"Commit Discuss List: %1"_s.arg(g_commitCount));
  (void)m_aspect->Commit();
  ++g_commitCount;
}

// Deletes the stored records of discussions the map no longer holds. RemoveDiscuss leaves the
// record in place, so this is where it goes. Call it only when the map is complete: a discussion
// not yet in it would lose its record.
void CDiscussMgr::Prune() {
  if (!m_aspect) return;
  ComPtr<IBaseArray> ids;
  if (FAILED(m_aspect->GetIdList(ids.Put()))) return;
  for (UINT i = 0; i < CountOf(ids.get()); ++i) {
    DWORD id = 0;
    if (SUCCEEDED(ids->GetDword(i, &id)) && !m_discussions.count(id)) (void)m_aspect->RemoveData(id);
  }
  (void)m_aspect->SetModified();
  RestartCommit(0);
}

// ---- discussions ------------------------------------------------------------------------

ComPtr<CDiscuss> CDiscussMgr::GetOrMake(DWORD id, bool* made) {
  // The index operator adds an empty slot for an unknown id, and that empty slot is what marks the
  // discussion as new. The reference stays valid because a std::map does not move its elements.
  ComPtr<CDiscuss>& discussion = m_discussions[id];
  if (made) *made = !discussion;
  if (!discussion) {
    discussion = CDiscuss::Make(m_services);
    (void)discussion->SetId(id);
  }
  return discussion;
}

void CDiscussMgr::Raise(LONG event, DWORD id) {
  // A sink may release the last outside reference to the manager while the loop is still running.
  const ComPtr<CDiscussMgr> self(this);
  for (IDiscussEventSink* sink : CVecSink<IDiscussEventSink>()) (void)sink->OnDiscussEvent(event, id, nullptr);
}

HRESULT CDiscussMgr::GetDiscuss(DWORD id, IDiscuss** discussion) {
  if (id == 0 || !discussion) return E_POINTER;
  *discussion = nullptr;
  const auto it = m_discussions.find(id);
  if (it == m_discussions.end()) return HResult(0x80070490);
  *discussion = ComPtr<IDiscuss>(it->second).Detach();
  return S_OK;
}

// Unlike GetDiscuss, this gives E_FAIL for an unknown id and has no check for 0, which is never a
// key of the map and so is not found either.
HRESULT CDiscussMgr::GetDiscussEx(DWORD id, IDiscussEx** discussion) {
  if (!discussion) return E_POINTER;
  *discussion = nullptr;
  const auto it = m_discussions.find(id);
  if (it == m_discussions.end()) return E_FAIL;
  *discussion = ComPtr<IDiscussEx>(it->second).Detach();
  return S_OK;
}

HRESULT CDiscussMgr::GetDiscussList(IBaseArray** ids) {
  if (!ids) return E_POINTER;
  ComPtr<IBaseArray> list = NewArray();
  if (!list) return E_OUTOFMEMORY;
  for (const auto& [id, discussion] : m_discussions) (void)list->AddDword(id);
  *ids = list.Detach();
  return S_OK;
}

// Adding an id that is already held is no error: created reports 0 and the object stays the same.
// With noRefresh set, nothing is asked of the server.
HRESULT CDiscussMgr::AddDiscuss(DWORD id, BOOL* created, BOOL noRefresh) {
  if (id == 0) return E_INVALIDARG;
  bool made = false;
  const ComPtr<CDiscuss> discussion = GetOrMake(id, &made);
  if (created) *created = made ? 1 : 0;
  if (!noRefresh) (void)discussion->Refresh(nullptr);
  return S_OK;
}

HRESULT CDiscussMgr::RemoveDiscuss(DWORD id) {
  const auto it = m_discussions.find(id);
  if (it == m_discussions.end()) return E_FAIL;
  const ComPtr<CDiscussMgr> self(this);
  // Sinks hear of the removal while GetDiscuss still finds the discussion, so they can read its
  // name or members one last time.
  Raise(DiscussEvent::kRemoved, id);
  const auto again = m_discussions.find(id);  // a sink may have removed it already
  if (again == m_discussions.end()) return S_OK;
  // Keeps the object alive past the erase. It is out of the map before OnStop cancels its waiters,
  // so a call-back that looks the id up no longer finds it.
  const ComPtr<CDiscuss> discussion = again->second;
  m_discussions.erase(again);
  (void)discussion->OnStop();
  (void)sessionaccess::RemoveDiscussSession(m_services, id);
  return S_OK;
}

// Compares members regardless of order: asking for 7, 5 finds the discussion holding 5, 7. With
// several matches the lowest id wins, as the map is sorted. One element without "dwMemUin" makes
// the whole search fail.
HRESULT CDiscussMgr::FindDiscussByMembers(IBaseArray* members, IDiscuss** discussion) {
  if (!discussion) return E_POINTER;
  *discussion = nullptr;
  std::multiset<DWORD> wanted;
  if (!members || !MemberSet(members, wanted)) return HResult(0x80070490);
  const std::set<DWORD> wantedSet(wanted.begin(), wanted.end());
  for (const auto& [id, object] : m_discussions) {
    ComPtr<IBaseArray> list;
    std::multiset<DWORD> have;
    // The cheap count check comes first and also keeps out lists with repeats: 5, 7, 7 counts
    // three, so it cannot match a discussion of 5 and 7.
    if (FAILED(object->GetMemberList(list.Put())) || CountOf(list.get()) != CountOf(members) ||
        !MemberSet(list.get(), have))
      continue;
    if (std::set<DWORD>(have.begin(), have.end()) != wantedSet) continue;
    *discussion = ComPtr<IDiscuss>(object).Detach();
    return S_OK;
  }
  return HResult(0x80070490);
}

// ---- component --------------------------------------------------------------------------

HRESULT CDiscussMgr::OnStop() {
  // Both operations under way end with Cancelled before the discussions go. FinishCreate and
  // FinishBatch do nothing harmful when idle: there is no call-back to answer and no running
  // batch.
  m_createPending = false;
  FinishCreate(CallbackResult::Cancelled, nullptr);
  m_batch.Reset();
  FinishBatch(CallbackResult::Cancelled);
  // The map is emptied first, so call-backs cancelled by the discussions' OnStop see a manager
  // without discussions and cannot change the map being walked.
  std::map<DWORD, ComPtr<CDiscuss>> discussions = std::move(m_discussions);
  m_discussions.clear();
  for (auto& [id, discussion] : discussions) (void)discussion->OnStop();
  discussions.clear();
  m_commitTimer->Detach();
  (void)Timer::KillTimer(m_commitTimer.get(), 0);
  return S_OK;
}

HRESULT CDiscussMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  return ProvideSelfAs<IIMListUpdateSink>(this, pointId, provider, E_NOINTERFACE);
}

// Makes the map match the account's list. With 3, 5, 8 held and 5, 8, 9 listed, 9 is made and 3
// removed; an empty list removes everything. The order matters: stored discussions are loaded
// before the comparison, the store is pruned once the map is right, and names and sequence numbers
// are written before NeedsInfo compares them.
HRESULT CDiscussMgr::OnListUpdate(LONG kind, IBaseArray* list) {
  if (!list) return E_INVALIDARG;
  if (kind != kDiscussionList) return S_FALSE;
  const ComPtr<CDiscussMgr> self(this);
  OpenStore();
  std::set<DWORD> listed;
  for (UINT i = 0; i < CountOf(list); ++i)
    if (const DWORD id = ReadDword(ArrayItem(list, i).get(), u"dwGroupUin")) listed.insert(id);
  // Collected first, because RemoveDiscuss erases from the map and would break a loop over it.
  std::vector<DWORD> gone;
  for (const auto& [id, discussion] : m_discussions)
    if (!listed.count(id)) gone.push_back(id);
  for (DWORD id : listed) (void)GetOrMake(id, nullptr);
  for (DWORD id : gone) (void)RemoveDiscuss(id);
  Prune();
  for (UINT i = 0; i < CountOf(list); ++i) {
    const ComPtr<IBaseData> entry = ArrayItem(list, i);
    const DWORD id = ReadDword(entry.get(), u"dwGroupUin");
    // Looked up again since a sink of RemoveDiscuss may have changed the map. Entries without a
    // number also end up here, as 0 is never a key.
    const auto it = m_discussions.find(id);
    if (it == m_discussions.end()) {
      msglog::Assert(u"no discuss?!"_s);
      continue;
    }
    ComPtr<IBaseData> info = NewData();
    if (!info) continue;
    (void)info->SetDword(u"dwDisUin", id);
    (void)BaseData::CopyValue(entry.get(), info.get(), u"strGroupName", u"strDiscussName");
    (void)info->SetDword(u"@dwDisSeq", ReadDword(entry.get(), u"dwGroupInfoSeq"));
    (void)it->second->SetBasicInfo(info.get());
  }
  // A discussion may still be listed from an earlier update that met a running batch, hence the
  // check for duplicates. RefreshBatch empties the list only when it starts a new batch.
  for (const auto& [id, discussion] : m_discussions) {
    BOOL needs = 0;
    if (SUCCEEDED(discussion->NeedsInfo(&needs)) && needs &&
        std::find(m_refreshList.begin(), m_refreshList.end(), id) == m_refreshList.end())
      m_refreshList.push_back(id);
  }
  (void)RefreshBatch(nullptr);
  return S_OK;
}

// ---- refresh batches --------------------------------------------------------------------

HRESULT CDiscussMgr::RefreshBatch(ISinkHelper* callback) {
  if (m_batchRunning) {
    if (callback) m_batchWaiters.emplace_back(callback);
    return S_FALSE;
  }
  // Takes the list over, so ids queued while this batch runs belong to the next one. With 75 ids
  // there are 60 lanes, with 8 ids there are 8.
  std::vector<DWORD> numbers = std::move(m_refreshList);
  m_refreshList.clear();
  // One lane per request, at most 60 at once: a lane that never gets a request would keep
  // the batch open.
  m_batch.Init(std::min(int(numbers.size()), kMaxBatchRequests));
  m_batchCode = CallbackResult::Success;
  const auto handler = std::make_shared<BatchHandler>(&m_batchCode);
  for (DWORD id : numbers) {
    m_batch.AddStep(SinkHelper::kAnyLane, std::make_unique<SinkHelperFunctionStep>([this, id](CSinkHelperImpl* lane) {
                      // A step may run long after it was queued, so the discussion is looked up by
                      // id at that moment; one removed meanwhile counts as a failed start.
                      const auto it = m_discussions.find(id);
                      if (it == m_discussions.end()) return E_FAIL;
                      return it->second->Refresh(static_cast<IKeyedCallbackSink3*>(lane));
                    }),
                    handler);
  }
  m_batch.SetObserver(std::make_unique<BatchObserver>([this] { FinishBatch(m_batchCode); }));
  // Set before Start, since FinishBatch returns at once without it and an end reported during
  // Start would be lost.
  m_batchRunning = true;
  if (!m_batch.Start()) {
    // Nothing is waiting for an answer: the batch is over already.
    const LONG code = numbers.empty() ? CallbackResult::Success : m_batchCode;
    FinishBatch(code);
    // The call-back has not joined the waiters yet, so FinishBatch did not reach it and it is
    // answered here, once.
    if (callback) (void)callback->OnResult(code, nullptr);
    return numbers.empty() ? S_OK : E_FAIL;
  }
  if (callback) m_batchWaiters.emplace_back(callback);
  return S_OK;
}

void CDiscussMgr::FinishBatch(LONG code) {
  if (!m_batchRunning) return;
  m_batchRunning = false;
  const ComPtr<CDiscussMgr> self(this);
  if (code != CallbackResult::Cancelled) Prune();
  // The waiters are moved out and the running flag is cleared first, so a waiter can start a new
  // batch from its call-back without mixing the two lists.
  std::vector<ComPtr<ISinkHelper>> waiters = std::move(m_batchWaiters);
  m_batchWaiters.clear();
  for (const ComPtr<ISinkHelper>& waiter : waiters) (void)waiter->OnResult(code, nullptr);
}

// ---- create -----------------------------------------------------------------------------

HRESULT CDiscussMgr::CreateDiscuss(IBaseData* input, ISinkHelper* callback) {
  if (!input) return E_INVALIDARG;
  const ComPtr<IBaseData> copy = NewData();
  if (!copy) return E_OUTOFMEMORY;
  (void)input->CopyTo(copy.get());
  const ComPtr<IBaseArray> members = ReadArray(copy.get(), u"arCreateDiscMemList");
  if (CountOf(members.get()) == 0) return E_INVALIDARG;
  ComPtr<IDiscuss> existing;
  // A discussion with the same members is reused: the caller gets its number at once and nothing
  // is sent. This comes before the busy check, so it works while another create is running.
  if (SUCCEEDED(FindDiscussByMembers(members.get(), existing.Put())) && existing) {
    ComPtr<IBaseData> record;
    (void)existing->GetData(record.Put());
    if (callback)
      (void)callback->OnResult(CallbackResult::Success, NumberResult(ReadDword(record.get(), u"dwDisUin")).get());
    return S_OK;
  }
  if (m_outerStatus != 0 || m_createPending) return E_PENDING;
  const ComPtr<IBaseData> request = NewData();
  if (!request) return E_OUTOFMEMORY;
  (void)request->SetStr(u"strDiscussName", BaseData::Wide(ReadStr(copy.get(), u"strDiscussName")));
  (void)request->SetArray(u"arCreateDiscMemList", members.get());
  ComPtr<IProtocolParseBase> codec;
  if (FAILED(CPacketFieldCoder::Create<DiscussCodec>(codec.Put(), DiscussSub::kCreate)) ||
      !DiscussionRequest::Send(m_services, DiscussSub::kCreate, request.get(), codec.get(), m_createAdapter.get())) {
    msglog::Assert(u"创建讨论组发包失败！"_s);
    return E_FAIL;
  }
  // The state changes only after a successful send; a failed one leaves the manager idle and the
  // call-back unheld.
  m_createPending = true;
  m_outerStatus = 1;
  m_outerCallback = ComPtr<ISinkHelper>(callback);
  return S_OK;
}

HRESULT CDiscussMgr::OnCreateReply(IBaseData* reply, IBaseData* request) {
  WORD sub = 0xFFFF;
  if (!reply || FAILED(reply->GetWord(u"wSubCmdNo:", &sub)) || sub != DiscussSub::kCreate) {
    msglog::Assert(u"why here?!"_s);
    return 1;
  }
  const ComPtr<CDiscussMgr> self(this);
  // A reply without a return code must not pass for success, so the default is an error value.
  const DWORD code = ReadDword(reply, u"dwRetCode", DWORD(-1));
  ComPtr<IBaseData> result = NewData();
  if (!result) {
    m_createPending = false;
    OnCreateResult(CallbackResult::Failed, nullptr);
    return S_OK;
  }
  (void)result->SetDword(u"@CallbackResult_dwRetCode", code);
  (void)result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(ReadStr(reply, u"strRetMsg")));
  if (const ComPtr<IBaseArray> members = ReadArray(request, u"arCreateDiscMemList"))
    (void)result->SetArray(u"arCreateDiscMemList", members.get());
  LONG outcome = CallbackResult::ServerError;
  if (code == 0) {
    // An object already held under this id is dropped and a fresh one made, without a refresh,
    // because the members are still to be sent. If the reply has no id, AddDiscuss refuses 0 and
    // OnCreateResult then reports Failed.
    const DWORD id = ReadDword(reply, u"dwDiscussId");
    (void)result->SetDword(u"dwDisUin", id);
    (void)RemoveDiscuss(id);
    (void)AddDiscuss(id, nullptr, TRUE);
    outcome = CallbackResult::Success;
  }
  m_createPending = false;
  OnCreateResult(outcome, result.get());
  return S_OK;
}

HRESULT CDiscussMgr::OnCreateTimeOut(IBaseData* request) {
  WORD sub = 0xFFFF;
  if (!request || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) return E_UNEXPECTED;
  if (sub != DiscussSub::kCreate) {
    msglog::Assert(u"why here?!"_s);
    return 1;
  }
  const ComPtr<CDiscussMgr> self(this);
  m_createPending = false;
  OnCreateResult(CallbackResult::TimeOut, request);
  return S_OK;
}

// Status and call-back are cleared before the caller hears, so it may start the next create from
// within its call-back.
void CDiscussMgr::FinishCreate(LONG code, IBaseData* data) {
  m_outerStatus = 0;
  const ComPtr<ISinkHelper> callback = std::move(m_outerCallback);
  m_outerCallback.reset();
  if (callback) (void)callback->OnResult(code, data);
}

void CDiscussMgr::OnCreateResult(LONG code, IBaseData* data) {
  if (code != CallbackResult::Success) {
    FinishCreate(code, data);
    return;
  }
  const DWORD id = ReadDword(data, u"dwDisUin");
  const auto it = m_discussions.find(id);
  if (it == m_discussions.end()) {
    // Reported as a failure, so that the next create is not refused for ever.
    FinishCreate(CallbackResult::Failed, data);
    return;
  }
  const ComPtr<CDiscuss> discussion = it->second;
  const ComPtr<IBaseArray> members = ReadArray(data, u"arCreateDiscMemList");
  m_outerStatus = 2;
  // The discussion exists on the server by now. If the member request cannot start, the create
  // still ends as Success with the new number; otherwise OnMembersStep ends it later.
  if (!members || FAILED(discussion->ModifyMembers(members.get(), 1, m_membersStep->Sink())))
    FinishCreate(CallbackResult::Success, NumberResult(id).get());
  Raise(DiscussEvent::kAdded, id);
}

// The member change's own result code is dropped before it gets here: the create succeeded even if
// adding members did not.
void CDiscussMgr::OnMembersStep(DWORD id) {
  if (m_outerStatus != 2) msglog::Assert(u"m_bOuterCreateDis_Status==2"_s);
  FinishCreate(CallbackResult::Success, NumberResult(id).get());
}

}  // namespace discuss
