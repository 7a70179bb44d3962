#include "subscription_request.h"

#include "interfaces/stock_reference.h"
#include "shared/base_data.h"
#include "stock_request.h"

namespace stock {

ComPtr<IBaseData> NewSubscription(const ServiceSource& services, WORD command, BYTE op, IBaseArray** indexes) {
  ComPtr<IBaseData> request;
  if (!CreateStockRequest(command, request.put()) || FAILED(request->CreateArray(u"arrwStockIndex", indexes)) ||
      !*indexes)
    return {};
  DWORD version = 0;
  if (const ComPtr<IStockReference> reference = FindService<IStockReference>(services))
    (void)reference->GetReferenceVer(&version);
  (void)request->SetDword(u"dwReferenceVer", version);
  (void)request->SetByte(u"cOperatorType", op);
  return request;
}

HRESULT SendChanges(const SubscriptionBook::Changes& changes,
                    const std::function<HRESULT(BYTE op, const std::vector<DWORD>& indexes)>& send) {
  HRESULT result = S_OK;
  if (!changes.removed.empty() && FAILED(send(kSubscribeRemove, changes.removed))) result = E_FAIL;
  if (!changes.added.empty() && FAILED(send(kSubscribeAdd, changes.added))) result = E_FAIL;
  return result;
}

}  // namespace stock
