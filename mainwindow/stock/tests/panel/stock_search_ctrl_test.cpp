/*
 * Drives a stock search box and a grid of stock cells through their window messages, then checks
 * what the user would see. The search tests use one fixture, whose recording parent window
 * collects the notifications that the box sends; notes() reduces them to text and kind for
 * comparison. A manual clock exists before the windows in both tests' set-up. The grid test builds
 * its own parent and works from cell geometry through hovering to deletion, each step relying on
 * the entries left by the one before.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "panel/stock_search_ctrl.h"
#include "panel/stock_wnd.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;

namespace {

class StockSearchCtrlTest : public ::testing::Test {
 protected:
  StockSearchCtrlTest() : main({UM_STOCK_SEARCH_NOTIFY}, {UM_STOCK_SEARCH_NOTIFY}) {
    main.MoveWindow(0, 0, 300, 200);
    main.ShowWindow(SW_SHOW);
    main.Widget()->activateWindow();
    box.Create(&main, CRect(10, 10, 250, 32));
  }
  // The notifications as (text, kind).
  std::vector<std::pair<QString, LPARAM>> notes() const {
    std::vector<std::pair<QString, LPARAM>> result;
    for (const auto& m : main.messages) result.emplace_back(m.text, m.lParam);
    return result;
  }
  bool shown(CWnd& w) const { return (w.GetStyle() & WS_VISIBLE) != 0; }

  // Declared first, so the clock is in place before the windows are constructed and outlives them
  // at teardown.
  testing_support::ScopedManualClock timers;
  testing_ui::RecordingWindow main;
  CStockSearchCtrl box;
};

TEST_F(StockSearchCtrlTest, TellsTheParentOfTextAndShowsTheTextButtonsOnlyForARealText) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.Widget()));
  EXPECT_TRUE(box.m_edit.GetWindowText().isEmpty());
  EXPECT_EQ(box.m_edit.GetLimitText(), 12u);
  EXPECT_TRUE(shown(box.SearchButton()));
  EXPECT_FALSE(shown(box.ClearButton()));
  for (CButtonEx* button : {&box.SearchButton(), &box.ClearButton(), &box.EnterButton()})
    EXPECT_FALSE(button->GetTile().IsRectEmpty()) << "a picture not found in the skin folder";

  // The prompt itself is no search.
  box.m_edit.SetWindowText(u"搜索股票"_s);
  EXPECT_TRUE(notes().empty());
  EXPECT_FALSE(shown(box.ClearButton()));

  box.m_edit.SetWindowText(u"600"_s);
  EXPECT_EQ(notes(), (std::vector<std::pair<QString, LPARAM>>{{u"600"_s, 1}}));
  EXPECT_TRUE(shown(box.ClearButton()));
  EXPECT_TRUE(shown(box.EnterButton()));

  // The clear button empties the edit through the prompt: emptied, buttons hidden.
  main.messages.clear();
  box.ClearButton().SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(box.m_edit.GetWindowText().isEmpty());
  // Stops the test here when nothing was sent, because back() on an empty vector is undefined.
  ASSERT_FALSE(notes().empty());
  EXPECT_EQ(notes().back(), std::make_pair(QString(), LPARAM(2)));
  EXPECT_FALSE(shown(box.ClearButton()));
  EXPECT_TRUE(shown(box.SearchButton()));

  main.messages.clear();
  box.SearchButton().SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(notes(), (std::vector<std::pair<QString, LPARAM>>{{QString(), 3}}));
}

TEST_F(StockSearchCtrlTest, AnEmptiedEditGetsBackItsLastTextWhenItLosesTheFocus) {
  box.m_edit.SendMessage(WM_SETFOCUS, 0, 0);
  box.m_edit.SetWindowText(u"招商"_s);
  box.m_edit.SendMessage(WM_SETFOCUS, 0, 0);  // gaining the focus with a text keeps it
  // Emptied by code while 招商 is the last real text. The messages are cleared afterwards, so what
  // is left to check comes from losing the focus.
  box.m_edit.SetWindowText({});
  main.messages.clear();
  box.m_edit.SendMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(box.m_edit.GetWindowText(), u"招商"_s);
  EXPECT_EQ(notes().back(), std::make_pair(QString(), LPARAM(0)));
}

TEST(StockWndTest, LaysCellsOutThreeToARowAndDeletesTheFirstOfACode) {
  testing_support::ScopedManualClock timers;
  testing_ui::RecordingWindow main({});
  main.MoveWindow(0, 0, 500, 200);
  main.ShowWindow(SW_SHOW);
  CStockWnd stocks;
  ASSERT_TRUE(stocks.CreateEx(0, u"StockWnd"_s, {}, WS_CHILD | WS_VISIBLE, CRect(0, 0, 470, 80), &main, 1));
  QString code = u"keep"_s, name = u"keep"_s;
  // With no entries the call returns 0 and leaves both strings as the caller set them.
  EXPECT_EQ(stocks.GetFirstEntry(code, name), 0);
  EXPECT_EQ(code, u"keep"_s);

  // Cells are 144 by 18 pixels, with steps of 149 across and 23 down. Cell 2 starts at 10 + 2 *
  // 149 = 308, and cell 3 wraps to the second row at 6 + 23 = 29.
  EXPECT_EQ(CStockWnd::CellOf(0), CRect(10, 6, 154, 24));
  EXPECT_EQ(CStockWnd::CellOf(2).left, 308);
  EXPECT_EQ(CStockWnd::CellOf(3), CRect(10, 29, 154, 47));

  for (const auto& [c, n] : {std::pair{u"600000"_s, u"浦发银行"_s}, std::pair{u"000001"_s, u"平安银行"_s},
                             std::pair{u"600000"_s, u"浦发银行"_s}})
    stocks.AddEntry({c, n, {}});
  // The pointer over the third cell: the delete button sits in its corner and removes the
  // first entry of that code.
  const CRect third = CStockWnd::CellOf(2);
  stocks.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(third.left + 20, third.top + 5));
  EXPECT_EQ(stocks.HoveredEntry(), 2);
  CRect button;
  stocks.DeleteButton().GetWindowRect(&button);
  stocks.ScreenToClient(&button);
  // The third cell is (308, 6, 452, 24), so the button is (440, 12, 451, 23): 11 pixels square,
  // one pixel in from the right and bottom edges.
  EXPECT_EQ(button, CRect(third.right - 12, third.bottom - 12, third.right - 1, third.bottom - 1));
  stocks.DeleteButton().SendMessage(BM_CLICK, 0, 0);
  ASSERT_EQ(stocks.Entries().size(), 2u);
  // The hovered entry was index 2, yet index 0 went, as both carry 600000. The order of the
  // remaining two is unchanged.
  EXPECT_EQ(stocks.Entries()[0].code, u"000001"_s);
  EXPECT_EQ(stocks.Entries()[1].code, u"600000"_s);
  EXPECT_EQ(stocks.HoveredEntry(), -1);
  EXPECT_EQ(stocks.GetFirstEntry(code, name), 1);
  EXPECT_EQ(name, u"平安银行"_s);
}

}  // namespace
