// The intraday view: minute slots, the price scale and its labels, the radar, and the view's
// handling of notices, clicks and the stock it is opened for.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>

#include "chart_pixels.h"
#include "charts/chart_drawing.h"
#include "charts/intraday_chart.h"
#include "charts/local_time_text.h"
#include "charts/mini_stock_simulator.h"
#include "charts/minute_table.h"
#include "charts/radar_chart.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"
#include "stock_fakes.h"

using namespace stockcharts;
using charts_test::PixelAt;

namespace {

constexpr DWORD kIntradayStock = 321;

// The day is fixed, so no result depends on when the tests run; the clock time is local time.
INT64 Today(int hour, int minute, int second) {
  return QDateTime(QDate(2011, 5, 16), QTime(hour, minute, second)).toSecsSinceEpoch();
}

struct Minute {
  INT64 time;
  DWORD last;  // thousandths
  INT64 volume;
};

// Builds the list a minute notice carries. Prices are thousandths, so 10020 stands for 10.02. The
// low is the last price less 10 in unsigned arithmetic, so a last price under 10 would wrap.
ComPtr<IBaseArray> MinuteList(const std::vector<Minute>& minutes) {
  ComPtr<IBaseArray> list;
  (void)BaseData::CreateArray(list.Put());
  for (const Minute& minute : minutes) {
    ComPtr<IBaseData> item;
    (void)list->CreateData(item.Put());
    item->SetDword(u"dwStkTxtime", DWORD(minute.time));
    item->SetDword(u"dwOpenPx", 10000);
    item->SetDword(u"dwHighPx", minute.last + 10);
    item->SetDword(u"dwLowPx", minute.last - 10);
    item->SetDword(u"dwLastPx", minute.last);
    item->SetInt64(u"n64TotalVolume", minute.volume);
    item->SetInt64(u"n64TotalAmount", minute.volume * 10);
  }
  return list;
}

// A radar notice carries stock indexes and no scores, so the view has to fetch the scores again
// when its stock is listed.
ComPtr<IBaseArray> Indexes(std::initializer_list<DWORD> indexes) {
  ComPtr<IBaseArray> list;
  (void)BaseData::CreateArray(list.Put());
  for (const DWORD index : indexes) (void)list->AddDword(index);
  return list;
}

// Gives the five score fields one common value, so checking a single field is enough to see which
// record was read.
ComPtr<IBaseData> ScoreRecord(DWORD score) {
  ComPtr<IBaseData> record;
  (void)BaseData::CreateData(record.Put());
  for (const LPCWSTR name :
       {u"dwFinanceRisk", u"dwPriceRisk", u"dwAgencyRating", u"dwCompanyOperation", u"dwMoneyFlow"})
    record->SetDword(name, score);
  return record;
}

}  // namespace

// The session has 240 slots, 120 for each half. 9:25 falls to slot 0 and 15:00:10 stays in slot
// 239. In the midday break 12:29:59 still counts as slot 119, while 12:45 already belongs to 120,
// the slot of 13:00.
TEST(MinuteSlots, TimesLandInTheirTradingMinute) {
  const struct {
    int hour, minute, second, slot;
  } cases[] = {{9, 25, 0, 0},    {9, 30, 30, 0},    {9, 31, 0, 1},    {11, 29, 59, 119},
               {11, 30, 0, 119}, {12, 29, 59, 119}, {12, 45, 0, 120}, {13, 0, 0, 120},
               {13, 1, 0, 121},  {14, 59, 59, 239}, {15, 0, 10, 239}};
  for (const auto& c : cases)
    EXPECT_EQ(MinuteIndexOfTime(Today(c.hour, c.minute, c.second)), c.slot)
        << c.hour << ":" << c.minute << ":" << c.second;
}

TEST(MinuteSlots, RecordsFillTheirSlotsAndTheLastSlotOnlyMovesOn) {
  MinuteTable table;
  ASSERT_EQ(table.Apply(MinuteList({{Today(9, 31, 20), 10020, 500}, {Today(13, 0, 5), 10050, 900}}).get()), S_OK);
  EXPECT_EQ(table.LastSlot(), 120);
  EXPECT_EQ(table.Slot(1).flag, 20);  // the seconds of the record's time
  EXPECT_FLOAT_EQ(table.Slot(1).last, 10.02f);
  EXPECT_FLOAT_EQ(table.Slot(120).volume, 900.0f);
  EXPECT_FLOAT_EQ(table.OpenPrice(), 10.0f);
  EXPECT_TRUE(table.Slot(0).empty());

  // A later notice of an earlier minute overwrites that slot and keeps the others.
  ASSERT_EQ(table.Apply(MinuteList({{Today(9, 31, 40), 10030, 600}}).get()), S_OK);
  EXPECT_EQ(table.LastSlot(), 120);
  EXPECT_FLOAT_EQ(table.Slot(1).last, 10.03f);
  EXPECT_FLOAT_EQ(table.Slot(120).last, 10.05f);
}

