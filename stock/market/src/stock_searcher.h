// The stock search of the search boxes: matches a typed text against the codes, spell codes
// and names of the reference list, best hits first. Keeps a candidate list built from the
// reference data and a cache of recent searches; a reference update makes the list stale and
// empties the cache, so new stocks are found. Main thread only.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace stock {

class CReferenceEventAdapter;

inline constexpr CLSID CLSID_CStockSearcher = "{DF861C45-CDEE-4B1C-86AD-E6966EFF8ADE}"_guid;

class ZV_TEST_API CStockSearcher
    : public ComObject<CStockSearcher, SingleThreadCount, IStockSearcher, DispatchStub<IIMObject>> {
 public:
  static constexpr size_t kCacheLimit = 50;
  static constexpr size_t kMatchLimit = 500;

  CStockSearcher();
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

  // IStockSearcher: the results hold "dwStockIndex", "pStkRefData" (the reference record)
  // and "matchtype" (0 code, 1 spell code, 2 name). The array is shared with the cache:
  // callers do not change it.
  HRESULT SearchStock(BSTR text, IBaseArray** results) override;
  HRESULT ClearSearchCache() override;
  // IIMObject: follows the reference updates.
  HRESULT OnStart() override;
  HRESULT OnStop() override;

  // The reference list changed: candidates and cached results are out of date.
  void OnReferenceUpdated();

 protected:
  ~CStockSearcher() override;

 private:
  struct Candidate {
    DWORD index = 0;
    ComPtr<IBaseData> record;
  };
  struct CacheEntry {
    ComPtr<IBaseArray> results;
    int uses = 0;
  };

  bool BuildCandidates();
  void EvictLeastUsed();

  ServiceSource m_services;
  std::vector<Candidate> m_candidates;
  bool m_stale = false;
  std::map<QString, CacheEntry> m_cache;
  ComPtr<CReferenceEventAdapter> m_referenceEvents;
  bool m_registered = false;
};

}  // namespace stock
