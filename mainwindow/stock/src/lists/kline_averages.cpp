/*
 * Computes averages of closes and volumes over the bound days, and the value ranges needed to
 * scale them. Each CalcValue looks back from one index through Item, while each GetRange walks a
 * span of indexes. The exponential average hands its value from one index to the next, so that
 * walk has to go upwards one index at a time.
 */
#include "lists/kline_averages.h"

#include <algorithm>
#include <limits>

namespace homedeck::stock {

namespace {

// The new close weighs 2 / (period + 1): with period 5, previous 10 and close 13 the result is (40
// + 26) / 6 = 11.
double EmaStep(double previous, double close, int period) {
  return ((period - 1) * previous + 2 * close) / (period + 1);
}

}  // namespace

bool CMAIndicator::CalcValue(double& value, int index, int period, bool resume) {
  if (period <= 0 || index + 1 < period) return false;
  if (m_kind == kSimple) {
    double sum = 0;
    int found = 0;
    // Absent days are skipped, so the window reaches further back until it holds `period` real
    // closes.
    for (int i = index; i >= 0 && found < period; --i) {
      if (const KLineDay* day = Item(i)) {
        sum += day->close;
        ++found;
      }
    }
    if (found < period) return false;
    value = sum / period;
    return true;
  }
  if (m_kind != kExponential) return false;
  if (resume) {
    const KLineDay* day = Item(index);
    // An absent day breaks the chain; the caller must then ask for the next index without
    // `resume`.
    if (!day) return false;
    value = index == 0 ? day->close : EmaStep(value, day->close, period);
    return true;
  }
  const KLineDay* seed = Item(0);
  if (!seed) return false;
  double ema = seed->close;
  for (int i = 1; i <= index; ++i)
    if (const KLineDay* day = Item(i)) ema = EmaStep(ema, day->close, period);
  value = ema;
  return true;
}

std::optional<IndicatorRange> CMAIndicator::GetRange(int first, int last) {
  double low = std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::lowest();
  bool any = false;
  for (const int period : {5, 10}) {
    // Each step continues only from a value of the same period at the index before.
    double value = 0;
    bool resume = false;
    for (int i = first; i <= last; ++i) {
      resume = CalcValue(value, i, period, resume);
      if (!resume) continue;
      any = true;
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  if (!any) return std::nullopt;
  return Widen(low, high, 0.02, 0.03, 0.05);
}

bool CVolIndicator::CalcValue(double& value, int index, int period, bool /*resume*/) {
  if (period <= 0 || index + 1 < period) return false;
  double sum = 0;
  int found = 0;
  for (int i = index; i >= 0 && found < period; --i) {
    if (const KLineDay* day = Item(i)) {
      sum += static_cast<double>(day->volume);
      ++found;
    }
  }
  if (found < period) return false;
  value = sum / period;
  return true;
}

std::optional<IndicatorRange> CVolIndicator::GetRange(int first, int last) {
  // Starting at 1, together with the floor of 3 below, keeps the range from collapsing when there
  // is no volume.
  LONGLONG largest = 1;
  for (int i = first; i <= last; ++i)
    if (const KLineDay* day = Item(i)) largest = std::max(largest, day->volume);
  return IndicatorRange{0, std::max(static_cast<double>(largest) + 1, 3.0)};
}

}  // namespace homedeck::stock