// The half range is the larger distance of the two prices from the reference, raised to the next
// multiple of 0.06 while it is under 0.18. For 9.95 to 10.10 around 10.00 the distance is 0.10, so
// 0.12 applies and the scale runs from 9.88 to 10.12; a distance of 0.25 is used as it is.
TEST(IntradayScale, HalfRangeGrowsInWholeRowSteps) {
  const struct {
    double min, max, expectedMin, expectedMax;
  } cases[] = {
      {9.98, 10.05, 9.94, 10.06},  // 0.05 < 6 rows of 0.01
      {9.95, 10.10, 9.88, 10.12},  // under 12 rows
      {9.90, 10.15, 9.82, 10.18},  // under 18 rows
      {9.75, 10.00, 9.75, 10.25},  // wider: the distance itself
  };
  for (const auto& c : cases) {
    const auto scale =
        ScaleIntraday(CMiniStockSimulator::kPriceRect, CMiniStockSimulator::kVolumeRect, 2, c.min, c.max, 10.0);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->priceRows, 6);
    EXPECT_EQ(scale->volumeRows, 2);
    EXPECT_NEAR(scale->min, c.expectedMin, 1e-9) << c.min << " " << c.max;
    EXPECT_NEAR(scale->max, c.expectedMax, 1e-9) << c.min << " " << c.max;
  }
  // An empty price rectangle or a third argument of -1 gives no scale, so callers have to test the
  // result.
  EXPECT_FALSE(ScaleIntraday(CRect(), CMiniStockSimulator::kVolumeRect, 2, 9, 11, 10));
  EXPECT_FALSE(ScaleIntraday(CMiniStockSimulator::kPriceRect, CMiniStockSimulator::kVolumeRect, -1, 9, 11, 10));
  // Without a reference the middle of the prices is the centre.
  EXPECT_NEAR(
      ScaleIntraday(CMiniStockSimulator::kPriceRect, CMiniStockSimulator::kVolumeRect, 2, 9.0, 11.0, 0)->reference,
      10.0, 1e-9);
}

TEST(IntradayScale, LabelsAreGreenBelowBlackOnAndRedAboveTheReference) {
  const CRect& price = CMiniStockSimulator::kPriceRect;
  const auto scale = ScaleIntraday(price, CMiniStockSimulator::kVolumeRect, 2, 9.98, 10.05, 10.0);
  ASSERT_TRUE(scale);
  // Labels come from the bottom up: index 0 is the lowest value on the bottom grid line, index 3
  // the reference, index 6 the top. Hence the factor 6 - i below; each text starts 7 pixels above
  // its line.
  const auto labels = GridLabels(price, *scale, 2);
  const QStringList texts = QStringLiteral("9.94 9.96 9.98 10.00 10.02 10.04 10.06").split(QLatin1Char(' '));
  ASSERT_EQ(labels.size(), size_t(texts.size()));
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].text, texts[int(i)]);
    EXPECT_EQ(labels[i].colour, i < 3 ? COLORREF(0x00FF00) : i == 3 ? COLORREF(0) : kRed) << i;
    EXPECT_EQ(labels[i].y, price.top + price.Height() * int(6 - i) / 6 - 7);
  }
}

// From 1000 up the decimals are cut off, so 1234.56 reads 1234 and not 1235. The value before
// rounding decides: 999.999 is still below 1000 and keeps its decimals, giving 1000.00. A negative
// that rounds to zero loses its minus sign.
TEST(IntradayScale, LabelTexts) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1234.56, "1234"}, {1000.0, "1000"},  {999.999, "1000.00"},
               {-0.004, "0.00"},  {-0.006, "-0.01"}, {10, "10.00"}};
  for (const auto& c : cases) EXPECT_EQ(GridValueText(c.value, 2), QString::fromLatin1(c.text)) << c.value;
}

