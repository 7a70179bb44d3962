// The own stocks the user shares with another user: the other user's own stocks asked of the
// IM server, kept only where the user holds them too, stored per user number (aspect
// "SameSelfStk") and announced through ISameSelfStkEvent. One request per user is
// outstanding at a time; its keyed waiters hear its end with the user's number as key. Main
// thread only.
#pragma once

#include "interfaces/stock.h"
#include "keyed_query_component.h"
#include "port/visibility.h"

namespace stock {

inline constexpr CLSID CLSID_CSameSelfStk = "{EBBDF326-1757-4330-B8D3-D2385D1BC1AA}"_guid;

class ZV_TEST_API CSameSelfStk : public CKeyedQueryComponent<CSameSelfStk, ISameSelfStk> {
 public:
  CSameSelfStk();

  // ISameSelfStk
  HRESULT GetSameSelfStk(DWORD uin, IBaseArray** keys) override;
  // E_INVALIDARG for user 0; E_FAIL when a new request cannot be sent (the sink is not kept).
  HRESULT UpdateSameSelfStk(DWORD uin, IUnknown* sink) override;
  HRESULT CancelSameSelfStk(DWORD uin, IUnknown* sink) override;

 protected:
  ~CSameSelfStk() override = default;

 private:
  HRESULT StoreShared(DWORD uin, IBaseData* reply);
};

}  // namespace stock
