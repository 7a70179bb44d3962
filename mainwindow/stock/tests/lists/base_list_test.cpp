// The owner-drawn list over a shared scroll state: item geometry with a taller selected item,
// the scroll bars it sets on its owner, scrolling commands, the wheel and the arrow keys.
#include <gtest/gtest.h>

#include <vector>

#include <QWidget>

#include "lists/list_scroll_state.h"
#include "lists/my_base_list.h"
#include "port/ui/commctrl.h"
#include "testing/ui/recording_window.h"

using namespace homedeck::stock;

namespace {

// Records what it is asked to draw in place of painting, so a test can check which items were
// drawn and in which state.
class TestList : public CMyBaseList {
 public:
  std::vector<std::pair<UINT, UINT>> drawn;  // item, state

 protected:
  void DrawItem(DRAWITEMSTRUCT* item) override { drawn.emplace_back(item->itemID, item->itemState); }
};

class BaseListTest : public ::testing::Test {
 protected:
  // Gives a view 100 pixels high over items of 10 pixels, or 20 when selected. The state needs its
  // owner before the list is attached, as the owner carries the scroll bars.
  void SetUp() override {
    owner.MoveWindow(0, 0, 200, 100);
    ASSERT_TRUE(list.Create({}, {}, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &owner, 26128));
    state.owner = &owner;
    list.Attach(&state);
    list.SetItemHeights(10, 20);
  }
  CRect Item(int index) {
    CRect rect;
    list.GetItemRect(index, &rect);
    return rect;
  }
  // Passes the key straight to the list's message filter, without a focused window, and expects
  // the list to report it as handled.
  void Key(UINT key) {
    MSG msg;
    msg.hwnd = list.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    EXPECT_TRUE(list.PreTranslateMessage(&msg));
  }

  testing_ui::RecordingWindow owner{{}};
  TestList list;
  ListScrollState state;
};

TEST_F(BaseListTest, TheSelectedItemIsTallerAndMovesTheItemsBelow) {
  list.SetItemCount(30);
  EXPECT_EQ(state.contentHeight, 300);
  EXPECT_EQ(Item(3), CRect(0, 30, 200, 40));
  list.SelectItem(2, 3);
  // Thirty items of 10 pixels make 300; the selected one adds 10 more. Items above it stay where
  // they are and those below move down by 10.
  EXPECT_EQ(state.contentHeight, 310);
  EXPECT_EQ(Item(2), CRect(0, 20, 200, 40));
  EXPECT_EQ(Item(3), CRect(0, 40, 200, 50));
  EXPECT_EQ(Item(1), CRect(0, 10, 200, 20));
  // The range is inclusive, so its maximum is the content height less one: 310 gives 309.
  EXPECT_EQ(state.vert.max, 309);
  EXPECT_EQ(state.vert.page, 100);
  CRect outside(1, 1, 2, 2);
  EXPECT_FALSE(list.GetItemRect(30, &outside));
  EXPECT_EQ(outside, CRect());

  state.ScrollToPos(35);
  int first = -1, last = -1;
  ASSERT_TRUE(list.GetVisibleRange(&first, &last));
  EXPECT_EQ(first, 2);                 // 20..40 reaches past 35
  EXPECT_EQ(last, 12);                 // 130..140 starts before 135
  EXPECT_EQ(list.HitTest({5, 6}), 3);  // content 41 is item 3 (40..50)
  EXPECT_EQ(list.HitTest({5, 99}), 12);

  // State 0 takes the selection away, so the extra height goes as well and no selected item is
  // found.
  list.SelectItem(2, 0);
  EXPECT_EQ(state.contentHeight, 300);
  int cursor = 0;
  EXPECT_EQ(list.NextSelected(cursor), -1);
}

TEST_F(BaseListTest, ScrollBarsFollowTheContent) {
  list.SetItemCount(0);
  EXPECT_EQ(state.contentHeight, 0);
  EXPECT_EQ(state.vert.page, 0);
  EXPECT_EQ(state.vert.pos, 0);

  list.SetItemCount(50);  // 500 pixels in 100
  // Past the end, the position is held at content less view: 500 - 100 = 400.
  state.ScrollToPos(1000);
  EXPECT_EQ(state.vert.pos, 400);
  state.ScrollCommand(SB_VERT, SB_LINEUP, 0);
  // One line is 60 pixels, so 400 becomes 340; a page of 100 would then reach 440 and is held at
  // 400 again.
  EXPECT_EQ(state.vert.pos, 340);
  state.ScrollCommand(SB_VERT, SB_PAGEDOWN, 0);
  EXPECT_EQ(state.vert.pos, 400);
  state.ScrollCommand(SB_VERT, SB_THUMBTRACK, 123);
  EXPECT_EQ(state.vert.pos, 123);
  state.Wheel(-240);
  // A wheel step of 120 moves one line of 60 pixels, and a negative value moves down: -240 takes
  // 123 to 243, and 120 brings it back to 183.
  EXPECT_EQ(state.vert.pos, 243);
  state.Wheel(120);
  EXPECT_EQ(state.vert.pos, 183);

  // Shorter than the area again: the position returns to the top.
  list.SetItemCount(5);
  EXPECT_EQ(state.vert.pos, 0);
  EXPECT_EQ(state.vert.page, 0);
  state.Wheel(-120);
  EXPECT_EQ(state.vert.pos, 0);
}

TEST_F(BaseListTest, ArrowKeysMoveTheFocusAndScrollItIntoView) {
  // Equal heights keep the geometry fixed, so moving the selection does not change the scroll
  // arithmetic.
  list.SetItemHeights(10, 10);
  list.SetItemCount(20);
  Key(VK_DOWN);  // no focus yet: the first item takes it
  EXPECT_EQ(list.GetSelectedItem(), 0);
  Key(VK_UP);
  EXPECT_EQ(list.GetSelectedItem(), 0);
  EXPECT_EQ(state.vert.pos, 0);

  list.SelectItem(9, 3);
  Key(VK_DOWN);
  EXPECT_EQ(list.GetSelectedItem(), 10);
  // Only as much scrolling as needed: the item's bottom at 110 less the view's 100 gives 10.
  EXPECT_EQ(state.vert.pos, 10);  // item 10 (100..110) lands at the bottom

  // At the last item Down has nowhere to go, so the selection stays. The view does not follow
  // either, as the position is still 10 at the end of the test.
  list.SelectItem(19, 3);
  Key(VK_DOWN);
  EXPECT_EQ(list.GetSelectedItem(), 19);

  // A detached list does not scroll.
  list.Attach(nullptr);
  EXPECT_EQ(state.view, nullptr);
  list.EnsureVisible(0, false);
  EXPECT_EQ(state.vert.pos, 10);
}

TEST_F(BaseListTest, PaintingDrawsTheVisibleItemsWithTheirStates) {
  list.SetItemHeights(10, 10);
  list.SetItemCount(30);
  list.SelectItem(4, 3);
  list.Widget()->grab();
  // The view of 100 pixels holds exactly ten items of 10, so the other twenty must not be drawn.
  ASSERT_EQ(list.drawn.size(), 10u);
  EXPECT_EQ(list.drawn.front(), std::make_pair(0u, 0u));
  // The state given to SelectItem reaches the drawing code unchanged, while unselected items get
  // 0.
  EXPECT_EQ(list.drawn[4], std::make_pair(4u, 3u));
}

}  // namespace
