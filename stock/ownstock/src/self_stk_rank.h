// The rankings of the stocks users pick as their own: asked of the IM server per rank type,
// stored per rank type (aspect "SelfStkRank") and announced through ISelfStkRankEvent. One
// request per rank type is outstanding at a time; its keyed waiters hear its end with the
// rank type as key. Main thread only.
#pragma once

#include "interfaces/stock.h"
#include "keyed_query_component.h"
#include "port/visibility.h"

namespace stock {

inline constexpr CLSID CLSID_CSelfStkRank = "{6D4FB128-7648-40CD-B9B6-3B02AE92F340}"_guid;

class ZV_TEST_API CSelfStkRank : public CKeyedQueryComponent<CSelfStkRank, ISelfStkRank> {
 public:
  CSelfStkRank();

  // ISelfStkRank
  HRESULT GetSelfStkRank(DWORD type, IBaseArray** list) override;
  // E_INVALIDARG for a type above 65,535 (it travels as a word); E_FAIL when a new request
  // cannot be sent (the sink is not kept).
  HRESULT UpdateSelfStkRank(DWORD type, IUnknown* sink) override;
  HRESULT CancelSelfStkRank(DWORD type, IUnknown* sink) override;

 protected:
  ~CSelfStkRank() override = default;
};

}  // namespace stock
