/*
 * Feeds mouse, wheel and key input to a list with two rows and three items, and checks the hooks
 * it calls, its selection, dragging, scrolling and timers. Hooks are logged as text in calls, and
 * takeCalls() hands over that log and empties it, so the next check sees only what came later.
 * Delays pass by moving the manual clock, which lets a test stop one millisecond before a limit.
 * Tests repaint with picture() after rows collapse or are added, so that later clicks meet the new
 * places.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStyleHints>

#include "list_support.h"

using namespace Qt::StringLiterals;
using namespace list_test;
using Calls = std::vector<std::string>;

namespace {

// Header A 2..29 with items a 29..77 and b 77..125, header B 125..152 with item c 152..200;
// hit-testing looks 4 pixels lower than the point.
class InputFixture : public ::testing::Test, public ListFixture {
 protected:
  explicit InputFixture(int mode = CContactListCtrl::kContactMode) : ListFixture(mode) {
    list.AddFolder(u"A"_s, 10, 0, 1);
    list.AddFolder(u"B"_s, 11, 0, 1);
    list.AddItem(10, u"a"_s, -1, 5, 1, 0, 0, 0);
    list.AddItem(10, u"b"_s, -1, 6, 1, 0, 0, 0);
    list.AddItem(11, u"c"_s, -1, 7, 1, 0, 0, 0);
    (void)picture();
  }
  // Builds the expected log line for a click on a head, which is reported in screen coordinates;
  // the window's place is asked for at run time and not assumed.
  std::string screenClick(int x, int y, int folder, int item) {
    POINT p{x, y};
    list.ClientToScreen(&p);
    return "click " + std::to_string(p.x) + ' ' + std::to_string(p.y) + ' ' + std::to_string(folder) + ' ' +
           std::to_string(item);
  }
  bool key(UINT virtualKey) {
    MSG msg;
    msg.hwnd = list.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = virtualKey;
    return list.PreTranslateMessage(&msg);
  }
  static UINT doubleClickTime() { return UINT(QGuiApplication::styleHints()->mouseDoubleClickInterval()); }
};

class GroupInputFixture : public InputFixture {
 protected:
  GroupInputFixture() : InputFixture(CContactListCtrl::kGroupMode) {}
};

TEST_F(InputFixture, HeadClickWaitsForTheDoubleClickTimeAndGivesScreenCoordinates) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 40);
  send(WM_LBUTTONUP, 0, 20, 40);
  EXPECT_EQ(list.m_selection, (std::vector<std::pair<int, int>>{{0, 0}}));
  // The click is held back for the double-click time plus 10 ms. One millisecond before that
  // nothing has been called, though the item is already selected.
  timers->advance(doubleClickTime() + 9);
  EXPECT_TRUE(list.calls.empty());
  timers->advance(1);
  EXPECT_EQ(takeCalls(), Calls{screenClick(20, 40, 0, 0)});
  // The parent hears of the press as a click on no part of its frame.
  ASSERT_FALSE(parent.messages.empty());
  EXPECT_EQ(parent.messages.back().id, WM_NCLBUTTONDOWN);
  EXPECT_EQ(parent.messages.back().wParam, WPARAM(HTNOWHERE));
}

// The second press comes at half the double-click time, while the single click is still pending,
// and cancels it. Waiting past the full delay shows that the click does not turn up later.
TEST_F(InputFixture, DoubleClickOnAHeadCancelsItsSingleClick) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 40);
  send(WM_LBUTTONUP, 0, 20, 40);
  timers->advance(doubleClickTime() / 2);
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, 20, 40);
  send(WM_LBUTTONUP, 0, 20, 40);
  timers->advance(doubleClickTime() + 10);
  EXPECT_EQ(takeCalls(), Calls{"dblclick 0 0"});
}

// x 100 is beside the head and y 80 is in item b. There is no wait here: the press itself calls
// the hook, and neither the release nor the passing time adds a call.
TEST_F(InputFixture, ClickBesideTheHeadIsReportedAtOnceInClientCoordinates) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 80);
  EXPECT_EQ(takeCalls(), Calls{"click 100 80 0 1"});
  send(WM_LBUTTONUP, 0, 100, 80);
  timers->advance(doubleClickTime() + 10);
  EXPECT_TRUE(list.calls.empty());
}

TEST_F(InputFixture, HeaderClickTogglesTheRowAndCountsTheClick) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 130);
  send(WM_LBUTTONUP, 0, 100, 130);
  EXPECT_EQ(takeCalls(), Calls{"toggled 1"});
  EXPECT_EQ(list.m_folders[1].collapsed, 1);
  EXPECT_EQ(list.m_headerClicks, 1);
  EXPECT_EQ(list.m_selectedHeader, 1);
}

TEST_F(InputFixture, DragArmsAfterHalfASecondAndDropsOnAnotherHeader) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 40);
  EXPECT_EQ(takeCalls(), Calls{"click 100 40 0 0"});
  // One millisecond short of the 500 that arm the drag, so the next move is a plain one and leaves
  // the rows open.
  timers->advance(499);
  send(WM_MOUSEMOVE, MK_LBUTTON, 100, 60);  // an ordinary move: an item entered, none hovered
  EXPECT_EQ(takeCalls(), Calls{"leave -1 -1"});
  EXPECT_FALSE(list.m_dragging);
  EXPECT_EQ(list.m_folders[0].collapsed, 0);
  timers->advance(1);
  EXPECT_TRUE(list.m_dragging);

  send(WM_MOUSEMOVE, MK_LBUTTON, 100, 60);  // dragging collapses every row
  EXPECT_EQ(list.m_folders[0].collapsed, 1);
  EXPECT_EQ(list.m_folders[1].collapsed, 1);
  (void)picture();  // header A 2..29, header B 29..56
  // With both rows collapsed, y 35 plus the 4 pixels of hit-testing is 39, inside header B. The
  // call names source row 0, its item 0 and target row 1.
  send(WM_LBUTTONUP, 0, 100, 35);
  EXPECT_EQ(takeCalls(), Calls{"dropped 0 0 1"});
  EXPECT_EQ(list.m_folders[0].collapsed, 0);  // the source row opens, the target closes
  EXPECT_EQ(list.m_folders[1].collapsed, 1);
  EXPECT_EQ(list.m_headerClicks, 1);
  EXPECT_FALSE(list.m_dragging);
}

TEST_F(InputFixture, DropOnTheOwnHeaderCallsNothing) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 40);
  timers->advance(500);
  send(WM_MOUSEMOVE, MK_LBUTTON, 100, 60);
  (void)picture();
  takeCalls();
  send(WM_LBUTTONUP, 0, 100, 10);
  EXPECT_TRUE(list.calls.empty());
  EXPECT_EQ(list.m_folders[0].collapsed, 1);
  EXPECT_EQ(list.m_folders[1].collapsed, 1);
  EXPECT_EQ(list.m_headerClicks, 0);
}

// Twice the arming time passes and still no drag begins, so the move that follows does not
// collapse the row either.
TEST_F(GroupInputFixture, PressingAnItemNeverStartsADragOutsideContactMode) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 40);
  timers->advance(1000);
  EXPECT_FALSE(list.m_dragging);
  send(WM_MOUSEMOVE, MK_LBUTTON, 100, 60);
  EXPECT_EQ(list.m_folders[0].collapsed, 0);
}

// Item -1 stands for a row's header. From A's header the fifth VK_DOWN stays on the last item, and
// the fifth VK_UP stays on the first header; the walk does not wrap around.
TEST_F(InputFixture, UpAndDownWalkHeadersAndItems) {
  using Pair = std::pair<int, int>;
  struct Step {
    UINT key;
    Pair to;
  };
  const Step walk[] = {
      {VK_DOWN, {0, 0}}, {VK_DOWN, {0, 1}}, {VK_DOWN, {1, -1}}, {VK_DOWN, {1, 0}}, {VK_DOWN, {1, 0}},
      {VK_UP, {1, -1}},  {VK_UP, {0, 1}},   {VK_UP, {0, 0}},    {VK_UP, {0, -1}},  {VK_UP, {0, -1}},
  };
  list.m_selection = {{0, -1}};
  for (const Step& step : walk) {
    SCOPED_TRACE(testing::Message() << step.to.first << ',' << step.to.second);
    EXPECT_TRUE(key(step.key));
    ASSERT_EQ(list.m_selection.size(), 1u);
    EXPECT_EQ(list.m_selection.front(), step.to);
    EXPECT_EQ(list.m_selectedHeader, step.to.second == -1 ? step.to.first : -1);
  }
  // A collapsed row is passed by its header.
  list.m_folders[0].collapsed = 1;
  list.m_selection = {{1, -1}};
  EXPECT_TRUE(key(VK_UP));
  EXPECT_EQ(list.m_selection.front(), Pair(0, -1));
  EXPECT_TRUE(key(VK_DOWN));
  EXPECT_EQ(list.m_selection.front(), Pair(1, -1));
  EXPECT_TRUE(list.calls.empty());
}

TEST_F(GroupInputFixture, UpStopsAtTheFirstItemOutsideContactMode) {
  // In contact mode the same key would go on to the header, 0, -1.
  list.m_selection = {{0, 0}};
  EXPECT_TRUE(key(VK_UP));
  EXPECT_EQ(list.m_selection.front(), std::pair(0, 0));
}

// Enter on an item calls the same hook as a double click. With nothing selected the list does not
// take the key and returns false.
TEST_F(InputFixture, EnterTogglesAHeaderOrOpensAnItem) {
  list.m_selection = {{1, -1}};
  EXPECT_TRUE(key(VK_RETURN));
  EXPECT_EQ(list.m_folders[1].collapsed, 1);
  list.m_selection = {{0, 1}};
  EXPECT_TRUE(key(VK_RETURN));
  EXPECT_EQ(takeCalls(), (Calls{"toggled 1", "dblclick 0 1"}));
  list.m_selection.clear();
  EXPECT_FALSE(key(VK_RETURN));
}

TEST_F(InputFixture, WheelAndKeysScrollByRowsWithinTheContent) {
  for (DWORD id = 20; id < 30; ++id) list.AddItem(11, u"z"_s + QString::number(id), -1, id, 1, 0, 0, 0);
  (void)picture();
  const int last = list.m_contentHeight - kHeight;
  ASSERT_GT(last, 0);
  // The delta passes through SHORT and WORD so that -120 becomes 0xFF88 in the high word and keeps
  // its sign.
  const auto wheel = [&](int delta) {
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(delta))), at(100, 100));
    (void)picture();
  };
  wheel(120);
  EXPECT_EQ(list.m_scrollOffset, 0);
  wheel(-120);
  EXPECT_EQ(list.m_scrollOffset, 48);
  EXPECT_EQ(list.GetScrollBar()->value(), 48);
  wheel(120);
  EXPECT_EQ(list.m_scrollOffset, 0);
  // Twenty notches of 48 pixels would ask for 960; the offset stops at last, where the end of the
  // content meets the bottom edge.
  for (int i = 0; i < 20; ++i) wheel(-120);
  EXPECT_EQ(list.m_scrollOffset, last);

  // Going up from below the visible band brings the row back to the top.
  list.m_selection = {{0, 1}};
  EXPECT_TRUE(key(VK_UP));
  // Item a begins at 29, so this offset puts it at the top edge.
  EXPECT_EQ(list.m_scrollOffset, 29);
}

TEST_F(InputFixture, RightClicksReachTheirHooks) {
  CWnd hosted;
  ASSERT_TRUE(hosted.CreateEx(0, u"Hosted"_s, {}, WS_CHILD, CRect(0, 0, 50, 20), &list, 1));
  list.AddFolder(u"Recent"_s, 30, 0, 1, &hosted);
  (void)picture();  // the hosting row's header lies at 200..223
  send(WM_RBUTTONUP, 0, 100, 10);
  send(WM_RBUTTONUP, 0, 100, 80);
  send(WM_RBUTTONUP, 0, 100, 205);
  send(WM_RBUTTONUP, 0, 100, 280);
  // Four clicks but three calls: a right click on the header of the row that hosts a window calls
  // no hook.
  EXPECT_EQ(takeCalls(), (Calls{"folder-rclick 100 10 0 -1", "rclick 100 80 0 1", "blank-rclick 100 280"}));
  EXPECT_TRUE(list.m_selection.empty());
  // hosted is a local and ends before the fixture's list, which was given its address.
  hosted.DestroyWindow();
}

TEST_F(InputFixture, HoverAndLeaveFollowThePointer) {
  // The hover comes 1 ms after the pointer stops.
  QCursor::setPos(list.Widget()->mapToGlobal(QPoint(100, 40)));
  send(WM_MOUSEMOVE, 0, 100, 40);
  timers->advance(1);
  EXPECT_EQ(takeCalls(), (Calls{"leave -1 -1", "hover 0 0"}));
  EXPECT_EQ(std::pair(list.m_hoverFolder, list.m_hoverItem), std::pair(0, 0));

  send(WM_MOUSEMOVE, 0, 100, 80);
  send(WM_MOUSEHOVER, 0, 100, 80);
  send(WM_MOUSEMOVE, 0, 100, 130);  // onto header B
  send(WM_MOUSEMOVE, 0, 100, 280);  // below every row
  // A leave call names the item that was hovered; moving off header B, where no item was hovered,
  // reports -1, -1. Entering the header adds no hover call.
  EXPECT_EQ(takeCalls(), (Calls{"leave 0 0", "hover 0 1", "leave 0 1", "leave -1 -1"}));
  list.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(std::pair(list.m_pointerFolder, list.m_pointerItem), std::pair(-1, -1));
}

// Each StartMiniBlogTimer() call here counts one mark. After 20 periods the marks are still 1; the
// next tick turns both to 2, which brings the count to 0 and stops the timer.
TEST_F(InputFixture, MiniBlogMarksAnimateForTwentyTicksThenTheTimerStops) {
  const auto* owner = static_cast<CWnd*>(&list);
  for (int i : {0, 1}) {
    list.m_folders[0].items[i].miniBlogMark = 1;
    list.StartMiniBlogTimer();
  }
  EXPECT_EQ(list.m_miniBlogMarks, 2);
  timers->advance(20 * CContactListCtrl::kMiniBlogPeriod);
  EXPECT_EQ(list.m_folders[0].items[0].miniBlogTicks, 20);
  EXPECT_EQ(list.m_folders[0].items[0].miniBlogMark, 1);
  EXPECT_TRUE(timers->IsRunning(owner, CContactListCtrl::kMiniBlogTimer));
  timers->advance(CContactListCtrl::kMiniBlogPeriod);
  EXPECT_EQ(list.m_folders[0].items[0].miniBlogMark, 2);
  EXPECT_EQ(list.m_folders[0].items[1].miniBlogMark, 2);
  EXPECT_EQ(list.m_miniBlogMarks, 0);
  EXPECT_FALSE(timers->IsRunning(owner, CContactListCtrl::kMiniBlogTimer));
  EXPECT_EQ(list.m_folders[1].items[0].miniBlogTicks, 0);  // items without a mark count nothing
}

}  // namespace
