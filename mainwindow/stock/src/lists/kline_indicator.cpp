/*
 * Turns stock records into day items that indicators read by index, and keeps the lines computed
 * for each index. Bind fills the items and empties the cache; after that Item and Cached answer
 * null for an index that is out of range or absent, which lets calculations walk over gaps. The
 * price range is also worked out here, straight from the items.
 */
#include "lists/kline_indicator.h"

#include <cmath>

#include "interfaces/stock.h"
#include "shared/base_data.h"

namespace homedeck::stock {

namespace {

std::optional<KLineDay> ReadDay(IBaseData* record) {
  DWORD close = 0, high = 0, low = 0;
  INT64 volume = 0;
  if (!record || FAILED(record->GetDword(u"dwClosePx", &close)) || FAILED(record->GetDword(u"dwHighPx", &high)) ||
      FAILED(record->GetDword(u"dwLowPx", &low)))
    return std::nullopt;
  // Only the prices are required; a day whose volume can't be read stays usable with volume 0.
  if (FAILED(record->GetInt64(u"n64TotalVolume", &volume))) volume = 0;
  return KLineDay{close / 1000.0, high / 1000.0, low / 1000.0, volume};
}

}  // namespace

bool CKLineIndicator::Attach(IStkDayKLine* service, WORD stock) {
  ComPtr<IBaseArray> records;
  if (!service || FAILED(service->GetDayKLineData(stock, records.Put()))) records = nullptr;
  return Bind(records.get());
}

bool CKLineIndicator::Bind(IBaseArray* records) {
  m_items.clear();
  // Cached lines belong to the previous records and would otherwise be returned for the new ones.
  m_cache.clear();
  UINT count = 0;
  if (records && SUCCEEDED(records->GetCount(&count))) {
    m_items.reserve(count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> record;
      // An unreadable record still takes its place, so item indexes keep matching record indexes.
      m_items.push_back(SUCCEEDED(records->GetData(i, record.Put())) ? ReadDay(record.get()) : std::nullopt);
    }
  }
  return !m_items.empty();
}

const KLineDay* CKLineIndicator::Item(int index) const {
  if (index < 0 || index >= ItemCount() || !m_items[index]) return nullptr;
  return &*m_items[index];
}

const CKLineIndicator::CachedLines* CKLineIndicator::Cached(int index) const {
  if (index < 0 || index >= static_cast<int>(m_cache.size()) || !m_cache[index]) return nullptr;
  return &*m_cache[index];
}

void CKLineIndicator::Store(int index, const CachedLines& lines) {
  if (index < 0 || index >= ItemCount()) return;
  // The cache gets its size on the first store, one slot per item.
  if (m_cache.empty()) m_cache.resize(m_items.size());
  m_cache[index] = lines;
}

IndicatorRange CKLineIndicator::Widen(double low, double high, double share, double minSpan, double growTo) {
  low -= std::fabs(low) * share;
  high += std::fabs(high) * share;
  if (high - low < minSpan) high = low + growTo;
  return {low, high};
}

std::optional<IndicatorRange> CPriceIndicator::GetRange(int first, int last) {
  // With no day in the span these bounds end up as 0 to 1.01.
  double low = -1, high = 1;
  if (const KLineDay* day = Item(first)) {
    low = day->low;
    high = day->high;
  }
  for (int i = first + 1; i <= last; ++i) {
    if (const KLineDay* day = Item(i)) {
      low = std::min(low, day->low);
      high = std::max(high, day->high);
    }
  }
  low -= std::fabs(low) * 0.01;
  if (low <= 0) low = 0;
  high += std::fabs(high) * 0.01;
  if (high - low < 0.03) high = low + 0.03;
  return IndicatorRange{low, high};
}

}  // namespace homedeck::stock
