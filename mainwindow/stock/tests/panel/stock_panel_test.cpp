/*
 * Tests the panel that joins the news ticker, search button, add box, folder tabs and stock sheet
 * into one page of the main window. The panel registers sinks with the core when created; stock
 * events come in through those sinks and are passed to the sheet, whose recorded calls the tests
 * compare. Other tests check the layout in pixels, the current folder taken from the tabs, and the
 * owner object that makes, hides and destroys the panel. A sheet maker must be in place before the
 * panel is created, or the panel runs without a sheet.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "lookkit/button_ex.h"
#include "panel/panel_sinks.h"
#include "panel/self_stock_add_box.h"
#include "panel/stock_market_msg_wnd.h"
#include "panel/stock_panel.h"
#include "panel/stock_panes.h"
#include "panel/stock_tab_panel.h"
#include "panel_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"
#include "widgetry/self_stock_tab_button.h"
#include "window/main_panels.h"

using namespace Qt::StringLiterals;
using panel_test::FakeCore;

namespace {

// Converts the child's screen rectangle to the parent's client coordinates, so the results compare
// directly with the area passed to Layout.
CRect placeIn(CWnd& parent, CWnd& child) {
  CRect place;
  child.GetWindowRect(&place);
  parent.ScreenToClient(&place);
  return place;
}

// The folder and stock services are installed before a test makes its panel. Each test creates the
// panel as a local, so it is gone before the core and the main window are.
class StockPanelTest : public ::testing::Test {
 protected:
  StockPanelTest() : main({}) {
    main.MoveWindow(0, 0, 500, 700);
    main.ShowWindow(SW_SHOW);
    core->install<ISelfStockFolder>(folders.get());
    core->install<ISelfStockMgr>(stocks.get());
  }

  testing_support::ScopedManualClock timers;
  std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
  ComPtr<panel_test::FakeFolders> folders = panel_test::FakeFolders::Make();
  ComPtr<panel_test::FakeStocks> stocks = panel_test::FakeStocks::Make();
  panel_test::RecordingSheets sheets;
  testing_ui::RecordingWindow main;
};

TEST_F(StockPanelTest, RegistersItsSixSinksWhenCreatedAndWithdrawsThemWhenDeleted) {
  const IID points[] = {uuidof<IStockReferenceEvent>(), uuidof<ISelfStockListEvent>(), uuidof<IStockMarketEvent>(),
                        uuidof<IStockLoginEvent>(),     uuidof<IStockStatusEvent>(),   uuidof<ISelfStockCurFolder>()};
  {
    CStockPanel panel(core);
    // Construction alone must register nothing; registration belongs to Create.
    for (const IID& point : points) EXPECT_TRUE(core->registered(point).empty());
    ASSERT_TRUE(panel.Create(&main, 0, 0));
    for (const IID& point : points) EXPECT_EQ(core->registered(point).size(), 1u);
    EXPECT_NE(port::ui::FindChildById(main.Widget(), CStockMarketMsgWnd::kId), nullptr);
    EXPECT_NE(port::ui::FindChildById(main.Widget(), CStockPanel::kSearchButtonId), nullptr);
  }
  // The check covers the whole registration list, so a sink left behind on some other point would
  // fail here too.
  EXPECT_TRUE(core->registrations.empty());
}

TEST_F(StockPanelTest, LaysTheStockPageOutWithAndWithoutTheAddBox) {
  CStockPanel panel(core);
  ASSERT_TRUE(panel.Create(&main, 0, 0));
  const CRect area(220, 100, 480, 660);
  panel.Layout(area, TRUE);
  // The ticker takes the full width and 47 pixels at the top: 100 + 47 = 147.
  EXPECT_EQ(placeIn(main, panel.Ticker()), CRect(220, 100, 480, 147));
  // The search button starts 9 right of the area's edge and 2 below the ticker, and measures 84 by
  // 21.
  EXPECT_EQ(placeIn(main, panel.SearchButton()), CRect(229, 149, 313, 170));
  EXPECT_EQ(placeIn(main, panel.AddBox().Control()).TopLeft(), CPoint(232, 175));
  EXPECT_TRUE(panel.AddBox().Control().IsWindowVisible());
  ASSERT_NE(sheets.last, nullptr);
  CWnd& sheet = *sheets.last->Window();
  // With the add box the sheet starts 107 below the top of the area, 100 + 107 = 207. Without it,
  // further down, it starts at 174, so hiding the box gives the sheet 33 more pixels.
  EXPECT_EQ(placeIn(main, sheet).top, 207);
  EXPECT_EQ(placeIn(main, panel.Tabs()).bottom, 660);
  // The tabs stick to the bottom of the area and the sheet ends exactly where they begin, with
  // neither gap nor overlap.
  EXPECT_EQ(placeIn(main, sheet).bottom, placeIn(main, panel.Tabs()).top);

  panel.Layout(area, FALSE);
  EXPECT_EQ(placeIn(main, sheet).top, 174);
  EXPECT_EQ(placeIn(main, sheet).left, 220);
  EXPECT_EQ(placeIn(main, sheet).right, 480);
  EXPECT_FALSE(panel.AddBox().Control().IsWindowVisible());

  // Hiding and showing the page (the column collapsed and expanded) keeps every place.
  const CRect sheetPlace = placeIn(main, sheet);
  panel.Show(false);
  EXPECT_FALSE(panel.Tabs().IsWindowVisible());
  panel.Show(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel.Tabs().IsWindowVisible());
  // Showing the page again must respect the last layout, which had no add box, instead of showing
  // every child.
  EXPECT_FALSE(panel.AddBox().Control().IsWindowVisible());
  EXPECT_EQ(placeIn(main, sheet), sheetPlace);
}

TEST_F(StockPanelTest, HandsTheStockEventsToTheSheet) {
  CStockPanel panel(core);
  ASSERT_TRUE(panel.Create(&main, 0, 0));
  panel_test::RecordingSheet& sheet = *sheets.last;
  // Creating the panel may already have called the sheet, so the record is emptied to leave just
  // the calls caused by the events.
  sheet.calls.clear();

  // The events arrive through the registered sinks, as Stock fires them.
  const auto sinkOf = [&](REFIID point) { return core->registered(point).front(); };
  // Two indexes, so the sheet's record shows the count 2 for both the market and the reference
  // event.
  const auto indexes = BaseData::DwordArray({3, 4});
  (void)static_cast<IStockLoginEvent*>(sinkOf(uuidof<IStockLoginEvent>()))->OnLoginStart();
  (void)static_cast<IStockLoginEvent*>(sinkOf(uuidof<IStockLoginEvent>()))->OnLoginEnd();
  (void)static_cast<IStockStatusEvent*>(sinkOf(uuidof<IStockStatusEvent>()))->OnStatusChanged(0, 1, 0, 1);
  // Login start, login end and a status change have no effect on the sheet; a successful login,
  // sent below, makes it repaint.
  EXPECT_TRUE(sheet.calls.empty());
  (void)static_cast<IStockMarketEvent*>(sinkOf(uuidof<IStockMarketEvent>()))->OnMarketDataUpdated(indexes.get());
  (void)static_cast<IStockLoginEvent*>(sinkOf(uuidof<IStockLoginEvent>()))->OnLoginSucceeded(0, 1);
  (void)static_cast<IStockReferenceEvent*>(sinkOf(uuidof<IStockReferenceEvent>()))
      ->OnReferenceUpdated(TRUE, indexes.get());
  (void)static_cast<ISelfStockListEvent*>(sinkOf(uuidof<ISelfStockListEvent>()))->OnSelfStockChanged(4, nullptr);
  // The order is the order of firing: market data, login success as a repaint, reference data, and
  // the list change with its folder 4.
  EXPECT_EQ(sheet.calls, (std::vector<QString>{u"market 2"_s, u"repaint"_s, u"reference 2"_s, u"changed 4"_s}));
}

TEST_F(StockPanelTest, WithoutASheetTheEventsChangeNothing) {
  // The maker has to be removed before Create, which is when the panel makes its sheet.
  homedeck::stock::SetOwnStockSheetMaker({});
  CStockPanel panel(core);
  ASSERT_TRUE(panel.Create(&main, 0, 0));
  EXPECT_EQ(panel.Tabs().Sheet(), nullptr);
  EXPECT_EQ(panel.OnMarketDataUpdated(nullptr), S_OK);
  EXPECT_EQ(panel.OnReferenceUpdated(TRUE, nullptr), S_OK);
  EXPECT_EQ(panel.OnSelfStockChanged(1, nullptr), S_OK);
  // Nothing is checked after this call; the layout just has to get through with a null sheet.
  panel.Layout(CRect(0, 0, 260, 600), TRUE);
}

// The buttons name their pictures relative to the skin folder; a picture not found leaves a plain fill.
TEST_F(StockPanelTest, TheButtonsFindTheirPicturesInTheSkin) {
  CStockPanel panel(core);
  ASSERT_TRUE(panel.Create(&main, 0, 0));
  // Stops the test here when no tab was made, because the first tab is indexed below.
  ASSERT_FALSE(panel.Tabs().Tabs().empty());
  EXPECT_FALSE(panel.SearchButton().GetTile().IsRectEmpty());
  EXPECT_FALSE(panel.Tabs().Tabs()[0]->GetTile().IsRectEmpty());
}

TEST_F(StockPanelTest, TheCurrentFolderIsThePushedTabsOrTheDefault) {
  CStockPanel panel(core);
  ASSERT_TRUE(panel.Create(&main, 0, 0));
  QCoreApplication::processEvents();  // the default folder's tab is pushed at start
  auto* answer = static_cast<ISelfStockCurFolder*>(core->registered(uuidof<ISelfStockCurFolder>()).front());
  // A null output pointer is refused with an error instead of being written to.
  EXPECT_EQ(answer->GetCurFolderID(nullptr), E_INVALIDARG);
  DWORD folder = 0;
  ASSERT_EQ(answer->GetCurFolderID(&folder), S_OK);
  EXPECT_EQ(folder, 1u);

  // The names are set before the change events, so that the tabs can find both folders when told
  // about them. Folder 6 then becomes the second tab, index 1.
  folders->names = {{1, u"自选股"_s}, {6, u"银行"_s}};
  (void)panel.Tabs().OnFolderChanged(1);
  (void)panel.Tabs().OnFolderChanged(6);
  panel.Tabs().Tabs()[1]->SetPushState();
  QCoreApplication::processEvents();  // the pushed tab's click unpushes the default folder's
  ASSERT_EQ(answer->GetCurFolderID(&folder), S_OK);
  EXPECT_EQ(folder, 6u);
}

// Covers the path from the add box to the sheet: the manager refuses the stock as already present,
// the add box calls back, and the panel has the sheet select the code.
TEST_F(StockPanelTest, AStockTheFolderHoldsIsSelectedInTheSheet) {
  testing_ui::UiCore ui{10001};  // the result list reads the own stocks through the platform
  CStockPanel panel(core);
  ASSERT_TRUE(panel.Create(&main, 0, 0));
  auto reference = testing_stubs::FakeStockReference::Make();
  auto searcher = panel_test::FakeSearcher::Make();
  const testing_stubs::ReferenceStock stock{0x1200, u"000001"_s, u"平安银行"_s};
  reference->Add(7, stock);
  searcher->stocks[7] = stock;
  core->install<IStockReference>(reference.get());
  core->install<IStockSearcher>(searcher.get());
  // Must be set before the confirm event, because confirming a row sends the add at once. This is
  // the answer that means the folder already holds the stock.
  stocks->addAnswer = HResult(0xE0630002);
  auto edit = testing_ui::NewData();
  (void)edit->SetStr(u"edittext", u"000001");
  (void)panel.AddBox().OnCtrlEvent(widgetry::kEventTextChanged, edit.get());
  auto row = testing_ui::NewData();
  (void)row->SetInt(u"nItem", 0);
  (void)panel.AddBox().OnCtrlEvent(widgetry::kEventConfirm, row.get());
  EXPECT_EQ(sheets.last->calls.back(), u"select 000001"_s);
}

// Follows the owner through its whole cycle: create, repeated create, layout, hide, destroy,
// create again, and finally its own destruction.
TEST_F(StockPanelTest, ThePanesMakeTheirPanelOnceAndANewOneAfterDestroy) {
  auto panes = homedeck::stock::NewStockPanes(homedeck::NewPlaceholderPanels(), core);
  panes->EnsureStockPanel(&main);
  panes->EnsureStockPanel(&main);
  // A second panel would have registered a second sink, so a count of 1 shows that the repeated
  // call made nothing.
  EXPECT_EQ(core->registered(uuidof<IStockMarketEvent>()).size(), 1u);
  auto* ticker = port::ui::FindChildById(main.Widget(), CStockMarketMsgWnd::kId);
  ASSERT_NE(ticker, nullptr);
  panes->LayoutStockPanel(CRect(220, 100, 480, 660), false);
  // QRect takes width and height where CRect takes right and bottom: 480 - 220 = 260 wide, and the
  // ticker is 47 high.
  EXPECT_EQ(ticker->geometry(), QRect(220, 100, 260, 47));
  panes->ShowStockPanel(false);
  EXPECT_FALSE(ticker->isVisible());
  panes->HideStockDropDown();
  panes->DestroyStockPanel();
  EXPECT_EQ(port::ui::FindChildById(main.Widget(), CStockMarketMsgWnd::kId), nullptr);
  EXPECT_TRUE(core->registrations.empty());
  panes->EnsureStockPanel(&main);
  EXPECT_NE(port::ui::FindChildById(main.Widget(), CStockMarketMsgWnd::kId), nullptr);
  // The panel is alive again at this point, so destroying the owner must also withdraw its sinks,
  // without a call to DestroyStockPanel.
  panes.reset();
  EXPECT_TRUE(core->registrations.empty());
}

}  // namespace
