// The day K-line chart's indicators computed by the list part's calculators, as the module
// links them.
#include <gtest/gtest.h>

#include "../charts/stock_fakes.h"
#include "charts/view_links.h"
#include "links/stock_links.h"
#include "lists/day_kline_indicators.h"
#include "panel/own_stock_sheet.h"

using homedeck::stock::DayKLineIndicators;

namespace {

// Forty days closing 10, 11, ... 49, each half a unit either side (MACD needs 26).
ComPtr<IBaseArray> RisingDays() {
  std::vector<chartfakes::Day> days;
  for (DWORD d = 0; d < 40; ++d) {
    const DWORD close = 10000 + 1000 * d;
    days.push_back({close, close + 500, close - 500, close, 100});
  }
  return chartfakes::DayList(days);
}

TEST(DayKLineIndicators, ARisingSeriesGivesItsAveragesAndOscillatorsInTheChartsTerms) {
  const auto indicators = DayKLineIndicators::Bind(RisingDays().get());
  ASSERT_TRUE(indicators);

  ASSERT_TRUE(indicators->Average(4, 5));
  EXPECT_DOUBLE_EQ(*indicators->Average(4, 5), 12.0);

  const auto price = indicators->PriceRange(0, 39);
  ASSERT_TRUE(price);
  EXPECT_LE(price->min, 9.5);
  EXPECT_GE(price->max, 49.5);

  // The fast average leads a rise and the signal line lags it.
  const auto macd = indicators->Macd(39);
  const auto macdRange = indicators->MacdRange(0, 39);
  ASSERT_TRUE(macd && macdRange);
  EXPECT_GT(macd->dif, macd->dea);
  EXPECT_GT(macd->dea, 0.0);
  EXPECT_LE(macdRange->min, macd->dea);
  EXPECT_GE(macdRange->max, macd->dif);

  // Closing at the top of every window keeps K above D above 50, and J above K.
  const auto kdj = indicators->Kdj(39);
  const auto kdjRange = indicators->KdjRange(0, 39);
  ASSERT_TRUE(kdj && kdjRange);
  EXPECT_GT(kdj->k, kdj->d);
  EXPECT_GT(kdj->d, 50.0);
  EXPECT_GT(kdj->j, kdj->k);
  EXPECT_LE(kdjRange->min, kdj->d);
  EXPECT_GE(kdjRange->max, kdj->j);
}

TEST(DayKLineIndicators, TheLinkedChartsBindTheCalculatorsAndNothingWithoutDays) {
  homedeck::stock::LinkStockParts();
  const stockcharts::DayIndicatorMaker maker = stockcharts::DefaultViewLinks().indicators;
  const auto bound = maker(7, RisingDays().get());
  ASSERT_TRUE(bound);
  EXPECT_TRUE(bound->Macd(39));
  EXPECT_FALSE(maker(7, chartfakes::DayList({}).get()));
  stockcharts::SetDayIndicatorMaker({});
  homedeck::stock::SetOwnStockSheetMaker({});
}

}  // namespace
