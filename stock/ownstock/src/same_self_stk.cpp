#include "same_self_stk.h"

#include "common/vec_sink.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/cs_processor.h"
#include "interfaces/info_storage.h"
#include "interfaces/self_stock.h"
#include "kernel/cs_request.h"
#include "keyed_query.h"
#include "list_packets.h"
#include "reply_fields.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "stock_keys.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"

namespace stock {
namespace {

constexpr const char16_t* kSameStoreName = u"SameSelfStk";

}  // namespace

CSameSelfStk::CSameSelfStk()
    : m_services(PlatformService),
      m_replySink(CSReplyAdapter<CSameSelfStk>::create(this, &CSameSelfStk::OnReply, &CSameSelfStk::OnTimeOut)) {}

CSameSelfStk::~CSameSelfStk() { m_replySink->Detach(); }

HRESULT CSameSelfStk::OnStop() {
  m_replySink->Detach();
  m_waiters.Clear();
  return S_OK;
}

HRESULT CSameSelfStk::GetSameSelfStk(DWORD uin, IBaseArray** keys) {
  if (!keys) return E_INVALIDARG;
  return GetStoredList(OpenUserAspect(m_services, kSameStoreName).get(), uin, kStoredKeysField, keys);
}

HRESULT CSameSelfStk::UpdateSameSelfStk(DWORD uin, IUnknown* sink) {
  // An answer without a user number is dropped, so its waiters would wait for ever.
  if (uin == 0) return E_INVALIDARG;
  if (!m_waiters.IsPending(uin)) {
    ComPtr<IBaseData> request;
    const ComPtr<ICSSender> sender = FindService<ICSSender>(m_services);
    if (!sender || !CSRequest::Create(kSelfStockCommand, kSameSelfStock, uin, request.put()) ||
        FAILED(CSRequest::SendVia<CSameSelfStockPacket>(sender.get(), request.get(), m_replySink.get()))) {
      ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"CSameSelfStk::UpdateSameSelfStk");
      return E_FAIL;
    }
  }
  m_waiters.AddSink(uin, KeyedSinkOf(sink).get());
  return S_OK;
}

HRESULT CSameSelfStk::CancelSameSelfStk(DWORD uin, IUnknown* sink) {
  m_waiters.RemoveSink(uin, KeyedSinkOf(sink).get());
  return S_OK;
}

HRESULT CSameSelfStk::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply) return E_INVALIDARG;
  if (const HRESULT checked = CheckQueryCommand(request, kSameSelfStock); FAILED(checked)) return checked;
  QString message;
  const DWORD code = RetCodeOf(reply, DWORD(-1), message);
  DWORD uin = 0;
  (void)request->GetDword(u"dwToUin", &uin);
  ComPtr<IBaseData> result;
  if (!BaseData::CreateData(result.put())) return E_FAIL;
  (void)result->SetDword(u"dwToUin", uin);
  (void)result->SetDword(u"dwRetCode", code);
  (void)result->SetStr(kFailPromptKey, BaseData::Wide(message));
  if (code != 0) {
    Finish(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  if (uin == 0) return E_FAIL;

  // Only the stocks the user holds too, and only real securities (a non-zero security type).
  StockKeySet own;
  if (const ComPtr<ISelfStockMgr> lists = FindService<ISelfStockMgr>(m_services)) {
    ComPtr<IBaseArray> held;
    if (SUCCEEDED(lists->GetAllSelfStockKeys(held.put()))) own = StockKeysOf(held.get());
  }
  ComPtr<IBaseArray> theirs;
  ComPtr<IBaseArray> shared;
  if (!BaseData::CreateArray(shared.put())) return E_FAIL;
  (void)reply->GetArray(u"arrStkKeyList", theirs.put());
  UINT count = 0;
  if (theirs) (void)theirs->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey key;
    if (SUCCEEDED(theirs->GetData(i, element.put())) && StockKeyOf(element.get(), key) && (key.marketType & 0xF) != 0 &&
        own.count(key))
      (void)shared->AddData(NewStockKey(key).get());
  }
  StoreList(OpenUserAspect(m_services, kSameStoreName).get(), uin, kStoredKeysField, shared.get());
  Finish(CallbackResult::Success, result.get());
  return S_OK;
}

HRESULT CSameSelfStk::OnTimeOut(IBaseData* request) {
  if (const HRESULT checked = CheckQueryCommand(request, kSameSelfStock); FAILED(checked)) return checked;
  (void)request->SetStr(kFailPromptKey, u"CSameSelfStk::CsUpdateSameSelfStk_OnTimeOut");
  Finish(CallbackResult::TimeOut, request);
  return S_OK;
}

void CSameSelfStk::Finish(LONG code, IBaseData* data) {
  DWORD uin = 0;
  (void)data->GetDword(u"dwToUin", &uin);
  if (code == CallbackResult::Success) {
    StockTrace(u"UpdateSameSelfStk成功：dwUin=%ld", LONG(uin));
  } else {
    QString prompt;
    (void)BaseData::GetStr(data, kFailPromptKey, prompt);
    StockLog(u"UpdateSameSelfStk失败：dwUin=%ld，遗言：%s。", LONG(uin), BaseData::Wide(prompt));
  }
  m_waiters.CompleteKey(code, uin, data);
  if (code != CallbackResult::Success) return;
  for (ISameSelfStkEvent* sink : CVecSink<ISameSelfStkEvent>()) (void)sink->OnSameSelfStkUpdated(uin);
}

}  // namespace stock
