/*
 * Fetches contacts' current items in batches and keeps them in maps from item id to item, from Uin
 * to current id and from id back to Uin. A request carries a cookie that ends the right wait when
 * the reply or time-out comes back through the adapter. A good reply fills the maps, ends the wait
 * and then announces the Uins to the event sinks. Marking an item read changes the shared item at
 * once but announces its owner later, through a queued call.
 */
#include "miniblog/miniblog2_mgr.h"

#include "common/time_util.h"
#include "common/timer.h"
#include "common/vec_sink.h"
#include "kernel/cs_request.h"
#include "miniblog/current_mb_codec.h"
#include "miniblog/miniblog_results.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace miniblog {
namespace {

constexpr const char16_t* kCookieName = u"dwCookieKey_CsFetchCurrentMB";
constexpr const char16_t* kPromptName = u"@CallbackResult_strFailPrompt";
constexpr HRESULT kNotFound = HRESULT(0x80070490);

using contacts::InfoLog::Assert;

void Log(LONG level, const QString& text) { contacts::InfoLog::Write(level, u"MiniBlog2", text); }

void Announce(IBaseArray* uins) {
  for (IMiniBlog2Evt* sink : CVecSink<IMiniBlog2Evt>()) (void)sink->OnCurrentMBEvt(uins);
}

}  // namespace

CMiniBlog2Mgr::CMiniBlog2Mgr()
    : m_adapter(CSReplyAdapter<CMiniBlog2Mgr>::Make(this, &CMiniBlog2Mgr::OnReply, &CMiniBlog2Mgr::OnTimeOut)),
      m_noticeSink(OwnerTimerSink<CMiniBlog2Mgr>::Make(this, &CMiniBlog2Mgr::OnNotice)) {}

// The two sinks were made with a raw pointer to this object, so they are detached before anything
// else is torn down. Queued notices are then cancelled by the same sink and number they were
// posted with.
CMiniBlog2Mgr::~CMiniBlog2Mgr() {
  m_adapter->Detach();
  m_noticeSink->Detach();
  for (const auto& notice : m_notices) (void)Timer::CancelPostCall(m_noticeSink.get(), notice.first);
  m_fetchWaits.Clear();
}

HRESULT CMiniBlog2Mgr::GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) {
  if (provider) *provider = nullptr;
  return E_NOINTERFACE;
}

// A call-back is refused, not ignored: callers learn of results through the event sinks. The
// function returns 1 when the list brings no new Uin, and 0 once the new ones were handed to
// SendBatch, whose own result is dropped here.
HRESULT CMiniBlog2Mgr::FetchCurrentMB(IBaseArray* uins, IUnknown* callback) {
  if (callback || !uins) return E_INVALIDARG;
  UINT count = 0;
  if (FAILED(uins->GetCount(&count))) return E_INVALIDARG;
  std::vector<DWORD> fresh;
  for (UINT i = 0; i < count; ++i) {
    DWORD uin = 0;
    // The insert fails for a Uin already asked for, and so also drops a duplicate inside the same
    // list.
    if (SUCCEEDED(uins->GetDword(i, &uin)) && m_requested.insert(uin).second) fresh.push_back(uin);
  }
  if (fresh.empty()) return 1;
  std::vector<DWORD> batch;
  // 120 new Uins go out as batches of 50, 50 and 20. With exactly 100 the last batch is empty and
  // the call after the loop is skipped.
  for (DWORD uin : fresh) {
    batch.push_back(uin);
    if (batch.size() == kBatchSize) {
      (void)SendBatch(batch);
      batch.clear();
    }
  }
  if (!batch.empty()) (void)SendBatch(batch);
  return 0;
}

HRESULT CMiniBlog2Mgr::SendBatch(const std::vector<DWORD>& batch) {
  if (batch.empty()) return E_INVALIDARG;
  const DWORD cookie = m_nextCookie++;
  // After 0xFFFFFFFF the counter wraps to 0 and is moved on to 1.
  if (m_nextCookie == 0) m_nextCookie = 1;
  HRESULT sent = S_OK;
  if (!m_fetchWaits.IsPending(cookie)) {
    ComPtr<IBaseData> request;
    ComPtr<IBaseArray> list;
    if (!CsCmd::MakeCmdData(kFetchCurrentCommand, 0, request.Put()) || !request ||
        FAILED(request->CreateArray(u"arrdwUinlist", list.Put())) || !list)
      return E_OUTOFMEMORY;
    request->SetDword(u"dwPreUser", 1);
    for (DWORD uin : batch) (void)list->AddDword(uin);
    // The cookie stays with the request object. FinishFetch finds it because the request is copied
    // into the result, or on a time-out serves as the result itself.
    request->SetDword(kCookieName, cookie);
    sent = SendData<CCurrentMBCodec>(request.get(), m_adapter.get());
  }
  if (sent < 0) {
    Assert(u"CMiniBlog2Mgr::FetchCurrentMB"_s);
    return E_FAIL;
  }
  m_fetchWaits.AddSink(cookie, nullptr);
  return S_OK;
}

HRESULT CMiniBlog2Mgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_FAIL;
  if (!CSRequest::IsCommand(reply, kFetchCurrentCommand, 0)) return E_FAIL;
  return OnFetchReply(reply, request);
}

