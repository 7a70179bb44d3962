/*
 * Answers the day chart's questions about ranges, averages, MACD and KDJ by passing them to one
 * calculator per indicator, all bound to the same record array. Bind must come first and is the
 * way to get a ready object. The other methods turn a calculator's result into the chart's own
 * types, and an empty optional tells the chart that there is no value for that day or range.
 */
#include "lists/day_kline_indicators.h"

namespace homedeck::stock {

namespace {

std::optional<stockcharts::ValueRange> ToChart(const std::optional<IndicatorRange>& range) {
  if (!range) return std::nullopt;
  return stockcharts::ValueRange{range->low, range->high};
}

// The average over `period` days up to `day`, when the calculator has one.
template <typename Calculator>
std::optional<double> MovingAverage(Calculator& calculator, int day, int period) {
  double value = 0;
  // The calculator's refusal becomes an empty optional, so the 0 set above is not mistaken for an
  // average.
  if (!calculator.CalcValue(value, day, period, false)) return std::nullopt;
  return value;
}

}  // namespace

std::unique_ptr<DayKLineIndicators> DayKLineIndicators::Bind(IBaseArray* records) {
  auto indicators = std::make_unique<DayKLineIndicators>();
  // Prices are the one requirement: without them there are no indicators at all. The other
  // calculators may fail to bind, and their results are ignored so that one missing indicator does
  // not cost the rest.
  if (!indicators->m_price.Bind(records)) return nullptr;
  (void)indicators->m_average.Bind(records);
  (void)indicators->m_volume.Bind(records);
  (void)indicators->m_macd.Bind(records);
  (void)indicators->m_kdj.Bind(records);
  return indicators;
}

std::optional<stockcharts::ValueRange> DayKLineIndicators::PriceRange(int first, int last) {
  return ToChart(m_price.GetRange(first, last));
}

std::optional<stockcharts::ValueRange> DayKLineIndicators::AverageRange(int first, int last) {
  return ToChart(m_average.GetRange(first, last));
}

std::optional<double> DayKLineIndicators::Average(int day, int period) { return MovingAverage(m_average, day, period); }

std::optional<stockcharts::ValueRange> DayKLineIndicators::VolumeRange(int first, int last) {
  return ToChart(m_volume.GetRange(first, last));
}

std::optional<double> DayKLineIndicators::VolumeAverage(int day, int period) {
  return MovingAverage(m_volume, day, period);
}

std::optional<stockcharts::ValueRange> DayKLineIndicators::MacdRange(int first, int last) {
  return ToChart(m_macd.GetRange(first, last));
}

std::optional<stockcharts::MacdValues> DayKLineIndicators::Macd(int day) {
  // This is the calculator's own type, distinct from the stockcharts type of the same name, so the
  // fields are copied over one by one below.
  MacdValues values;
  if (!m_macd.CalcMACD(values, day, false)) return std::nullopt;
  return stockcharts::MacdValues{values.dif, values.dea};
}

std::optional<stockcharts::ValueRange> DayKLineIndicators::KdjRange(int first, int last) {
  return ToChart(m_kdj.GetRange(first, last));
}

std::optional<stockcharts::KdjValues> DayKLineIndicators::Kdj(int day) {
  // As with MACD, the calculator's type is filled here and then converted to the chart's type.
  KdjValues values;
  if (!m_kdj.CalcKDJ(values, day, false)) return std::nullopt;
  return stockcharts::KdjValues{values.k, values.d, values.j};
}

}  // namespace homedeck::stock