TEST(Radar, ScoresAboveHundredCountAsHundred) {
  const RadarScores scores = ReadRadarScores(ScoreRecord(150).get());
  EXPECT_EQ(scores.financeRisk, 100u);
  EXPECT_EQ(scores.moneyFlow, 100u);
  const auto points = RadarPoints(scores);
  EXPECT_EQ(points[0].x, 143);
  EXPECT_EQ(points[0].y, 195);
  EXPECT_EQ(points[1].x, 208);
  EXPECT_EQ(points[3].y, 320);
  EXPECT_EQ(points[4].x, 77);
}

TEST(Radar, FillsThePentagonTranslucentLightBlue) {
  QImage image(300, 360, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The inner scope ends the device context before the pixels are read.
    CDC dc(&image);
    DrawRadar(&dc, ReadRadarScores(ScoreRecord(100).get()));
  }
  // 0xD4F1F8 at alpha 150 over white.
  const auto blend = [](int channel) { return (channel * 150 + 255 * 105) / 255; };
  // Red 0xD4 is 212 and blends to (212 * 150 + 255 * 105) / 255 = 229; the tolerance of 2 leaves
  // room for rounding in the premultiplied image.
  const QColor inside = image.pixelColor(143, 265);
  EXPECT_NEAR(inside.red(), blend(0xD4), 2);
  EXPECT_NEAR(inside.green(), blend(0xF1), 2);
  EXPECT_NEAR(inside.blue(), blend(0xF8), 2);
  EXPECT_EQ(PixelAt(image, 143, 185), kWhite);  // above the top corner
  // The outline's bottom edge, between the price risk and finance risk corners.
  EXPECT_LT(image.pixelColor(143, 320).lightness(), 100);
}

class IntradayView : public ::testing::Test {
 protected:
  // The previous close of 10000 thousandths becomes a reference price of 10.00. The fakes belong
  // to the fixture, so they outlive the views a test body creates.
  IntradayView() {
    services.reference->preClose[kIntradayStock] = 10000;
    services.minutes->scores[WORD(kIntradayStock)] = ScoreRecord(80);
  }
  QImage paint(CMiniStockSimulator& view) {
    QImage image(300, 360, QImage::Format_ARGB32_Premultiplied);
    // Black, so a white pixel in a test proves that the view painted it.
    image.fill(Qt::black);
    CDC dc(&image);
    view.Paint(&dc);
    return image;
  }

  // A top-level window for the views that need one.
  CWnd* host() {
    // Created at the first call and reused afterwards. The check is an EXPECT because the ASSERT
    // macros need a function that returns void.
    if (!m_host.m_hWnd) {
      EXPECT_TRUE(m_host.CreateEx(0, QStringLiteral("Card"), {}, WS_POPUP, CRect(0, 0, 300, 360), nullptr, 0));
    }
    return &m_host;
  }

  chartfakes::StockServices services;
  chartfakes::RecordedLinks recorded;

 private:
  CWnd m_host;
};

TEST_F(IntradayView, NoticesReachOnlyTheOpenedStock) {
  CMiniStockSimulator view(nullptr, recorded.links(services.source()));
  const auto minutes = MinuteList({{Today(9, 35, 0), 10030, 700}});
  // Before any stock is opened, nothing is taken, whatever stock the notice names.
  EXPECT_EQ(view.OnMinuteDataUpdated(2661, minutes.get()), 0);
  // Index 0 is what OpenStock takes for no stock, so a view without one must not treat this notice
  // as a match.
  EXPECT_EQ(view.OnMinuteDataUpdated(0, minutes.get()), 0);
  EXPECT_TRUE(view.Minutes().Slot(5).empty());

  view.OpenStock(kIntradayStock);
  EXPECT_FLOAT_EQ(view.ReferencePrice(), 10.0f);
  EXPECT_EQ(view.Scores().companyOperation, 80u);
  (void)view.OnMinuteDataUpdated(kIntradayStock + 1, minutes.get());
  EXPECT_TRUE(view.Minutes().Slot(5).empty());
  (void)view.OnMinuteDataUpdated(kIntradayStock, minutes.get());
  EXPECT_FLOAT_EQ(view.Minutes().Slot(5).last, 10.03f);

  // The service now holds 150, but the view keeps its 80 until a notice lists its stock; then it
  // reads the record again and caps the score at 100.
  services.minutes->scores[WORD(kIntradayStock)] = ScoreRecord(150);
  (void)view.OnRadarChartDataUpdate(Indexes({kIntradayStock + 1}).get());
  EXPECT_EQ(view.Scores().companyOperation, 80u);
  (void)view.OnRadarChartDataUpdate(Indexes({7, kIntradayStock}).get());
  EXPECT_EQ(view.Scores().companyOperation, 100u);
}

