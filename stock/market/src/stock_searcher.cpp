#include "stock_searcher.h"

#include <algorithm>

#include "interfaces/stock_reference.h"
#include "port/bstr.h"
#include "search_order.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "stock_services.h"

namespace stock {

// Hands the reference update event to the searcher until it detaches.
class CReferenceEventAdapter final : public ComObject<CReferenceEventAdapter, SingleThreadCount, IStockReferenceEvent> {
 public:
  explicit CReferenceEventAdapter(CStockSearcher* owner) : m_owner(owner) {}
  HRESULT OnReferenceUpdated(BOOL, IBaseArray*) override {
    if (m_owner) m_owner->OnReferenceUpdated();
    return 0;
  }
  void Detach() { m_owner = nullptr; }

 private:
  ~CReferenceEventAdapter() = default;
  CStockSearcher* m_owner;
};

namespace {

QString StrOf(IBaseData* data, const char16_t* name) {
  QString text;
  (void)BaseData::GetStr(data, name, text);
  return text;
}

}  // namespace

CStockSearcher::CStockSearcher() : m_services(PlatformService), m_referenceEvents(CReferenceEventAdapter::Make(this)) {}

CStockSearcher::~CStockSearcher() {
  (void)OnStop();
  m_referenceEvents->Detach();
}

HRESULT CStockSearcher::OnStart() {
  m_registered = CsCmd::RegisterExtension(uuidof<IStockReferenceEvent>(), nullptr,
                                          static_cast<IStockReferenceEvent*>(m_referenceEvents.get()));
  return S_OK;
}

HRESULT CStockSearcher::OnStop() {
  if (m_registered)
    (void)CsCmd::UnregisterExtension(uuidof<IStockReferenceEvent>(),
                                     static_cast<IStockReferenceEvent*>(m_referenceEvents.get()));
  m_registered = false;
  return S_OK;
}

void CStockSearcher::OnReferenceUpdated() {
  m_stale = true;
  m_cache.clear();
}

HRESULT CStockSearcher::ClearSearchCache() {
  m_cache.clear();
  return S_OK;
}

void CStockSearcher::EvictLeastUsed() {
  if (m_cache.size() <= kCacheLimit) return;
  int least = m_cache.begin()->second.uses;
  for (const auto& [text, entry] : m_cache) least = std::min(least, entry.uses);
  std::erase_if(m_cache, [least](const auto& item) { return item.second.uses == least; });
}

bool CStockSearcher::BuildCandidates() {
  if (!m_candidates.empty() && !m_stale) return true;
  m_candidates.clear();
  m_stale = false;
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  ComPtr<IBaseArray> indexes;
  if (!reference || FAILED(reference->GetAllStockIndexes(indexes.Put()))) return false;
  for (DWORD index : BaseData::DwordsOf(indexes.get())) {
    Candidate candidate{index, {}};
    (void)reference->GetStkRefData(index, candidate.record.Put());
    m_candidates.push_back(std::move(candidate));
  }
  return !m_candidates.empty();
}

HRESULT CStockSearcher::SearchStock(BSTR text, IBaseArray** results) {
  if (!text || !results) return E_INVALIDARG;
  const QString upper = ToQString(text, true).toUpper();
  if (upper.isEmpty()) return E_FAIL;
  EvictLeastUsed();
  if (const auto cached = m_cache.find(upper); cached != m_cache.end()) {
    ++cached->second.uses;
    *results = ComPtr<IBaseArray>(cached->second.results).Detach();
    return S_OK;
  }
  if (!BuildCandidates()) return E_FAIL;
  const DWORD mask = SearchMaskOf(upper);
  struct Field {
    DWORD kind;
    const char16_t* key;
    DWORD matchType;
  };
  constexpr Field kFields[] = {{kSearchCode, u"strStockCode", kMatchCode},
                               {kSearchName, u"strSNTS", kMatchName},
                               {kSearchSpell, u"strSpellCode", kMatchSpell}};
  std::vector<std::pair<SearchHit, ComPtr<IBaseData>>> hits;
  for (const Candidate& candidate : m_candidates) {
    if (!candidate.record) {
      m_stale = true;
      continue;
    }
    DWORD marketType = 0;
    if (FAILED(candidate.record->GetDword(u"dwMarketType", &marketType)) || !IsSearchable(marketType)) continue;
    for (const Field& field : kFields) {
      if (!(mask & field.kind)) continue;
      const QString value = StrOf(candidate.record.get(), field.key);
      if (!value.toUpper().contains(upper)) continue;
      hits.push_back(
          {{candidate.index, marketType, StrOf(candidate.record.get(), u"strStockCode"), value, field.matchType},
           candidate.record});
      break;
    }
    if (!hits.empty() && hits.size() - 1 > kMatchLimit) break;
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [&upper](const auto& a, const auto& b) { return SearchHitBefore(a.first, b.first, upper); });
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateArray(array.Put())) return E_OUTOFMEMORY;
  for (const auto& [hit, record] : hits) {
    ComPtr<IBaseData> item;
    if (FAILED(array->CreateData(item.Put())) || !item) return E_OUTOFMEMORY;
    (void)item->SetDword(u"dwStockIndex", hit.index);
    (void)item->SetUnknown(u"pStkRefData", uuidof<IBaseData>(), record.get());
    (void)item->SetDword(u"matchtype", hit.matchType);
  }
  m_cache[upper] = {array, 0};
  *results = array.Detach();
  return S_OK;
}

}  // namespace stock
