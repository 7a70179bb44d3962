#include "subscription_request.h"

#include "interfaces/stock_reference.h"
#include "shared/base_data.h"
#include "stock_log.h"
#include "stock_request.h"

namespace stock {

ComPtr<IBaseData> NewSubscription(const ServiceSource& services, WORD command, BYTE op, IBaseArray** indexes) {
  ComPtr<IBaseData> request;
  if (!CreateStockRequest(command, request.Put()) || FAILED(request->CreateArray(u"arrwStockIndex", indexes)) ||
      !*indexes)
    return {};
  DWORD version = 0;
  if (const ComPtr<IStockReference> reference = FindService<IStockReference>(services))
    (void)reference->GetReferenceVer(&version);
  (void)request->SetDword(u"dwReferenceVer", version);
  (void)request->SetByte(u"cOperatorType", op);
  return request;
}

HRESULT SendSubscription(const ServiceSource& services, const SubscriptionKind& kind, IProtocolParseBase* desc,
                         ICSReplySink* replies, BYTE op, const std::vector<DWORD>& indexes,
                         const SubscriptionWaiter& waiter) {
  ComPtr<IBaseArray> array;
  const ComPtr<IBaseData> request = NewSubscription(services, kind.command, op, array.Put());
  HRESULT hr = E_FAIL;
  if (request && desc) {
    for (DWORD index : indexes) {
      if (index <= kLargestWireIndex)
        (void)array->AddWord(WORD(index));
      else
        StockLog(u"%s: stock index %u cannot travel", kind.caller, unsigned(index));
    }
    hr = SendToStockServer(services, StockServer::Market, request.get(), desc, replies);
  }
  if (SUCCEEDED(hr)) AwaitAnswer(waiter.sinks, waiter.lastKey, waiter.sink, request.get(), waiter.outKey);
  hr = SUCCEEDED(hr) ? S_OK : E_FAIL;
  if (kind.frequent)
    StockTrace(u"%s: cOperatorType(%d) hR1(0x%x)", kind.caller, int(op), unsigned(hr));
  else
    StockLog(u"%s: cOperatorType(%d) hR1(0x%x)", kind.caller, int(op), unsigned(hr));
  return hr;
}

HRESULT SendChanges(const SubscriptionBook::Changes& changes, const SubscriptionSender& send) {
  HRESULT result = S_OK;
  if (!changes.removed.empty() && FAILED(send(kSubscribeRemove, changes.removed))) result = E_FAIL;
  if (!changes.added.empty() && FAILED(send(kSubscribeAdd, changes.added))) result = E_FAIL;
  return result;
}

HRESULT ResendActive(const SubscriptionBook& book, const char16_t* caller, const SubscriptionSender& send) {
  const std::vector<DWORD> active = book.Active();
  if (active.empty()) {
    StockLog(u"%s！hR1(S_FALSE)没有可激活!", caller);
    return S_FALSE;
  }
  const HRESULT hr = send(kSubscribeAll, active);
  StockLog(u"%s！hR1(0x%x);", caller, unsigned(hr));
  return hr;
}

}  // namespace stock
