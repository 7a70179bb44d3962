// The day K-line chart: layout, bar places, candles and volume bars drawn from the stock's day
// records, and the stock the chart is given.
#include <gtest/gtest.h>

#include <QImage>

#include "charts/chart_drawing.h"
#include "charts/mini_kline_chart.h"
#include "port/ui/gdi.h"
#include "stock_fakes.h"

using namespace stockcharts;

namespace {

constexpr WORD kKLineStock = 1234;

// Fixed ranges; averages and indicator values only where a test sets them.
class FixedIndicators final : public DayIndicators {
 public:
  // PriceY converts with this same range, so the two have to change together.
  std::optional<ValueRange> PriceRange(int, int) override { return ValueRange{9.0, 11.0}; }
  std::optional<ValueRange> AverageRange(int, int) override { return std::nullopt; }
  std::optional<double> Average(int day, int period) override {
    return period == 5 && day > 0 ? average : std::nullopt;
  }
  std::optional<ValueRange> VolumeRange(int, int) override { return ValueRange{0, 1000}; }
  std::optional<double> VolumeAverage(int, int) override { return std::nullopt; }
  std::optional<ValueRange> MacdRange(int, int) override { return ValueRange{-1, 1}; }
  std::optional<MacdValues> Macd(int) override { return macd; }
  std::optional<ValueRange> KdjRange(int, int) override { return ValueRange{0, 100}; }
  std::optional<KdjValues> Kdj(int) override { return kdj; }

  std::optional<double> average;
  std::optional<MacdValues> macd;
  std::optional<KdjValues> kdj;
};

// The maker copies the values and builds a new calculator for each call, ignoring stock and
// records. With the default argument there are ranges but no averages, MACD or KDJ values, so no
// such lines cross the candles a test samples.
DayIndicatorMaker FixedMaker(const FixedIndicators& values = {}) {
  return [values](DWORD, IBaseArray*) { return std::make_unique<FixedIndicators>(values); };
}

// Day d rises (open 9.5, close 10.5) when even and falls (open 10.5, close 9.5) when odd; high
// 10.8, low 9.2; the volume 500.
std::vector<chartfakes::Day> Days(int count) {
  std::vector<chartfakes::Day> days;
  // Fields run open, high, low, close, volume, with prices in thousandths. Alternating by parity
  // puts a falling day beside each rising one.
  for (int d = 0; d < count; ++d)
    days.push_back(d % 2 ? chartfakes::Day{10500, 10800, 9200, 9500, 500}
                         : chartfakes::Day{9500, 10800, 9200, 10500, 500});
  return days;
}

struct Rendered {
  QImage image{300, 400, QImage::Format_ARGB32_Premultiplied};
  COLORREF at(int x, int y) const {
    const QRgb p = image.pixel(x, y);
    return RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p)));
  }
};

// Layout runs first because the paint calls draw into the panes it sets, and its size must match
// the image. The black start makes white pixels proof of painting.
Rendered Paint(CMiniKLineChart& chart) {
  Rendered out;
  out.image.fill(Qt::black);
  CDC dc(&out.image);
  chart.Layout(0, 0, 300, 400);
  chart.PaintBackground(&dc);
  chart.PaintIndicatorPanes(&dc);
  chart.PaintKPane(&dc);
  return out;
}

// y of a price on the fixed scale 9 to 11.
int PriceY(const CMiniKLineChart& chart, double price) {
  // With the plot 119 pixels tall and ending at 155, 10.5 gives 155 - int(89.25) = 66 and 9.5
  // gives 126.
  const CRect& plot = chart.PlotRect();
  return plot.bottom - int(plot.Height() * (price - 9.0) / 2.0);
}

}  // namespace

TEST(MiniKLineChart, LayoutSplitsTheClientIntoPriceAndThreeIndicatorPanes) {
  CMiniKLineChart chart({}, {});
  chart.Layout(0, 0, 300, 400);
  // unit = (400 - 18 - 19) / 4.8 = 75
  EXPECT_EQ(chart.PricePane(), CRect(1, 19, 299, 157));
  EXPECT_EQ(chart.PlotRect(), CRect(3, 36, 297, 155));
  ASSERT_EQ(chart.IndicatorPanes().size(), 3u);
  // The indicator panes are 75 tall each and end at 382, 18 above the client's bottom. The price
  // pane takes what is left from 19 to 157, including the remainder of the division.
  EXPECT_EQ(chart.IndicatorPanes()[0], CRect(1, 157, 299, 232));
  EXPECT_EQ(chart.IndicatorPanes()[2], CRect(1, 307, 299, 382));
}

