// The K-line calculators over small day series, and a 120-day series against a moving average,
// MACD and KDJ computed here from their textbook definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lists/kline_averages.h"
#include "lists/kline_oscillators.h"
#include "shared/base_data.h"

using namespace homedeck::stock;

namespace {

// Checks the K-line calculators for averages, volume, price range, MACD and KDJ on series built in
// memory. A list of Day values goes through Records into the array of records that a calculator
// reads after Bind, and values are then asked for by day index, counted from 0. Small series pin
// down the first index that has a value and the margins of the ranges; the long series is compared
// day by day with Textbook, which computes the same figures independently. Bind has to come before
// any calculation, and binding again replaces the series.
struct Day {
  double close, high, low;
  LONGLONG volume;
};

// Prices are stored as whole thousandths, so 7.5 becomes 7500; rounding instead of truncating
// keeps a product that falls just under a whole number from losing a thousandth. CreateData also
// puts the record into the array, as no separate add follows.
ComPtr<IBaseArray> Records(const std::vector<Day>& days) {
  ComPtr<IBaseArray> array;
  EXPECT_TRUE(BaseData::CreateArray(array.Put()));
  for (const Day& day : days) {
    ComPtr<IBaseData> record;
    EXPECT_EQ(array->CreateData(record.Put()), S_OK);
    record->SetDword(u"dwClosePx", static_cast<DWORD>(std::lround(day.close * 1000)));
    record->SetDword(u"dwHighPx", static_cast<DWORD>(std::lround(day.high * 1000)));
    record->SetDword(u"dwLowPx", static_cast<DWORD>(std::lround(day.low * 1000)));
    record->SetInt64(u"n64TotalVolume", day.volume);
  }
  return array;
}

// Close, high and low are equal, which gives KDJ a window of zero height and MACD equal averages.
std::vector<Day> Flat(int count, double price, LONGLONG volume = 100) {
  return std::vector<Day>(count, Day{price, price, price, volume});
}

// A wandering series: closes, highs and lows move differently day to day.
std::vector<Day> Wandering(int count) {
  std::vector<Day> days;
  for (int i = 0; i < count; ++i) {
    const double close = 10 + 2 * std::sin(i * 0.3) + 0.01 * (i % 7);
    // The high is at least 0.2 above the close and the low at least 0.15 below it, so no window of
    // this series is flat.
    days.push_back({close, close + 0.2 + 0.05 * (i % 3), close - 0.15 - 0.04 * (i % 5), 1000 + 37 * i});
  }
  return days;
}

TEST(KLineAverageTest, SimpleAverageNeedsAFullPeriod) {
  CMAIndicator ma(CMAIndicator::kSimple);
  ASSERT_TRUE(ma.Bind(Records({{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}, {4, 4, 4, 0}, {10, 10, 10, 0}}).get()));
  // A value no average here can produce, which shows that a failed call leaves its output
  // untouched.
  double value = -1;
  EXPECT_FALSE(ma.CalcValue(value, 3, 5, false));
  EXPECT_EQ(value, -1);
  ASSERT_TRUE(ma.CalcValue(value, 4, 5, false));
  EXPECT_DOUBLE_EQ(value, (1 + 2 + 3 + 4 + 10) / 5.0);
}

TEST(KLineAverageTest, VolumeAverageAndRanges) {
  CVolIndicator vol;
  ASSERT_TRUE(vol.Bind(Records(Flat(6, 5, 0)).get()));
  const auto zero = vol.GetRange(0, 5);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->low, 0);
  EXPECT_EQ(zero->high, 3);

  // The same object is bound again. Index 2 is the first with three volumes behind it: (10 + 20 +
  // 60) / 3 = 30.
  ASSERT_TRUE(vol.Bind(Records({{1, 1, 1, 10}, {1, 1, 1, 20}, {1, 1, 1, 60}}).get()));
  double value = 0;
  EXPECT_FALSE(vol.CalcValue(value, 1, 3, false));
  ASSERT_TRUE(vol.CalcValue(value, 2, 3, false));
  EXPECT_DOUBLE_EQ(value, 30);
  EXPECT_EQ(vol.GetRange(0, 2)->high, 61);
}

