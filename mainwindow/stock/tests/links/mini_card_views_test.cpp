// The stock mini card showing the chart part's three views.
#include <gtest/gtest.h>

#include "../charts/stock_fakes.h"
#include "charts/mini_card_chart_views.h"
#include "charts/mini_stock_info.h"
#include "charts/mini_stock_kline.h"
#include "charts/mini_stock_simulator.h"
#include "links/stock_links.h"
#include "lists/stock_mini_card_dlg.h"
#include "panel/own_stock_sheet.h"
#include "testing/manual_clock.h"

using homedeck::stock::CStockMiniCardDlg;
using homedeck::stock::MiniCardViews;
using stockcharts::MiniCardChartViews;

namespace {

// Drives the real card with the real chart views, so it covers handing on the stock, creating the
// views and switching tabs together.
TEST(MiniCardChartViews, TheCardOpensItsStockInEveryViewAndItsTabsShowThem) {
  testing_support::ScopedManualClock timers;
  // The views hold addresses of both objects through their links. Declared before the card, they
  // are destroyed after it.
  chartfakes::StockServices services;
  chartfakes::RecordedLinks recorded;
  auto views = std::make_unique<MiniCardChartViews>(recorded.links(services.source()));
  // The card takes ownership of the views below, so this plain pointer is valid only while the
  // card lives.
  MiniCardChartViews* shown = views.get();
  CStockMiniCardDlg card({}, std::move(views));
  card.OpenForStock(4321, {40, 50});
  ASSERT_NE(card.GetSafeHwnd(), nullptr);

  // Each cast also checks that the slot holds the view meant for it, not just some window.
  auto* intraday = dynamic_cast<CMiniStockSimulator*>(shown->View(MiniCardViews::kIntraday));
  auto* dayKLine = dynamic_cast<CMiniStockKLine*>(shown->View(MiniCardViews::kDayKLine));
  auto* info = dynamic_cast<CMiniStockInfo*>(shown->View(MiniCardViews::kInfo));
  ASSERT_TRUE(intraday && dayKLine && info);
  EXPECT_EQ(intraday->GetParent(), &card);
  EXPECT_EQ(intraday->GetStock(), 4321u);
  EXPECT_EQ(dayKLine->GetStock(), 4321u);
  EXPECT_EQ(info->GetStock(), 4321u);
  // Nothing has been clicked yet, so the intraday view is the one a newly opened card shows.
  EXPECT_TRUE(intraday->IsWindowVisible());
  EXPECT_FALSE(dayKLine->IsWindowVisible());

  const CRect klineTab = card.TabRect(MiniCardViews::kDayKLine);
  // Two pixels in from the corner is inside the tab; the rectangle comes from the card, so the
  // test survives a change of layout.
  card.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(klineTab.left + 2, klineTab.top + 2));
  EXPECT_TRUE(dayKLine->IsWindowVisible());
  EXPECT_FALSE(intraday->IsWindowVisible());

  // Opened again for another stock, the card hands it on.
  card.OpenForStock(77, {40, 50});
  EXPECT_EQ(dayKLine->GetStock(), 77u);
  EXPECT_EQ(info->GetStock(), 77u);
}

// Linking sets global makers, so all three are emptied at the end to leave later tests unaffected.
TEST(MiniCardChartViews, TheLinkedModuleGivesEachCardTheChartViews) {
  homedeck::stock::LinkStockParts();
  const auto views = homedeck::stock::MakeMiniCardViews();
  EXPECT_NE(dynamic_cast<MiniCardChartViews*>(views.get()), nullptr);
  homedeck::stock::SetMiniCardViewsFactory({});
  stockcharts::SetDayIndicatorMaker({});
  homedeck::stock::SetOwnStockSheetMaker({});
}

}  // namespace
