// The own stocks the user shares with another user: the other user's own stocks asked of the
// IM server, kept only where the user holds them too, stored per user number (aspect
// "SameSelfStk") and announced through ISameSelfStkEvent. One request per user is
// outstanding at a time; its keyed waiters hear its end with the user's number as key. Main
// thread only.
#pragma once

#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "keyed_query.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace stock {

inline constexpr CLSID CLSID_CSameSelfStk = "{EBBDF326-1757-4330-B8D3-D2385D1BC1AA}"_guid;

class ZV_TEST_API CSameSelfStk
    : public ComObject<CSameSelfStk, SingleThreadCount, ISameSelfStk, DispatchStub<IIMObject>> {
 public:
  CSameSelfStk();
  void SetServiceSource(ServiceSource source) { m_query.SetServiceSource(std::move(source)); }

  // ISameSelfStk
  HRESULT GetSameSelfStk(DWORD uin, IBaseArray** keys) override;
  // E_INVALIDARG for user 0; E_FAIL when a new request cannot be sent (the sink is not kept).
  HRESULT UpdateSameSelfStk(DWORD uin, IUnknown* sink) override;
  HRESULT CancelSameSelfStk(DWORD uin, IUnknown* sink) override;
  // IIMObject: the stop tells the waiters -6 and drops later answers.
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;

 protected:
  ~CSameSelfStk() override = default;

 private:
  HRESULT StoreShared(DWORD uin, IBaseData* reply);

  CKeyedQuery m_query;
};

}  // namespace stock
