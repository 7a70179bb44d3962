/*
 * Drives a sort bar with raw mouse messages and checks which column and direction it reports. The
 * fixture creates the bar inside a visible window, and the bar's callback appends the current pair
 * to a list, so the tests can compare the whole history. Hover and pressed states are read back
 * after moves, presses and releases.
 */
#include <gtest/gtest.h>

#include "lookkit/button_ex.h"
#include "panel/self_stk_sort_bar.h"
#include "panel_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;

namespace {

// Points inside the price and rise areas and outside both.
const CPoint kInPrice(130, 10);
const CPoint kInRise(230, 10);
const CPoint kOutside(180, 60);

class SortBarTest : public ::testing::Test {
 protected:
  SortBarTest() : main({}) {
    main.MoveWindow(0, 0, 300, 200);
    main.ShowWindow(SW_SHOW);
    // The callback reads the pair from the bar itself, so the list records the state the bar holds
    // at the moment it notifies.
    bar.Create(CRect(0, 0, 280, 70), &main, [this] { sorts.emplace_back(bar.SortColumn(), bar.SortDirection()); });
  }
  void send(UINT message, CPoint at) { bar.SendMessage(message, 0, MAKELPARAM(at.x, at.y)); }
  void click(CPoint at) {
    send(WM_LBUTTONDOWN, at);
    send(WM_LBUTTONUP, at);
  }

  testing_support::ScopedManualClock timers;
  std::shared_ptr<panel_test::FakeCore> core = std::make_shared<panel_test::FakeCore>();
  testing_ui::RecordingWindow main;
  CSelfStkSortBar bar{core};
  std::vector<std::pair<int, int>> sorts;
};

TEST_F(SortBarTest, EachClickSortsAndTheDirectionAlternatesAcrossColumns) {
  EXPECT_EQ(bar.SortColumn(), 0);
  EXPECT_EQ(bar.SortDirection(), 0);
  click(kInPrice);
  click(kInPrice);
  click(kInRise);
  // Column 1 is price and column 2 is rise; the directions run 1, 2, 1 over the three clicks.
  EXPECT_EQ(sorts, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}}));
  EXPECT_EQ(bar.RiseState(), CSelfStkSortBar::kHover);

  // The default button goes back to the default order with no direction.
  bar.DefaultButton().SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(sorts.back(), std::make_pair(0, 0));
  EXPECT_FALSE(bar.DefaultButton().GetTile().IsRectEmpty());  // its picture comes from the skin folder
}

TEST_F(SortBarTest, ReleasingOutsideDoesNotSortAndThePressStaysUntilTheNextClick) {
  send(WM_LBUTTONDOWN, kInPrice);
  send(WM_MOUSEMOVE, kOutside);
  EXPECT_EQ(bar.PriceState(), CSelfStkSortBar::kNormal);
  send(WM_LBUTTONUP, kOutside);
  EXPECT_TRUE(sorts.empty());
  send(WM_MOUSEMOVE, kInPrice);
  // The button is already up, yet the area draws as pressed again, because a release outside does
  // not end the press.
  EXPECT_EQ(bar.PriceState(), CSelfStkSortBar::kPressed);
  click(kInPrice);
  EXPECT_EQ(sorts, (std::vector<std::pair<int, int>>{{1, 1}}));
  send(WM_MOUSEMOVE, kInPrice);
  EXPECT_EQ(bar.PriceState(), CSelfStkSortBar::kHover);
}

}  // namespace