TEST_F(IntradayView, OpeningAStockLoadsTheMinutesHeldSoFar) {
  services.minutes->minutes[kIntradayStock] =
      MinuteList({{Today(9, 30, 10), 10010, 100}, {Today(9, 31, 10), 10020, 300}});
  // The market time decides how far the chart reaches: the records end in slot 1, yet 9:32 moves
  // the last slot to 2, which stays empty.
  services.market->marketTime = DWORD(Today(9, 32, 0));
  CMiniStockSimulator view(nullptr, recorded.links(services.source()));
  view.OpenStock(kIntradayStock);
  EXPECT_EQ(view.Minutes().LastSlot(), 2);
  EXPECT_FLOAT_EQ(view.Minutes().Slot(1).last, 10.02f);
  EXPECT_TRUE(view.Minutes().Slot(2).empty());

  view.OpenStock(0);
  EXPECT_TRUE(view.Minutes().Slot(1).empty());
  EXPECT_FLOAT_EQ(view.ReferencePrice(), 0.0f);
}

TEST_F(IntradayView, TheMinuteChartWaitsForTheStockServersInitialisation) {
  CMiniStockSimulator view(nullptr, recorded.links(services.source()));
  view.OpenStock(kIntradayStock);
  (void)view.OnMinuteDataUpdated(kIntradayStock,
                                 MinuteList({{Today(9, 30, 0), 10020, 100}, {Today(9, 31, 0), 10040, 300}}).get());
  const CRect& price = CMiniStockSimulator::kPriceRect;
  const int middle = price.top + price.Height() / 2;

  services.center->initDone = FALSE;
  const QImage waiting = paint(view);
  EXPECT_EQ(PixelAt(waiting, price.left + 50, middle), kWhite);  // the time axis's white area only
  EXPECT_EQ(PixelAt(waiting, price.left, price.top + 20), kWhite);

  services.center->initDone = TRUE;
  const QImage drawn = paint(view);
  EXPECT_EQ(PixelAt(drawn, price.left + 50, middle), kGrey);                  // the middle line
  EXPECT_EQ(PixelAt(drawn, price.left, price.top + 20), COLORREF(0xC4C4C4));  // the frame
  // The price line starts at the reference (10.00) and rises to 10.02 in the first minute.
  bool blue = false;
  // The scan covers the column above the middle line and stops short of it, so a blue pixel found
  // here means a price above the reference.
  for (int y = price.top; y < middle; ++y) blue = blue || PixelAt(drawn, price.left + 1, y) == kDarkBlue;
  EXPECT_TRUE(blue);
}

TEST_F(IntradayView, ClicksOpenThePagesOfTheOpenedStock) {
  CMiniStockSimulator view(nullptr, recorded.links(services.source()));
  ASSERT_TRUE(view.Create(CMiniStockSimulator::kTemplate, host()));
  (void)view.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(40, 150));
  EXPECT_TRUE(recorded.opened.empty());  // no stock yet

  view.OpenStock(kIntradayStock);
  (void)view.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(40, 150));
  (void)view.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(150, 200));
  (void)view.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  // The click at (5, 5) hits neither area and the one before OpenStock did nothing, so two pages
  // are recorded, in click order.
  ASSERT_EQ(recorded.opened.size(), 2u);
  EXPECT_EQ(recorded.opened[0], std::pair(StockEntry::Chart105002, kIntradayStock));
  EXPECT_EQ(recorded.opened[1], std::pair(StockEntry::Diagnosis105006, kIntradayStock));
}

TEST_F(IntradayView, SinksAreRegisteredWhileTheViewLives) {
  {
    // The inner scope destroys the view, which must then take back both registrations; comparing
    // the whole lists checks their order as well.
    CMiniStockSimulator view(nullptr, recorded.links(services.source()));
    ASSERT_TRUE(view.Create(CMiniStockSimulator::kTemplate, host()));
    EXPECT_EQ(recorded.registered, (std::vector<IID>{uuidof<IStockMinuteEvent>(), uuidof<IStockRadarChartSink>()}));
  }
  EXPECT_EQ(recorded.unregistered, recorded.registered);
}

TEST(LocalTimeText, FormatsLocalTimeAndRefusesANullFormat) {
  EXPECT_EQ(FormatLocalTime(L"%H:%M", Today(9, 35, 0)), QStringLiteral("09:35"));
  EXPECT_TRUE(FormatLocalTime(nullptr, Today(9, 35, 0)).isEmpty());
  EXPECT_TRUE(FormatLocalTime(L"", Today(9, 35, 0)).isEmpty());
}
