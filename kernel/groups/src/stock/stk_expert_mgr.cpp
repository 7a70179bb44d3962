/*
 * Keeps a stored list of experts in step with the server. A fetch goes out through the reply
 * adapter; a good reply replaces the stored records, then tells the waiters, the event sinks and
 * the profile services in that order, and may set a one-shot timer for the next fetch. Overlapping
 * fetches share one waiter list, which a reply or a time-out completes through EndFetch. Timer
 * ticks and contact results arrive through a small forwarder object that can outlive the manager.
 */
#include "stock/stk_expert_mgr.h"

#include <limits>

#include "common/time_util.h"
#include "common/timer.h"
#include "common/vec_sink.h"
#include "group/group_data.h"
#include "group/group_store.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_info.h"
#include "interfaces/custom_head.h"
#include "interfaces/info_storage.h"
#include "interfaces/miniblog_current.h"
#include "kernel/cs_request.h"
#include "kernel/join_or_send.h"
#include "list/group_values.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/cs_send.h"
#include "stock/stk_expert_codec.h"

using namespace Qt::StringLiterals;
using namespace groups;
using namespace groupvalues;

namespace stock {
namespace {

constexpr const char16_t* kExpertLogTag = u"StkExpert";

// Opened for each use rather than held as a member, so each caller has to deal with a null result.
ComPtr<IIMInfoAspect> OpenExpertStore(const ServiceSource& services) {
  return OpenAspect(services, u"StkExpert"_s, u"StkExpertList"_s);
}

}  // namespace

// The manager's timer sink and contact-information call-back; silent once the manager went.
class CStkExpertMgr::Forwarder final : public ComObject<Forwarder, SingleThreadCount, ITimerSink, IKeyedCallbackSink> {
 public:
  explicit Forwarder(CStkExpertMgr* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnTimer(UINT id) override {
    if (m_owner) m_owner->OnTimer(id);
    return S_OK;
  }
  HRESULT OnResult(LONG, DWORD cookie, IBaseData*) override {
    // A result that comes after Detach is accepted with S_OK and dropped.
    return m_owner ? m_owner->OnProfilesFetched(cookie) : S_OK;
  }

 private:
  // Not reference counted: the manager already holds this object through m_forwarder, and a
  // counted pointer back would form a cycle that frees neither.
  CStkExpertMgr* m_owner;
  ~Forwarder() = default;
};

CStkExpertMgr::CStkExpertMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CStkExpertMgr>::Make(this, &CStkExpertMgr::OnReply, &CStkExpertMgr::OnTimeOut)),
      m_forwarder(Forwarder::Make(this)) {}

CStkExpertMgr::~CStkExpertMgr() {
  // The adapter and the forwarder both point back to this manager and may still be referenced
  // elsewhere, so both are cut off before the members go.
  m_adapter->Detach();
  (void)Timer::KillTimer(m_forwarder.get(), 0);
  m_forwarder->Detach();
}

HRESULT CStkExpertMgr::QueryInterface(REFIID riid, void** object) {
  using Base = ComObject<CStkExpertMgr, SingleThreadCount, DispatchStub<IIMComponent>, DispatchStub<IStkExpertMgr>>;
  if (riid == uuidof<IIMObject>()) return Base::QueryInterface(uuidof<IIMComponent>(), object);
  return Base::QueryInterface(riid, object);
}

HRESULT CStkExpertMgr::GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) {
  if (provider) *provider = nullptr;
  return E_NOINTERFACE;
}

HRESULT CStkExpertMgr::GetStkExpertList(IBaseArray** list) {
  // The out slot must come in empty; a pointer already in it would be overwritten and its
  // reference lost.
  if (!list || *list) return E_INVALIDARG;
  const ComPtr<IIMInfoAspect> store = OpenExpertStore(m_services);
  if (!store) return E_FAIL;
  if (FAILED(store->GetIdList(list)) || !*list) return E_NOTFOUND;
  return S_OK;
}

HRESULT CStkExpertMgr::GetStkExpertInfo(DWORD uin, IBaseData** record) {
  if (!record || *record) return E_INVALIDARG;
  const ComPtr<IIMInfoAspect> store = OpenExpertStore(m_services);
  if (!store) return E_FAIL;
  return store->GetData(uin, record);
}

HRESULT CStkExpertMgr::RefreshStkExpertList() {
  (void)Timer::KillTimer(m_forwarder.get(), kNextFetchTimer);
  (void)FetchStkExperList(nullptr);
  return S_OK;
}

HRESULT CStkExpertMgr::FetchStkExperList(ISinkHelper* callback) {
  return JoinOrSend(m_waiters, callback, S_OK, [this] {
    ComPtr<IBaseData> request;
    if (CsCmd::MakeCmdData(kExpertCommand, kExpertListSubCommand, request.Put()) && request) {
      request->SetByte(u"bType", 3);
      request->SetWord(u"wNum", 5);
      if (SUCCEEDED(CsCmd::SendWithCoder<CStkExpertListCodec>(request.get(), m_adapter.get()))) return true;
    }
    Log(2, u"DORASSERT", u"CStkExpertMgr::FetchStkExperList"_s);
    return false;
  });
}