TEST(KLineAverageTest, PriceRangeWidensAndStaysAboveZero) {
  struct Case {
    std::vector<Day> days;
    double low, high;
  };
  // The margin is one hundredth of each bound: a high of 10 becomes 10.1 and a low of 4 becomes
  // 3.96, while a low of 0 stays 0. With all prices at 0 the range still gets a height, 0.03.
  const Case cases[] = {
      {{{0, 0, 0, 0}, {0, 0, 0, 0}}, 0, 0.03},
      {{{5, 8, 4, 0}, {6, 10, 5, 0}}, 4 - 0.04, 10.1},
      {{{2, 3, 0, 0}}, 0, 3.03},
  };
  for (const Case& c : cases) {
    CPriceIndicator price;
    ASSERT_TRUE(price.Bind(Records(c.days).get()));
    const auto range = price.GetRange(0, static_cast<int>(c.days.size()) - 1);
    ASSERT_TRUE(range);
    EXPECT_NEAR(range->low, c.low, 1e-9);
    EXPECT_NEAR(range->high, c.high, 1e-9);
  }
}

// MACD needs 26 items, so index 25 is the first with a value; KDJ needs nine, so index 7 has none.
TEST(KLineOscillatorTest, TooFewItemsGiveNoValue) {
  CMACDIndicator macd;
  ASSERT_TRUE(macd.Bind(Records(Flat(25, 3)).get()));
  MacdValues m;
  EXPECT_FALSE(macd.CalcMACD(m, 24, false));
  ASSERT_TRUE(macd.Bind(Records(Flat(26, 3)).get()));
  EXPECT_TRUE(macd.CalcMACD(m, 25, false));

  CKDJIndicator kdj;
  ASSERT_TRUE(kdj.Bind(Records(Flat(8, 3)).get()));
  KdjValues k;
  EXPECT_FALSE(kdj.CalcKDJ(k, 7, false));
  EXPECT_FALSE(kdj.GetRange(0, 7));

  // A failed Bind also drops the earlier series: index 25 gave a value a moment ago and no longer
  // does.
  EXPECT_FALSE(macd.Bind(nullptr));
  EXPECT_FALSE(macd.CalcMACD(m, 25, false));
}

TEST(KLineOscillatorTest, FlatSeriesRsvIsAHundred) {
  CKDJIndicator kdj;
  ASSERT_TRUE(kdj.Bind(Records(Flat(12, 7.5)).get()));
  KdjValues first, later;
  ASSERT_TRUE(kdj.CalcKDJ(first, 8, false));
  // K and D start at 50 and the flat window counts as 100, so K = (2 * 50 + 100) / 3 = 66.67 and D
  // = (2 * 50 + 66.67) / 3 = 55.56. Each further day closes a third of K's gap to 100 without
  // reaching it.
  EXPECT_NEAR(first.k, 200.0 / 3, 1e-9);
  EXPECT_NEAR(first.d, (100 + 200.0 / 3) / 3, 1e-9);
  EXPECT_NEAR(first.j, 3 * first.k - 2 * first.d, 1e-9);
  ASSERT_TRUE(kdj.CalcKDJ(later, 11, false));
  EXPECT_GT(later.k, first.k);
  EXPECT_GT(later.d, first.d);
  EXPECT_LT(later.k, 100);
}

TEST(KLineOscillatorTest, AllZeroMacdRange) {
  CMACDIndicator macd;
  ASSERT_TRUE(macd.Bind(Records(Flat(40, 12.5)).get()));
  // On a flat series DIF and DEA are 0 throughout, so the range is widened to keep a height.
  const auto range = macd.GetRange(0, 39);
  ASSERT_TRUE(range);
  EXPECT_DOUBLE_EQ(range->low, -0.01);
  EXPECT_DOUBLE_EQ(range->high, 0.04);
}

// The textbook definitions, run from the first day over the whole series.
struct Reference {
  // Each list has one entry per day, so a day's index works in all of them; k and d hold the
  // starting 50 for the first eight days.
  std::vector<double> ema5, dif, dea, k, d;
};

Reference Textbook(const std::vector<Day>& days) {
  Reference r;
  double ema5 = days[0].close, s = days[0].close, l = days[0].close, dea = 0, k = 50, d = 50;
  for (size_t i = 0; i < days.size(); ++i) {
    const double c = days[i].close;
    // Each weight is 2 / (period + 1): 2/6 for 5 days, and below 2/13 for 12, 2/27 for 26 and 2/10
    // for 9.
    if (i > 0) ema5 = ema5 + 2.0 / 6 * (c - ema5);
    s = s + 2.0 / 13 * (c - s);
    l = l + 2.0 / 27 * (c - l);
    dea = dea + 2.0 / 10 * ((s - l) - dea);
    r.ema5.push_back(ema5);
    r.dif.push_back(s - l);
    r.dea.push_back(dea);
    // The window is the nine days i - 8 to i; the check also keeps the unsigned i - 8 from
    // wrapping around.
    if (i >= 8) {
      double hi = days[i].high, lo = days[i].low;
      for (size_t j = i - 8; j <= i; ++j) {
        hi = std::max(hi, days[j].high);
        lo = std::min(lo, days[j].low);
      }
      const double rsv = hi - lo < 0.0001 ? 100 : (c - lo) * 100 / (hi - lo);
      k = (2 * k + rsv) / 3;
      // D takes the K just computed, so these two lines must keep their order.
      d = (2 * d + k) / 3;
    }
    r.k.push_back(k);
    r.d.push_back(d);
  }
  return r;
}