// Of 60 days the last 27, 33 to 59, are shown, and the bar of day d starts at 3 + (d - 33) * 10.
// The centre (3 + 10) / 2 is cut to 6.
TEST(MiniKLineChart, BarsStandOnlyForTheShownDays) {
  CMiniKLineChart chart({}, {});
  chart.Layout(0, 0, 300, 400);
  for (const int day : {-1, 32, 60}) EXPECT_FALSE(chart.GetBarGeometry(day)) << day;
  const auto first = chart.GetBarGeometry(33);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->x0, 3);
  EXPECT_EQ(first->x1, 10);  // 7 wide at a pitch of 10
  EXPECT_EQ(first->centre, 6);
  const auto last = chart.GetBarGeometry(59);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->x0, 3 + 26 * 10);
}

TEST(MiniKLineChart, RisingCandlesAreOutlinedRedAndFallingOnesFilledGreen) {
  chartfakes::StockServices services;
  services.dayKLine->records[kKLineStock] = chartfakes::DayList(Days(60));
  CMiniKLineChart chart(services.source(), FixedMaker());
  chart.SetStock(kKLineStock);
  const Rendered out = Paint(chart);

  const int bodyTop = PriceY(chart, 10.5);
  const int bodyBottom = PriceY(chart, 9.5) + 1;
  const auto rising = chart.GetBarGeometry(34);  // even day
  const auto falling = chart.GetBarGeometry(35);
  ASSERT_TRUE(rising && falling);
  // Row 96, half way down the body. Column x0 + 2 is sampled because it lies between the outline
  // at x0 and the wick at x0 + 3.
  const int middle = (bodyTop + bodyBottom) / 2;
  EXPECT_EQ(out.at(rising->x0, middle), kRed);         // outline
  EXPECT_EQ(out.at(rising->x0 + 2, middle), kWhite);   // hollow body
  EXPECT_EQ(out.at(falling->x0 + 2, middle), kGreen);  // filled body
  // Wicks at the centre up to the high and down to the low.
  EXPECT_EQ(out.at(rising->centre, PriceY(chart, 10.7)), kRed);
  EXPECT_EQ(out.at(falling->centre, PriceY(chart, 9.3)), kGreen);
  EXPECT_EQ(out.at(rising->centre, PriceY(chart, 10.95)), kWhite);  // above the high
  // The volume pane: the falling day's bar is filled green, the rising day's outlined red.
  const CRect& volume = chart.IndicatorPanes()[0];
  // A volume of 500 on the 0 to 1000 scale fills about half the pane, so a row 5 above the bottom
  // is inside the bar.
  EXPECT_EQ(out.at(falling->x0 + 2, volume.bottom - 5), kGreen);
  EXPECT_EQ(out.at(rising->x0, volume.bottom - 5), kRed);
  EXPECT_EQ(out.at(rising->x0 + 2, volume.bottom - 5), kWhite);
}

TEST(MiniKLineChart, OnlyDaysThatHaveRecordsGetCandles) {
  chartfakes::StockServices services;
  services.dayKLine->records[kKLineStock] = chartfakes::DayList(Days(40));  // days 0 to 39
  CMiniKLineChart chart(services.source(), FixedMaker());
  chart.SetStock(kKLineStock);
  const Rendered out = Paint(chart);
  const int middle = (PriceY(chart, 10.5) + PriceY(chart, 9.5)) / 2;
  EXPECT_EQ(out.at(chart.GetBarGeometry(39)->x0 + 2, middle), kGreen);
  // Day 41 is odd like day 39, so with a record this spot would be green.
  EXPECT_EQ(out.at(chart.GetBarGeometry(41)->x0 + 2, middle), kWhite);
}

TEST(MiniKLineChart, DrawsTheStockItIsGivenAndNothingForStockZero) {
  chartfakes::StockServices services;
  // Records of another stock, so a chart that fell back on them would show candles before
  // SetStock.
  services.dayKLine->records[2661] = chartfakes::DayList(Days(60));
  services.dayKLine->records[kKLineStock] = chartfakes::DayList(Days(60));
  CMiniKLineChart chart(services.source(), FixedMaker());

  const Rendered empty = Paint(chart);  // no stock yet
  EXPECT_TRUE(services.dayKLine->asked.empty());
  const int middle = (PriceY(chart, 10.5) + PriceY(chart, 9.5)) / 2;
  EXPECT_EQ(empty.at(chart.GetBarGeometry(35)->x0 + 2, middle), kWhite);

  chart.SetStock(kKLineStock);
  const Rendered drawn = Paint(chart);
  EXPECT_EQ(drawn.at(chart.GetBarGeometry(35)->x0 + 2, middle), kGreen);
  for (const WORD asked : services.dayKLine->asked) EXPECT_EQ(asked, kKLineStock);
}

