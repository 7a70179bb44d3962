// The finance view: which reports it shows, its two axes and units, bar heights (a flat series
// included) and quarter labels, and the bars it draws for the stock it is opened for.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include "chart_pixels.h"
#include "charts/chart_drawing.h"
#include "charts/finance_figures.h"
#include "charts/mini_stock_info.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"
#include "stock_fakes.h"
#include "testing/ui/recording_window.h"

using namespace stockcharts;
using charts_test::PixelAt;

namespace {

constexpr WORD kFinanceStock = 77;

DWORD DateOf(int year, int month) { return DWORD(QDateTime(QDate(year, month, 15), QTime(12, 0)).toSecsSinceEpoch()); }

ComPtr<IBaseArray> AssetList(const std::vector<AssetRecord>& records) {
  ComPtr<IBaseArray> list;
  (void)BaseData::CreateArray(list.Put());
  for (const AssetRecord& record : records) {
    ComPtr<IBaseData> item;
    (void)list->CreateData(item.Put());
    item->SetDword(u"dwTxDate", record.date);
    item->SetInt64(u"i64NetAsset", record.netAsset);
    item->SetInt64(u"i64NetProfit", record.netProfit);
  }
  return list;
}

}  // namespace

TEST(FinanceFigures, OnlyTheLastFiveReportsAreShownOldestFirst) {
  std::vector<AssetRecord> seven;
  for (int i = 0; i < 7; ++i) seven.push_back({DateOf(2010, 1 + i), 1000 + i, 10 + i});
  const auto shown = LastAssetRecords(AssetList(seven).get());
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown.front().netAsset, 1002);
  EXPECT_EQ(shown.back().netAsset, 1006);
  EXPECT_TRUE(LastAssetRecords(nullptr).empty());
}

TEST(FinanceFigures, AxesCountInPowersOfTenWithTheirUnits) {
  const struct {
    INT64 maximum;
    int exponent;
    const char16_t* suffix;
  } cases[] = {{100, 0, u""},
               {101, 1, u""},
               {123456, 4, u"(万元)"},
               {999999999, 7, u"(千万元)"},
               {123456789012, 10, u"(百亿元)"},
               {-5000, 0, u""}};
  for (const auto& c : cases) {
    EXPECT_EQ(ScaleExponent(c.maximum), c.exponent) << c.maximum;
    EXPECT_EQ(UnitSuffix(c.exponent), QString::fromUtf16(c.suffix)) << c.maximum;
  }
}

TEST(FinanceFigures, AssetAxisStartsAtZeroAndProfitAxisAtTheLoss) {
  const FinanceScales scales = ScaleFinance({{DateOf(2011, 2), 123456, 5000}, {DateOf(2011, 5), 98765, -3000}}, {});
  EXPECT_EQ(scales.asset.exponent, 4);
  EXPECT_DOUBLE_EQ(scales.asset.max, 12.3456);
  EXPECT_DOUBLE_EQ(scales.asset.min, 0);
  EXPECT_EQ(scales.profit.exponent, 2);
  EXPECT_DOUBLE_EQ(scales.profit.min, -30);
  EXPECT_DOUBLE_EQ(scales.profit.max, 50);
  // No report keeps the axes drawn before.
  EXPECT_DOUBLE_EQ(ScaleFinance({}, scales).asset.max, 12.3456);
}

TEST(FinanceFigures, BarsAreAtLeastOnePixelTallEvenOnAFlatAxis) {
  const FinanceAxis axis{-30, 50, 2};
  EXPECT_EQ(FinanceBarTop(5000, axis, 135, 120), 15);    // the maximum: full height
  EXPECT_EQ(FinanceBarTop(-3000, axis, 135, 120), 134);  // the minimum: one pixel
  EXPECT_EQ(FinanceBarTop(1000, axis, 135, 120), 135 - int(40.0 / 80 * 120));
  // One report, or every value equal: the axis has no span.
  const FinanceAxis flat{7, 7, 0};
  EXPECT_EQ(FinanceBarTop(7, flat, 135, 120), 134);
}

