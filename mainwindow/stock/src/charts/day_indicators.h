// What the day K-line chart asks of the indicator calculators: value ranges over a span of
// days and the values of one day. The calculators live in the stock list's part; the chart
// reaches them only through this interface and the maker its owner hands it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "port/types.h"

struct IBaseArray;

namespace stockcharts {

struct ValueRange {
  double min = 0;
  double max = 0;
};

struct MacdValues {
  double dif = 0;
  double dea = 0;
};

struct KdjValues {
  double k = 0;
  double d = 0;
  double j = 0;
};

// The calculators bound to one stock's day records (index 0 the oldest).
class DayIndicators {
 public:
  virtual ~DayIndicators() = default;
  // Lows and highs of the days, widened as the price calculator does.
  virtual std::optional<ValueRange> PriceRange(int first, int last) = 0;
  // The 5- and 10-day simple averages of the closes.
  virtual std::optional<ValueRange> AverageRange(int first, int last) = 0;
  virtual std::optional<double> Average(int day, int period) = 0;
  virtual std::optional<ValueRange> VolumeRange(int first, int last) = 0;
  virtual std::optional<double> VolumeAverage(int day, int period) = 0;
  // MACD (12, 26, 9), computed over every record.
  virtual std::optional<ValueRange> MacdRange(int first, int last) = 0;
  virtual std::optional<MacdValues> Macd(int day) = 0;
  // KDJ (9, 3, 3, J = 3K - 2D), computed over every record.
  virtual std::optional<ValueRange> KdjRange(int first, int last) = 0;
  virtual std::optional<KdjValues> Kdj(int day) = 0;
};

// Binds the calculators to a stock's day records; null when there are none to bind.
using DayIndicatorMaker = std::function<std::unique_ptr<DayIndicators>(DWORD stockIndex, IBaseArray* records)>;

}  // namespace stockcharts
