/*
 * Computes MACD and KDJ day by day from smoothing recurrences, and the ranges of their lines. Bind
 * runs GetRange over the whole series; Scan then takes the indexes upwards, each calculation
 * continuing from the one before and storing its result. Later requests are answered from the
 * cache where a value was stored. Without an earlier value to continue from, a calculation warms
 * up over enough past days for its starting values to fade.
 */
#include "lists/kline_oscillators.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace homedeck::stock {

namespace {

// The fewest steps after which every factor's weight is below one thousandth: how far back a
// computation from the data has to start.
int WarmUpSteps(std::initializer_list<double> factors) {
  int steps = 1;
  for (const double factor : factors) {
    if (factor <= 0) continue;
    // For factor 2/3 the loop ends at k = 18, since (2/3)^17 is still about 0.00102.
    double weight = factor;
    int k = 1;
    while (weight >= 0.001 && k < 100000) {
      weight *= factor;
      ++k;
    }
    steps = std::max(steps, k);
  }
  return steps;
}

double Smooth(double previous, double value, int period) {
  return ((period - 1) * previous + 2 * value) / (period + 1);
}

// Runs a calculation over every index of a span, each step continuing from the one before
// when that one gave values; the low and high of what `lines` gives, none when no step did.
template <typename Values, typename Calc, typename Lines>
std::optional<IndicatorRange> Scan(int first, int last, Calc calc, Lines lines) {
  IndicatorRange span{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
  Values values;
  bool resume = false;
  bool any = false;
  for (int i = first; i <= last; ++i) {
    // A failed step clears `resume`, so the next index is computed from scratch and not from stale
    // values.
    resume = calc(values, i, resume);
    if (!resume) continue;
    any = true;
    for (const double line : lines(values)) {
      span.low = std::min(span.low, line);
      span.high = std::max(span.high, line);
    }
  }
  if (!any) return std::nullopt;
  return span;
}

}  // namespace

bool CMACDIndicator::Bind(IBaseArray* records) {
  if (!CKLineIndicator::Bind(records)) return false;
  GetRange(0, ItemCount() - 1);
  return true;
}

bool CMACDIndicator::CalcMACD(MacdValues& out, int index, bool resume) {
  if (m_short <= 0 || m_long <= 0 || m_dea <= 0) return false;
  // The longest period sets the first index that can have a value: 25 for periods 12, 26 and 9.
  if (index + 1 < std::max({m_short, m_long, m_dea}) || index >= ItemCount()) return false;
  if (const CachedLines* cached = Cached(index)) {
    out = {(*cached)[0], (*cached)[1], (*cached)[2], (*cached)[3]};
    return true;
  }
  const auto step = [this](MacdValues& v, double close) {
    v.shortEma = Smooth(v.shortEma, close, m_short);
    v.longEma = Smooth(v.longEma, close, m_long);
    v.dif = v.shortEma - v.longEma;
    v.dea = Smooth(v.dea, v.dif, m_dea);
  };
  // Working on a copy leaves `out` untouched when the day turns out to be absent.
  MacdValues values = out;
  if (resume) {
    const KLineDay* day = Item(index);
    if (!day) return false;
    step(values, day->close);
  } else {
    const int steps = WarmUpSteps({(m_short - 1.0) / (m_short + 1), (m_long - 1.0) / (m_long + 1)});
    // With periods 12 and 26 the slower factor, 25/27, needs 90 steps, so index 200 starts from
    // index 111.
    const int warmUp = std::max(0, index - (steps - 1));
    const KLineDay* seed = Item(warmUp);
    if (!seed) return false;
    // Both averages start at the seed's close, so the first pass over that same day leaves them
    // unchanged, and DIF and DEA start at 0.
    values = {seed->close, seed->close, 0, 0};
    for (int i = warmUp; i <= index; ++i)
      if (const KLineDay* day = Item(i)) step(values, day->close);
  }
  out = values;
  Store(index, {values.shortEma, values.longEma, values.dif, values.dea});
  return true;
}

std::optional<IndicatorRange> CMACDIndicator::GetRange(int first, int last) {
  const auto span = Scan<MacdValues>(
      first, last, [this](MacdValues& v, int i, bool resume) { return CalcMACD(v, i, resume); },
      [](const MacdValues& v) {
        return std::array<double, 3>{v.dif, v.dea, 2 * (v.dif - v.dea)};
      });
  // Without values the range is padded from zero.
  double low = span ? span->low : 0;
  double high = span ? span->high : 0;
  low -= std::fabs(low) * 0.02;
  if (std::fabs(low) < 0.0001) low = -0.01;
  high += std::fabs(high) * 0.02;
  if (std::fabs(high) < 0.0001) high = 0.01;
  // Without values the bounds are -0.01 and 0.01 at this point, a span of 0.02, so the result is
  // -0.01 to 0.04.
  if (high - low < 0.03) high = low + 0.05;
  return IndicatorRange{low, high};
}

bool CKDJIndicator::Bind(IBaseArray* records) {
  if (!CKLineIndicator::Bind(records)) return false;
  GetRange(0, ItemCount() - 1);
  return true;
}

std::optional<double> CKDJIndicator::Rsv(int index) const {
  const KLineDay* day = Item(index);
  if (!day) return std::nullopt;
  double high = day->high, low = day->low;
  int found = 0;
  for (int i = index; i >= 0 && found < m_rsv; --i) {
    if (const KLineDay* item = Item(i)) {
      high = std::max(high, item->high);
      low = std::min(low, item->low);
      ++found;
    }
  }
  if (found < m_rsv) return std::nullopt;
  // A flat window would divide by zero, so it counts as 100. Otherwise high 12, low 10 and close
  // 11.5 give 75.
  if (high - low < 0.0001) return 100.0;
  return (day->close - low) * 100 / (high - low);
}

bool CKDJIndicator::Step(KdjValues& values, int index) const {
  const std::optional<double> rsv = Rsv(index);
  if (!rsv) return false;
  // D is smoothed from the new K, so K comes first. From 50 and 50, an RSV of 75 with both periods
  // at 3 gives K = 58.33 and D = 52.78.
  values.k = ((m_k - 1) * values.k + *rsv) / m_k;
  values.d = ((m_d - 1) * values.d + values.k) / m_d;
  return true;
}

bool CKDJIndicator::CalcKDJ(KdjValues& out, int index, bool resume) {
  if (m_rsv <= 0 || m_k <= 0 || m_d <= 0) return false;
  if (index + 1 < m_rsv || index >= ItemCount()) return false;
  if (const CachedLines* cached = Cached(index)) {
    out = {(*cached)[0], (*cached)[1], (*cached)[2]};
    return true;
  }
  KdjValues values = out;
  if (resume) {
    if (!Step(values, index)) return false;
  } else {
    const int steps = WarmUpSteps({(m_k - 1.0) / m_k, (m_d - 1.0) / m_d});
    values = {50, 50, 0};
    // Days without an RSV, such as those before the first full window, leave K and D as they are;
    // only the day at `index` itself must have one.
    for (int i = std::max(0, index - (steps - 1)); i < index; ++i) Step(values, i);
    if (!Step(values, index)) return false;
  }
  // J isn't clamped: K = 90 and D = 60 give 150 in the first form and 0 in the other.
  values.j = m_jForm == kJFromK ? 3 * values.k - 2 * values.d : 3 * values.d - 2 * values.k;
  out = values;
  Store(index, {values.k, values.d, values.j, 0});
  return true;
}

std::optional<IndicatorRange> CKDJIndicator::GetRange(int first, int last) {
  const auto span = Scan<KdjValues>(
      first, last, [this](KdjValues& v, int i, bool resume) { return CalcKDJ(v, i, resume); },
      [](const KdjValues& v) {
        return std::array<double, 3>{v.k, v.d, v.j};
      });
  if (!span) return std::nullopt;
  return Widen(span->low, span->high, 0.02, 0.03, 0.05);
}

}  // namespace homedeck::stock
