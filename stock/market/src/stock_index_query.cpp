/*
 * Carries a per-stock query from sending to its end for an owner that supplies the command, the
 * storage names and a handler. The owner tries Join first and, when nothing is under way, builds a
 * request with NewRequest and sends it. The answer or time-out goes to the handler by stock index,
 * and the handler has to call Complete, or the stock stays pending and later callers join a
 * request that is already over.
 */
#include "stock_index_query.h"

#include "interfaces/callback_sinks.h"
#include "interfaces/info_storage.h"
#include "shared/base_data.h"
#include "stock_request.h"
#include "stock_services.h"
#include "stored_lists.h"

namespace stock {

CStockIndexQuery::CStockIndexQuery(WORD command, const char16_t* aspectName, const char16_t* listKey,
                                   FinishHandler onFinish)
    : m_command(command),
      m_aspectName(aspectName),
      m_listKey(listKey),
      m_onFinish(std::move(onFinish)),
      m_services(PlatformService),
      m_replySink(
          CSReplyAdapter<CStockIndexQuery>::Make(this, &CStockIndexQuery::OnReply, &CStockIndexQuery::OnTimeOut)) {}

HRESULT CStockIndexQuery::Start() {
  m_aspect = OpenUserAspect(m_services, m_aspectName);
  return m_aspect ? S_OK : E_FAIL;
}

void CStockIndexQuery::Stop() { m_replySink->Detach(); }

CStockIndexQuery::~CStockIndexQuery() {
  m_replySink->Detach();
  m_pending.Clear();
}

bool CStockIndexQuery::Join(WORD index, IUnknown* sink) {
  if (!m_pending.IsPending(index)) return false;
  m_pending.AddSink(index, KeyedSinkOf(sink).get());
  return true;
}

ComPtr<IBaseData> CStockIndexQuery::NewRequest(WORD index) const {
  ComPtr<IBaseData> request;
  if (index == 0 || !CreateStockRequest(m_command, request.Put())) return {};
  (void)request->SetWord(u"wStockIndex", index);
  return request;
}

HRESULT CStockIndexQuery::SendWith(WORD index, IBaseData* request, IProtocolParseBase* desc, IUnknown* sink) {
  if (FAILED(SendToStockServer(m_services, StockServer::Rebuild, request, desc, m_replySink.get()))) return E_FAIL;
  // Filing the sink is what makes the stock pending, so it waits until the send has succeeded;
  // after a failure the next caller can send anew.
  m_pending.AddSink(index, KeyedSinkOf(sink).get());
  return S_OK;
}

HRESULT CStockIndexQuery::GetList(WORD index, IBaseArray** list) const {
  if (!list) return E_POINTER;
  return GetStoredList(m_aspect.get(), index, m_listKey, list);
}

// `index` may be used only when this returns true.
bool CStockIndexQuery::IsOwnRequest(IBaseData* request, WORD& index) const {
  return IsStockCommand(request, m_command) && SUCCEEDED(request->GetWord(u"wStockIndex", &index));
}

HRESULT CStockIndexQuery::OnReply(IBaseData* reply, IBaseData* request) {
  if (!request) return E_FAIL;
  WORD index = 0;
  if (!IsOwnRequest(request, index)) return 0;
  // Success says only that an answer arrived; the handler still has to check the reply for null
  // and for the server's return code.
  m_onFinish(CallbackResult::Success, index, reply);
  return S_OK;
}

HRESULT CStockIndexQuery::OnTimeOut(IBaseData* request) {
  WORD index = 0;
  if (!IsOwnRequest(request, index)) return 0;
  m_onFinish(CallbackResult::TimeOut, index, nullptr);
  return S_OK;
}

}  // namespace stock