HRESULT CMiniBlog2Mgr::OnTimeOut(IBaseData* request) {
  if (!request) return E_FAIL;
  if (!CSRequest::IsCommand(request, kFetchCurrentCommand, 0)) return E_FAIL;
  request->SetStr(kPromptName, u"CMiniBlog2Mgr::CsFetchCurrentMB_OnTimeOut");
  return FinishFetch(kTimedOut, request);
}

HRESULT CMiniBlog2Mgr::OnFetchReply(IBaseData* reply, IBaseData* request) {
  const ComPtr<IBaseData> result = contacts::NewData();
  if (!result) return E_OUTOFMEMORY;
  // A reply without a return code reads as -1 and so ends as refused.
  const DWORD code = contacts::ReadDword(reply, u"dwRetCode", DWORD(-1));
  result->SetDword(u"dwRetCode", code);
  result->SetStr(kPromptName, BaseData::Wide(contacts::ReadStr(reply, u"strRetMsg")));
  if (code != 0) {
    (void)request->CopyTo(result.get());
    return FinishFetch(kRefused, result.get());
  }
  CBuffer bytes;
  std::vector<CurrentBlock> blocks;
  if (!BaseData::GetMem(reply, kBlockBytesName, bytes) || !DecodeBlockList(bytes.GetData(), bytes.GetSize(), blocks)) {
    // A damaged list changes nothing; the fetch ends as unusable.
    (void)request->CopyTo(result.get());
    result->SetStr(kPromptName, u"CMiniBlog2Mgr::CsFetchCurrentMB_BadReply");
    return FinishFetch(kUnusable, result.get());
  }
  ComPtr<IBaseArray> changed;
  if (!BaseData::CreateArray(changed.Put())) return E_OUTOFMEMORY;
  for (CurrentBlock& block : blocks) {
    INT64 id = 0;
    // A block without a usable item leaves the maps as they were, but its Uin is still announced.
    if (block.firstItem && SUCCEEDED(block.firstItem->GetInt64(u"u64ItemId", &id))) {
      m_items[id] = block.firstItem;
      m_current[block.uin] = id;
      m_owner[id] = block.uin;
    }
    (void)changed->AddDword(block.uin);
  }
  (void)request->CopyTo(result.get());
  // The maps are already filled here, so a sink told by Announce can ask GetUnreadMB and get the
  // new item.
  const HRESULT finished = FinishFetch(kSuccess, result.get());
  Announce(changed.get());
  return finished;
}

HRESULT CMiniBlog2Mgr::FinishFetch(LONG code, IBaseData* result) {
  DWORD cookie = 0;
  if (!result || FAILED(result->GetDword(kCookieName, &cookie))) return E_FAIL;
  if (code == kSuccess)
    Log(contacts::InfoLog::kDetail, u"FetchCurrentMB成功!"_s);
  else
    Log(contacts::InfoLog::kNormal, u"FetchCurrentMB失败,错误信息：%1。"_s.arg(contacts::ReadStr(result, kPromptName)));
  m_fetchWaits.CompleteKey(code, cookie, result);
  return S_OK;
}

HRESULT CMiniBlog2Mgr::GetUnreadMB(DWORD uin, INT64* itemId) {
  const auto current = m_current.find(uin);
  if (current == m_current.end()) return kNotFound;
  ComPtr<IBaseData> item;
  if (FAILED(GetMBItem(current->second, item.Put())) || !item) return kNotFound;
  // An age of exactly 172800 still counts as unread, 172801 does not. A missing post time reads as
  // 0, which makes the age the whole server time.
  const INT64 age = TimeUtil::GetServerTime() - INT64(contacts::ReadDword(item.get(), u"dwPostTime", 0));
  BOOL read = FALSE;
  // An item without the flag has not been marked by SetMBRead and counts as unread.
  if (FAILED(item->GetBool(u"bInternalReadedFlag", &read))) read = FALSE;
  if (age > kRecentSeconds || read) return kNotFound;
  if (itemId) *itemId = current->second;
  return S_OK;
}

HRESULT CMiniBlog2Mgr::GetMBItem(INT64 itemId, IBaseData** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  const auto found = m_items.find(itemId);
  if (found == m_items.end() || !found->second) return kNotFound;
  *item = ComPtr<IBaseData>(found->second).Detach();
  return S_OK;
}

HRESULT CMiniBlog2Mgr::SetMBRead(INT64 itemId, DWORD) {
  const auto found = m_items.find(itemId);
  if (found == m_items.end() || !found->second) return kNotFound;
  found->second->SetBool(u"bInternalReadedFlag", TRUE);
  // Number 0 is skipped when the sequence wraps. The number links the posted call to its entry in
  // m_notices.
  if (++m_noticeSequence == 0) ++m_noticeSequence;
  m_notices[m_noticeSequence] = itemId;
  (void)Timer::PostCall(m_noticeSink.get(), m_noticeSequence);
  return S_OK;
}

HRESULT CMiniBlog2Mgr::OnNotice(UINT number) {
  const auto notice = m_notices.find(number);
  if (notice == m_notices.end()) return E_FAIL;
  const INT64 itemId = notice->second;
  // Erased before the sinks run, so the number is used up even when the owner is unknown or a sink
  // marks another item read.
  m_notices.erase(notice);
  const auto owner = m_owner.find(itemId);
  if (owner == m_owner.end()) return E_FAIL;
  ComPtr<IBaseArray> uins;
  if (!BaseData::CreateArray(uins.Put())) return E_OUTOFMEMORY;
  (void)uins->AddDword(owner->second);
  Announce(uins.get());
  return S_OK;
}

}  // namespace miniblog
