// The day K-line indicator calculators' common base: the bound day items, the per-index cache
// of computed lines, and the price range.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseArray;
struct IStkDayKLine;

namespace homedeck::stock {

// One day of a K-line series; prices in currency units (the stored thousandths / 1000).
struct KLineDay {
  double close = 0;
  double high = 0;
  double low = 0;
  LONGLONG volume = 0;
};

// The value range of an indicator's lines over a span of items.
struct IndicatorRange {
  double low = 0;
  double high = 0;
};

class ZV_TEST_API CKLineIndicator {
 public:
  CKLineIndicator() = default;
  virtual ~CKLineIndicator() = default;
  CKLineIndicator(const CKLineIndicator&) = delete;
  CKLineIndicator& operator=(const CKLineIndicator&) = delete;

  // Binds the day items the service holds for a stock; true when there is at least one.
  bool Attach(IStkDayKLine* service, WORD stock);
  // Binds day records ("dwClosePx", "dwHighPx", "dwLowPx", "n64TotalVolume"), oldest first;
  // a record that cannot be read is an absent item.
  virtual bool Bind(IBaseArray* records);
  int ItemCount() const { return static_cast<int>(m_items.size()); }

  // The range of the indicator's lines over items first..last; nothing without a value.
  virtual std::optional<IndicatorRange> GetRange(int first, int last) = 0;

 protected:
  static constexpr int kLines = 4;
  using CachedLines = std::array<double, kLines>;

  const KLineDay* Item(int index) const;
  const CachedLines* Cached(int index) const;
  void Store(int index, const CachedLines& lines);
  // Widens a range by `share` of its bounds and keeps it at least `minSpan` tall
  // (growing it by `growTo` when it is not).
  static IndicatorRange Widen(double low, double high, double share, double minSpan, double growTo);

 private:
  std::vector<std::optional<KLineDay>> m_items;
  std::vector<std::optional<CachedLines>> m_cache;
};

// The candles' price range.
class ZV_TEST_API CPriceIndicator : public CKLineIndicator {
 public:
  std::optional<IndicatorRange> GetRange(int first, int last) override;
};

}  // namespace homedeck::stock