HRESULT CStkExpertMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_FAIL;
  if (!CSRequest::IsCommand(reply, kExpertCommand, kExpertListSubCommand)) return E_FAIL;
  // A reply without the field reads as 0xFFFFFFFF and so counts as a failure, not as code 0.
  const DWORD code = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF);
  const ComPtr<IBaseData> result = NewData();
  if (!result) return E_FAIL;
  result->SetDword(u"dwRetCode", code);
  result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(ReadStr(reply, u"strRetMsg")));
  if (code != 0) {
    (void)request->CopyTo(result.get());
    EndFetch(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  const ComPtr<IIMInfoAspect> store = OpenExpertStore(m_services);
  if (!store) {
    // The list cannot be kept; the fetch still ends so that the next one can start.
    (void)request->CopyTo(result.get());
    EndFetch(CallbackResult::Failed, result.get());
    return S_OK;
  }
  (void)store->RemoveAll();
  ComPtr<IBaseArray> experts;
  UINT count = 0;
  // A success without the array leaves the count at 0, so the store, just emptied, stays empty.
  if (SUCCEEDED(reply->GetArray(u"arrExpertList", experts.Put())) && experts) (void)experts->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    ComPtr<IBaseData> record;
    // Records are keyed by Uin, so an expert listed twice ends as one record with the later
    // values. An element that cannot be read is skipped and the rest still load.
    if (FAILED(experts->GetData(i, element.Put())) || !element ||
        FAILED(store->GetOrCreateData(ReadDword(element.get(), u"dwUin"), record.Put())) || !record)
      continue;
    CopyKeys(element.get(), record.get(), {u"nWeekProfitability", u"nQuarterlyProfitability", u"dwSuccRate"});
  }
  const DWORD nextTime = ReadDword(reply, u"dwNextTime");
  // The time is kept in the store's reserved data, apart from the expert records. The key is
  // spelled "NexFetchTime"; a reader must use the same spelling.
  ComPtr<IBaseData> properties;
  if (SUCCEEDED(store->GetReservedData(properties.Put())) && properties)
    properties->SetDword(u"NexFetchTime", nextTime);
  (void)store->SetModified();

  (void)request->CopyTo(result.get());
  // Called after the store is filled, so a waiter or sink that reads the list back gets the new
  // records.
  EndFetch(CallbackResult::Success, result.get());
  for (IStkExpertEventSink* sink : CVecSink<IStkExpertEventSink>()) (void)sink->OnStkExpertListChanged();
  FetchProfiles();

  // Both times are in seconds, and the unsigned difference is read as signed. With a server time
  // of 1000, a next time of 1600 gives 600 and sets the timer; a next time of 400 wraps and reads
  // as -600, so no timer is set.
  const auto delay = static_cast<std::int32_t>(nextTime - static_cast<DWORD>(TimeUtil::GetServerTime()));
  if (delay > 0) {
    // The timer takes milliseconds in a UINT, so 4294967 seconds is the longest wait that does not
    // overflow when multiplied by 1000. A delay of 5000000 seconds is cut to that, about 49 days.
    constexpr std::int32_t kLongest = std::numeric_limits<UINT>::max() / 1000;
    (void)Timer::KillTimer(m_forwarder.get(), kNextFetchTimer);
    (void)Timer::SetOnceTimer(UINT(std::min(delay, kLongest)) * 1000, m_forwarder.get(), kNextFetchTimer);
  }
  return S_OK;
}

void CStkExpertMgr::FetchProfiles() {
  ComPtr<IBaseArray> uins;
  if (FAILED(GetStkExpertList(uins.Put())) || !uins) return;
  if (const auto info = FindService<IContactInfoCore>(m_services)) {
    // The forwarder passes on only the cookie, so the id list is kept under it for
    // OnProfilesFetched, which needs it to ask for the custom heads.
    DWORD cookie = 0;
    if (SUCCEEDED(info->RequestBasicInfo(uins.get(), static_cast<IKeyedCallbackSink*>(m_forwarder.get()), &cookie)))
      m_profileRequests[cookie] = uins;
  }
  if (const auto blogs = FindService<IMiniBlog2Mgr>(m_services)) (void)blogs->FetchCurrentMB(uins.get(), nullptr);
}

HRESULT CStkExpertMgr::OnProfilesFetched(DWORD cookie) {
  // A cookie not found here belongs to no recorded request and is refused.
  const auto it = m_profileRequests.find(cookie);
  if (it == m_profileRequests.end()) return E_FAIL;
  if (const auto heads = FindService<ICustomHeadMgr>(m_services))
    (void)heads->UpdateHeadsOfList(it->second.get(), nullptr);
  return S_OK;
}

HRESULT CStkExpertMgr::OnTimeOut(IBaseData* request) {
  if (!request) return E_FAIL;
  if (!CSRequest::IsCommand(request, kExpertCommand, kExpertListSubCommand)) return E_FAIL;
  // There is no reply to build a result from, so the request itself carries the prompt to the
  // waiters. The stored list is not touched.
  request->SetStr(u"@CallbackResult_strFailPrompt", u"CStkExpertMgr::CsFetchStkExperList_OnTimeOut");
  EndFetch(CallbackResult::TimeOut, request);
  return S_OK;
}

// Completing the waiters is what marks the fetch as over; a path that skipped this would leave
// later calls joining a fetch that never ends.
void CStkExpertMgr::EndFetch(LONG code, IBaseData* data) {
  if (code == CallbackResult::Success)
    Log(3, kExpertLogTag, u"FetchStkExperList成功!"_s);
  else
    Log(2, kExpertLogTag,
        u"FetchStkExperList失败,错误信息：%1。"_s.arg(ReadStr(data, u"@CallbackResult_strFailPrompt")));
  m_waiters.Complete(code, data);
}

void CStkExpertMgr::OnTimer(UINT id) {
  // A scheduled fetch has no caller to inform, hence the null call-back. If another fetch is under
  // way it joins that one.
  if (id == kNextFetchTimer) (void)FetchStkExperList(nullptr);
}

}  // namespace stock