TEST(KLineOscillatorTest, LongSeriesMatchesTheDefinitions) {
  const std::vector<Day> days = Wandering(120);
  const auto records = Records(days);
  // The stored prices are rounded to thousandths; the reference reads the same values.
  std::vector<Day> stored = days;
  // Rounding can shift a price by up to 0.0005, far more than the 1e-9 allowed below.
  for (Day& day : stored) {
    day.close = std::round(day.close * 1000) / 1000.0;
    day.high = std::round(day.high * 1000) / 1000.0;
    day.low = std::round(day.low * 1000) / 1000.0;
  }
  const Reference ref = Textbook(stored);

  CMACDIndicator macd;
  CKDJIndicator kdj;
  CMAIndicator ema(CMAIndicator::kExponential);
  ASSERT_TRUE(macd.Bind(records.get()));
  ASSERT_TRUE(kdj.Bind(records.get()));
  ASSERT_TRUE(ema.Bind(records.get()));
  for (int i = 25; i < 120; ++i) {
    MacdValues m;
    ASSERT_TRUE(macd.CalcMACD(m, i, false)) << i;
    EXPECT_NEAR(m.dif, ref.dif[i], 1e-9) << i;
    EXPECT_NEAR(m.dea, ref.dea[i], 1e-9) << i;
  }
  for (int i = 8; i < 120; ++i) {
    KdjValues v;
    ASSERT_TRUE(kdj.CalcKDJ(v, i, false)) << i;
    EXPECT_NEAR(v.k, ref.k[i], 1e-9) << i;
    EXPECT_NEAR(v.d, ref.d[i], 1e-9) << i;
    EXPECT_NEAR(v.j, 3 * ref.k[i] - 2 * ref.d[i], 1e-9) << i;
  }
  double value = 0;
  ASSERT_TRUE(ema.CalcValue(value, 119, 5, false));
  EXPECT_NEAR(value, ref.ema5[119], 1e-9);

  // A calculation from the data alone starts a bounded warm-up before the index and lands
  // within a thousandth of the full history's weight.
  CMACDIndicator fresh;
  // The qualified name runs only the base class's Bind and skips what CMACDIndicator's own would
  // add, hence the wider tolerance of 0.01.
  fresh.CKLineIndicator::Bind(records.get());
  MacdValues m;
  ASSERT_TRUE(fresh.CalcMACD(m, 119, false));
  EXPECT_NEAR(m.dif, ref.dif[119], 0.01);
  EXPECT_NEAR(m.dea, ref.dea[119], 0.01);
}

// A span whose first indexes have no value still ranges over the values after them,
// each continued from its own period's previous value.
TEST(KLineAverageTest, ExponentialRangeStartsEachPeriodAfresh) {
  const std::vector<Day> days = Wandering(30);
  CMAIndicator ema(CMAIndicator::kExponential);
  // The array is a temporary released after this statement, so the calculator must hold on to what
  // it needs.
  ASSERT_TRUE(ema.Bind(Records(days).get()));
  double low = 1e9, high = -1e9;
  // Values begin at index 4 for period 5 and at index 9 for period 10; the range covers both
  // averages together.
  for (const int period : {5, 10})
    for (int i = period - 1; i < 30; ++i) {
      double v = 0;
      ASSERT_TRUE(ema.CalcValue(v, i, period, false));
      low = std::min(low, v);
      high = std::max(high, v);
    }
  const auto range = ema.GetRange(0, 29);
  ASSERT_TRUE(range);
  // The margin is 2% of the bound's size; the absolute value makes it widen outwards whatever the
  // sign.
  EXPECT_NEAR(range->low, low - std::fabs(low) * 0.02, 1e-9);
  EXPECT_NEAR(range->high, high + std::fabs(high) * 0.02, 1e-9);
}

}  // namespace
