// The search among the user's own stocks: the stocks whose code, spell code or name holds a
// text (a text with a Chinese character is tried against names only), one hit per stock and
// folder. Results are kept by their text: a repeated text is answered from the cache, and a
// text that extends an earlier one filters only that earlier result. Main thread only.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "interfaces/platform_core.h"
#include "interfaces/self_stock.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IStockReference;

namespace stock {

inline constexpr CLSID CLSID_CSelfStockSearcher = "{0F0232B4-2A42-431D-BE79-3319579406A7}"_guid;

class ZV_TEST_API CSelfStockSearcher
    : public ComObject<CSelfStockSearcher, SingleThreadCount, ISelfStockSearcher, IdleIMObject> {
 public:
  CSelfStockSearcher();
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

  // ISelfStockSearcher. E_INVALIDARG for a null or empty text; E_FAIL without the own-stock
  // lists or the reference data.
  HRESULT SearchSelfStock(BSTR text, IBaseArray** hits) override;
  HRESULT ClearSearchCache() override;

 protected:
  ~CSelfStockSearcher() override;

 private:
  // Every own stock the reference data knows, one row per stock and folder; null when no row
  // could be made.
  ComPtr<IBaseArray> AllRows(ISelfStockMgr& lists, IStockReference& reference);

  ServiceSource m_services;
  std::vector<std::pair<QString, ComPtr<IBaseArray>>> m_cache;
};

}  // namespace stock
