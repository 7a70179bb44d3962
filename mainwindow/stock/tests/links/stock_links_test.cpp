/*
 * Checks that linking the stock module's parts gives the folder tabs a working list sheet with a
 * sort bar. The fixture links the parts, fills fake services with three priced stocks, installs
 * them in a fake core and only then creates the tabs, which read their data from that core. The
 * tests look at the outcome through the sheet: the codes on its current page, before and after
 * clicks on the bar. The makers set by the linking are global, so the fixture empties the sheet
 * maker when it is done.
 */
#include <gtest/gtest.h>

#include "../panel/panel_fakes.h"
#include "links/stock_links.h"
#include "lists/self_stk_list_sheet.h"
#include "panel/self_stk_sort_bar.h"
#include "panel/stock_tab_panel.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_stock_market.h"
#include "testing/stubs/fake_stock_reference.h"
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;
using homedeck::stock::CSelfStkListSheet;

namespace {

// The stock panel's folder tabs with the module's parts joined: three own stocks in the
// default folder, 600001 the dearest and 600000 the cheapest.
class StockLinksTest : public ::testing::Test {
 protected:
  // Everything the tabs read is in place before they are created at the end, so the first page
  // already shows the stocks.
  StockLinksTest() : main({}) {
    homedeck::stock::LinkStockParts();
    main.MoveWindow(0, 0, 300, 600);
    main.ShowWindow(SW_SHOW);
    stocks->folderCounts[1] = 3;
    // Index and code differ by one: index 1 is 600000, 2 is 600001 and 3 is 600002.
    for (DWORD i = 0; i < 3; ++i) reference->Add(i + 1, {0x1100, u"60000%1"_s.arg(i), u"S%1"_s.arg(i)});
    // Keyed by index, so 600000 costs 1000, 600001 costs 3000 and 600002 costs 2000. Sorting by
    // price thus gives an order that differs from the order by code in both directions.
    for (const auto& [index, price] : {std::pair<DWORD, DWORD>{1, 1000}, {2, 3000}, {3, 2000}})
      (void)market->Quote(index)->SetDword(u"dwLastPx", price);
    core->install<ISelfStockFolder>(folders.get());
    core->install<ISelfStockMgr>(stocks.get());
    core->install<IStockReference>(reference.get());
    core->install<IStockMarket>(market.get());
    tabs = std::make_unique<CStockTabPanel>(core);
    tabs->Create(CRect(0, 500, 300, 523), &main);
  }
  ~StockLinksTest() override {
    // The tabs are closed first, while the main window and the services they use still exist.
    tabs.reset();
    homedeck::stock::SetOwnStockSheetMaker({});
  }

  // Null when the tabs show no sheet or one of another kind, which is how a failed link shows up.
  CSelfStkListSheet* sheet() const { return dynamic_cast<CSelfStkListSheet*>(tabs->Sheet()); }
  CSelfStkSortBar* sortBar() const {
    return sheet() ? dynamic_cast<CSelfStkSortBar*>(sheet()->GetDlgItem(CSelfStkSortBar::kId)) : nullptr;
  }
  // Needs a sheet, so tests check for one first; a sheet without a current page gives an empty
  // list.
  std::vector<QString> shownCodes() const {
    std::vector<QString> codes;
    if (auto* page = sheet()->CurrentPage())
      for (const auto& key : page->Items()) codes.push_back(key.code);
    return codes;
  }
  // Sends press and release at the same point, 10 pixels down, so the bar sees a full click.
  void clickBar(int x) {
    sortBar()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10));
    sortBar()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 10));
  }

  testing_support::ScopedManualClock timers;
  std::shared_ptr<panel_test::FakeCore> core = std::make_shared<panel_test::FakeCore>();
  ComPtr<panel_test::FakeFolders> folders = panel_test::FakeFolders::Make();
  ComPtr<panel_test::FakeStocks> stocks = panel_test::FakeStocks::Make();
  ComPtr<testing_stubs::FakeStockReference> reference = testing_stubs::FakeStockReference::Make();
  ComPtr<testing_stubs::FakeStockMarket> market = testing_stubs::FakeStockMarket::Make();
  testing_ui::RecordingWindow main;
  std::unique_ptr<CStockTabPanel> tabs;
};

TEST_F(StockLinksTest, TheTabsShowTheDefaultFolderInTheListSheetUnderTheSortBar) {
  ASSERT_NE(sheet(), nullptr);
  ASSERT_NE(sheet()->Window(), nullptr);
  ASSERT_NE(sortBar(), nullptr);
  ASSERT_NE(sheet()->CurrentPage(), nullptr);
  EXPECT_EQ(sheet()->CurrentPage()->Folder(), DWORD(1));
  // Unsorted, the page lists the highest index first.
  EXPECT_EQ(shownCodes(), (std::vector<QString>{u"600002"_s, u"600001"_s, u"600000"_s}));
  EXPECT_TRUE(sheet()->Header().formatIndexQuote);

  tabs->ShowStockInCurrentPage(StockEntry{0x1100, u"600000"_s});
  // 600000 is the last of the three rows, so its position is 2.
  EXPECT_EQ(sheet()->CurrentPage()->GetSelectedItem(), 2);
}

TEST_F(StockLinksTest, TheSortBarsClicksResortTheSheetsListsByPrice) {
  ASSERT_NE(sortBar(), nullptr);
  constexpr int kPriceArea = 110;
  // The first click on the price sorts from the dearest down (3000, 2000, 1000), and the second
  // turns the order round.
  clickBar(kPriceArea);
  EXPECT_EQ(shownCodes(), (std::vector<QString>{u"600001"_s, u"600002"_s, u"600000"_s}));
  clickBar(kPriceArea);
  EXPECT_EQ(shownCodes(), (std::vector<QString>{u"600000"_s, u"600002"_s, u"600001"_s}));

  // The default-order button brings the folder's own order back.
  sortBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CSelfStkSortBar::kDefaultButtonId, BN_CLICKED), 0);
  EXPECT_EQ(shownCodes(), (std::vector<QString>{u"600002"_s, u"600001"_s, u"600000"_s}));
}

}  // namespace