TEST(MiniKLineChart, PanesFramedGreyWithoutRecordsOrCalculators) {
  chartfakes::StockServices services;
  CMiniKLineChart chart(services.source(), {});
  chart.SetStock(kKLineStock);  // no records
  const Rendered out = Paint(chart);
  for (const CRect& pane : chart.IndicatorPanes()) {
    EXPECT_EQ(out.at(pane.left, pane.top + 30), kGrey);
    EXPECT_EQ(out.at(pane.left + 100, pane.bottom - 1), kGrey);
  }
  EXPECT_EQ(out.at(chart.PricePane().left, chart.PricePane().top + 40), kGrey);
}

TEST(MiniKLineChart, IndicatorLinesJoinTheBarCentres) {
  chartfakes::StockServices services;
  services.dayKLine->records[kKLineStock] = chartfakes::DayList(Days(60));
  FixedIndicators values;
  values.average = 10.5;
  values.macd = MacdValues{0.5, 0.2};
  values.kdj = KdjValues{80, 50, 20};
  CMiniKLineChart chart(services.source(), FixedMaker(values));
  chart.SetStock(kKLineStock);
  const Rendered out = Paint(chart);
  const auto bar = chart.GetBarGeometry(45);
  ASSERT_TRUE(bar);
  // Column 121, in the gap between two bars, so a coloured pixel there comes from a line and not
  // from a candle. The values are the same for each shown day, which keeps the lines level and
  // their height known here.
  const int between = bar->centre - 5;  // half way from the previous day's centre

  const CRect& plot = chart.PlotRect();
  // The average uses two pixels less than the plot height, unlike the candles: 155 - int(117 *
  // 0.75) = 68, where PriceY gives 66.
  EXPECT_EQ(out.at(between, plot.bottom - int((plot.Height() - 2) * 1.5 / 2)), PaneLineColor(0));

  // MACD on -1 to 1: DIF dark blue, DEA magenta, and a red bar from 0 up to 2 x (DIF - DEA).
  const CRect& macd = chart.IndicatorPanes()[1];
  // 75 - 17 = 58 rows carry values. DIF 0.5 lands on row 264, DEA 0.2 on 273, and the bar runs
  // from 278 up to 261; its middle, 269, lies between the two lines, so neither hides it.
  const int height = macd.Height() - 17;
  const auto macdY = [&](double v) { return macd.bottom - int(height * (v + 1) / 2); };
  EXPECT_EQ(out.at(between, macdY(0.5)), kDarkBlue);
  EXPECT_EQ(out.at(between, macdY(0.2)), kMagenta);
  EXPECT_EQ(out.at(bar->centre, (macdY(0) + macdY(0.6)) / 2), kRed);

  // KDJ on 0 to 100: K dark blue, D magenta, J grey.
  const CRect& kdj = chart.IndicatorPanes()[2];
  const auto kdjY = [&](double v) { return kdj.bottom - int((kdj.Height() - 17) * v / 100); };
  EXPECT_EQ(out.at(between, kdjY(80)), kDarkBlue);
  EXPECT_EQ(out.at(between, kdjY(50)), kMagenta);
  EXPECT_EQ(out.at(between, kdjY(20)), kGrey);
}

// With 0.6 as the last argument, -0.0059 still reads 0.00 although plain rounding would give
// -0.01; by -0.007 the minus sign is back.
TEST(ChartDrawing, ScaleValuesJustBelowZeroReadAsZero) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {-0.004, 2, "0.00"}, {-0.0059, 2, "0.00"}, {-0.007, 2, "-0.01"}, {12.345, 0, "12"}, {3.14159, 2, "3.14"}};
  for (const auto& c : cases)
    EXPECT_EQ(ScaleValueText(c.value, c.decimals, 0.6), QString::fromLatin1(c.text)) << c.value;
}

TEST(ChartDrawing, PaneLineColoursRepeatEverySixLines) {
  EXPECT_EQ(PaneLineColor(0), kDarkBlue);
  EXPECT_EQ(PaneLineColor(1), kMagenta);
  EXPECT_EQ(PaneLineColor(5), COLORREF(0xFFFF00));
  EXPECT_EQ(PaneLineColor(7), kMagenta);
}
