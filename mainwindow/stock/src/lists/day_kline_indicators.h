// The day K-line chart's indicators over this folder's calculators: price, the 5- and 10-day
// averages, volume, MACD (12, 26, 9) and KDJ (9, 3, 3), all bound to the same day records.
#pragma once

#include <memory>

#include "charts/day_indicators.h"
#include "lists/kline_averages.h"
#include "lists/kline_oscillators.h"

namespace homedeck::stock {

class ZV_TEST_API DayKLineIndicators final : public stockcharts::DayIndicators {
 public:
  // Null when the records hold no day.
  static std::unique_ptr<DayKLineIndicators> Bind(IBaseArray* records);

  std::optional<stockcharts::ValueRange> PriceRange(int first, int last) override;
  std::optional<stockcharts::ValueRange> AverageRange(int first, int last) override;
  std::optional<double> Average(int day, int period) override;
  std::optional<stockcharts::ValueRange> VolumeRange(int first, int last) override;
  std::optional<double> VolumeAverage(int day, int period) override;
  std::optional<stockcharts::ValueRange> MacdRange(int first, int last) override;
  std::optional<stockcharts::MacdValues> Macd(int day) override;
  std::optional<stockcharts::ValueRange> KdjRange(int first, int last) override;
  std::optional<stockcharts::KdjValues> Kdj(int day) override;

 private:
  CPriceIndicator m_price;
  CMAIndicator m_average;
  CVolIndicator m_volume;
  CMACDIndicator m_macd;
  CKDJIndicator m_kdj;
};

}  // namespace homedeck::stock