TEST(FinanceFigures, QuarterLabels) {
  const struct {
    int year, month;
    const char* label;
  } cases[] = {{2011, 5, "11Q2"}, {2011, 1, "11Q1"}, {2009, 9, "09Q3"}, {2012, 12, "12Q4"}};
  for (const auto& c : cases) EXPECT_EQ(QuarterLabel(DateOf(c.year, c.month), {}), QString::fromLatin1(c.label));
}

TEST(MiniStockInfo, DrawsTheBarsOfTheOpenedStockOnly) {
  chartfakes::StockServices services;
  services.assets->assets[kFinanceStock] = AssetList({{DateOf(2011, 2), 200, 100}, {DateOf(2011, 5), 400, 300}});
  chartfakes::RecordedLinks recorded;
  CMiniStockInfo view(nullptr, recorded.links(services.source()));
  const CRect client(0, 0, 280, 300);
  const auto paint = [&] {
    QImage image(client.Width(), client.Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);  // as the erase leaves it
    CDC dc(&image);
    view.Paint(&dc, client);
    return image;
  };
  // Chart frame: x from 37, bottom at 135; report k's asset bar at 44 + 40k, profit bar at 59 + 40k.
  const QImage empty = paint();
  EXPECT_EQ(PixelAt(empty, 50, 130), kWhite);

  view.OpenStock(kFinanceStock);
  const QImage drawn = paint();
  EXPECT_EQ(PixelAt(drawn, 50, 130), CMiniStockInfo::kAssetColour);
  EXPECT_EQ(PixelAt(drawn, 65, 134), CMiniStockInfo::kProfitColour);  // the profit minimum: one pixel
  EXPECT_EQ(PixelAt(drawn, 65, 133), kWhite);
  EXPECT_EQ(PixelAt(drawn, 105, 20), CMiniStockInfo::kProfitColour);
  EXPECT_EQ(PixelAt(drawn, 90, 20), CMiniStockInfo::kAssetColour);  // the larger asset reaches the top
  EXPECT_EQ(PixelAt(drawn, 50, 20), kWhite);                        // the smaller one half way
  EXPECT_EQ(PixelAt(drawn, 130, 130), kWhite);                      // no third report
}

TEST(MiniStockInfo, ASingleReportDrawsOnePixelProfitBars) {
  chartfakes::StockServices services;
  services.assets->assets[kFinanceStock] = AssetList({{DateOf(2011, 5), 500, 300}});
  chartfakes::RecordedLinks recorded;
  CMiniStockInfo view(nullptr, recorded.links(services.source()));
  view.OpenStock(kFinanceStock);
  QImage image(280, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  CDC dc(&image);
  view.Paint(&dc, CRect(0, 0, 280, 300));
  EXPECT_EQ(PixelAt(image, 65, 134), CMiniStockInfo::kProfitColour);
  EXPECT_EQ(PixelAt(image, 65, 133), kWhite);
}

// The view's background comes from its own colour message: the white brush, with red as the
// text background; other kinds get the dialog's answer.
TEST(MiniStockInfo, ItsColourMessageGivesTheWhiteBackground) {
  testing_ui::RecordingWindow host{{}};
  host.MoveWindow(0, 0, 300, 320);
  host.ShowWindow(SW_SHOW);
  chartfakes::StockServices services;
  chartfakes::RecordedLinks recorded;
  CMiniStockInfo view(&host, recorded.links(services.source()));
  ASSERT_TRUE(view.Create(CMiniStockInfo::kTemplate, &host));
  view.MoveWindow(0, 0, 280, 300);
  view.ShowWindow(SW_SHOW);

  QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&image);
  const auto* brush =
      reinterpret_cast<const CBrush*>(view.SendMessage(WM_CTLCOLORDLG, WPARAM(&dc), LPARAM(view.m_hWnd)));
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->colour, kWhite);
  EXPECT_EQ(dc.GetBkColor(), COLORREF(0x0000FF));
  EXPECT_EQ(view.SendMessage(WM_CTLCOLORSTATIC, WPARAM(&dc), LPARAM(view.m_hWnd)), 0);

  // Erased and painted, the view is white where nothing is drawn.
  const QImage shown = view.Widget()->grab().toImage();
  EXPECT_EQ(PixelAt(shown, 270, 290), kWhite);
  EXPECT_EQ(PixelAt(shown, 20, 150), kWhite);
}
