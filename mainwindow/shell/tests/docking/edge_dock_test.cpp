/*
 * Runs EdgeDock against a fake window, with every timer tick called by hand. On each tick EdgeDock
 * reads position, cursor, focus and capture through the DockWindow interface and responds by
 * moving, disabling or refreshing the window, all of which the fake keeps in public fields. A
 * slide needs two ticks to begin: the first ends the hold after start-up and the second enters the
 * sliding state. From there tickUntilStateChanges carries it through to the hidden or normal
 * state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "docking/edge_dock.h"

namespace {

using homedeck::EdgeDock;

// A window on a 1024-pixel screen whose work area ends above a 30-pixel task bar.
class FakeWindow final : public homedeck::DockWindow {
 public:
  CRect WindowRect() const override { return rect; }
  CRect WorkArea() const override { return workArea; }
  CPoint CursorPos() const override { return cursor; }
  int ScreenWidth() const override { return 1024; }
  bool IsShownNormally() const override { return shown; }
  bool HasFocus() const override { return focus; }
  bool HasMouseCapture() const override { return captured; }
  // The new place is what WindowRect returns next, so a slide advances from tick to tick as it
  // would on a real window.
  void MoveTo(const CRect& to) override { rect = to; }
  void SetEnabled(bool on) override { enabled = on; }
  // Calls are listed rather than reduced to a last value, so tests can tell no call at all from a
  // call with false.
  void SetTopMost(bool on) override { topMostCalls.push_back(on); }
  void Refresh() override { ++refreshes; }
  // Only the period is noted and no timer runs, which leaves the pace to the test.
  void StartDockTimer(UINT periodMs) override { timerPeriod = periodMs; }
  bool ReadTopMostSetting() const override { return topMostSetting; }

  // Touches no screen edge, and the cursor below starts outside it, so a test has to place the
  // window at an edge before it can slide.
  CRect rect{300, 200, 500, 700};
  CRect workArea{0, 0, 1024, 738};
  CPoint cursor{600, 400};
  bool shown = true;
  bool focus = false;
  bool captured = false;
  bool enabled = true;
  bool topMostSetting = false;
  std::vector<bool> topMostCalls;
  int refreshes = 0;
  UINT timerPeriod = 0;
};

// Ticks until the state changes (at most `limit` ticks); the number of ticks taken.
int tickUntilStateChanges(EdgeDock& dock, int limit = 100) {
  const int start = dock.GetState();
  for (int ticks = 1; ticks <= limit; ++ticks) {
    dock.OnDockTick();
    if (dock.GetState() != start) return ticks;
  }
  // A negative count lets callers write ASSERT_GT(..., 0) to catch a state that never changed
  // within the limit.
  return -1;
}

TEST(EdgeDockTest, HoldAfterStartUpEndsWhenTheMouseVisitsOrTheFocusLeaves) {
  struct Case {
    bool cursorInside;
    // The hold lasts only while the window has the focus and the mouse has not been on it; either
    // a visit or a lost focus is enough to end it.
    bool focus;
    bool holdAfter;
  } const cases[] = {{true, true, false}, {true, false, false}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    FakeWindow window;
    window.rect = {0, 0, 200, 500};  // touching the top: only the hold keeps it from sliding
    window.cursor = c.cursorInside ? CPoint{100, 100} : CPoint{600, 600};
    window.focus = c.focus;
    EdgeDock dock(window);
    dock.OnDockTick();
    EXPECT_EQ(dock.Hold(), c.holdAfter) << c.cursorInside << c.focus;
    // The tick that ends the hold does not start a slide as well, even with the window at the top
    // edge and the mouse elsewhere.
    EXPECT_EQ(dock.GetState(), EdgeDock::Normal);
  }
}

// A window reaching past the right edge, such as 900 to 1100 on a 1024-pixel screen, counts as
// touching it.
TEST(EdgeDockTest, SlidesOutAtTheFirstTouchedEdgeInTheOrderTopLeftRight) {
  struct Case {
    CRect rect;
    bool cursorInside;
    bool captured;
    int state;
  } const cases[] = {
      {{0, 0, 200, 500}, false, false, EdgeDock::SlidingUpOut},  // top wins over left
      {{0, 10, 200, 500}, false, false, EdgeDock::SlidingLeftOut},
      {{824, 10, 1024, 500}, false, false, EdgeDock::SlidingRightOut},
      {{900, 10, 1100, 500}, false, false, EdgeDock::SlidingRightOut},
      {{300, 10, 500, 500}, false, false, EdgeDock::Normal},  // no edge touched
      {{0, 0, 200, 500}, true, false, EdgeDock::Normal},      // the mouse is on it
      {{0, 0, 200, 500}, false, true, EdgeDock::Normal},      // the mouse is captured
  };
  for (const Case& c : cases) {
    FakeWindow window;
    window.rect = c.rect;
    EdgeDock dock(window);
    dock.OnDockTick();  // ends the hold: focus is elsewhere
    // The point (600, 720) lies below all the rectangles in the table, so it is outside whichever
    // one is used.
    window.cursor = c.cursorInside ? CPoint{c.rect.left + 50, c.rect.top + 50} : CPoint{600, 720};
    window.captured = c.captured;
    dock.OnDockTick();
    EXPECT_EQ(dock.GetState(), c.state) << c.rect.left << ',' << c.rect.top;
    if (c.state != EdgeDock::Normal) {
      // The place from before the slide is remembered, and the window is disabled while it moves.
      EXPECT_TRUE(dock.DockedRect() == c.rect);
      EXPECT_EQ(window.timerPeriod, EdgeDock::kSlidingTickMs);
      EXPECT_FALSE(window.enabled);
    }
  }
}

TEST(EdgeDockTest, TopCycleLeavesAThreePixelStripAndComesBackToTheSamePlace) {
  FakeWindow window;
  window.rect = {300, 0, 500, 500};
  const CRect original = window.rect;
  EdgeDock dock(window);
  dock.OnDockTick();
  // This tick only enters the sliding state and moves nothing. Had it taken a 60-pixel step, the
  // count below would be 9 instead of 10.
  dock.OnDockTick();
  ASSERT_EQ(dock.GetState(), EdgeDock::SlidingUpOut);

  // 497 pixels to go: eight steps of 60, one of 17, then the state changes on the next tick.
  EXPECT_EQ(tickUntilStateChanges(dock), 10);
  EXPECT_EQ(dock.GetState(), EdgeDock::HiddenTop);
  EXPECT_EQ(window.rect.bottom, 3);
  // The window is pushed off the screen at full height, not shrunk to the strip.
  EXPECT_EQ(window.rect.Height(), 500);
  EXPECT_TRUE(window.enabled);
  EXPECT_EQ(window.timerPeriod, EdgeDock::kRestingTickMs);
  EXPECT_EQ(window.refreshes, 1);

  dock.OnDockTick();  // the mouse is elsewhere: stays hidden
  EXPECT_EQ(dock.GetState(), EdgeDock::HiddenTop);
  // The strip covers rows 0 to 2 and columns 300 to 499, so this point is on it and calls the
  // window back.
  window.cursor = {400, 1};
  dock.OnDockTick();
  ASSERT_EQ(dock.GetState(), EdgeDock::SlidingDownIn);
  EXPECT_FALSE(window.enabled);
  // The way back is the same 497 pixels, so it takes the same ten ticks.
  EXPECT_EQ(tickUntilStateChanges(dock), 10);
  EXPECT_EQ(dock.GetState(), EdgeDock::Normal);
  EXPECT_TRUE(window.rect == original);
  EXPECT_TRUE(window.enabled);
  EXPECT_EQ(window.timerPeriod, EdgeDock::kRestingTickMs);
}

TEST(EdgeDockTest, SideCyclesStopAtTheStripAndAtTheWorkAreaEdge) {
  struct Case {
    CRect rect;
    int hidden;
    // Hidden windows keep their width and leave 3 pixels in view. On the left, a width of 250
    // gives -247 to 3; on the right, the left edge stops at 1024 - 3 = 1021 and a width of 224
    // puts the other at 1245.
    CRect hiddenRect;
  } const cases[] = {
      {{0, 100, 250, 600}, EdgeDock::HiddenLeft, {-247, 100, 3, 600}},
      {{800, 100, 1024, 600}, EdgeDock::HiddenRight, {1021, 100, 1245, 600}},
  };
  for (const Case& c : cases) {
    FakeWindow window;
    window.rect = c.rect;
    EdgeDock dock(window);
    dock.OnDockTick();
    dock.OnDockTick();
    ASSERT_GT(tickUntilStateChanges(dock), 0);
    EXPECT_EQ(dock.GetState(), c.hidden);
    EXPECT_TRUE(window.rect == c.hiddenRect) << window.rect.left << ',' << window.rect.right;
    window.cursor = {c.hidden == EdgeDock::HiddenLeft ? 1 : c.hiddenRect.left + 1, 300};  // on the strip
    dock.OnDockTick();
    ASSERT_GT(tickUntilStateChanges(dock), 0);
    EXPECT_EQ(dock.GetState(), EdgeDock::Normal);
    EXPECT_TRUE(window.rect == c.rect) << window.rect.left << ',' << window.rect.right;
  }
}

TEST(EdgeDockTest, NothingHappensWhileTheWindowIsHiddenOrMinimised) {
  FakeWindow window;
  window.rect = {0, 0, 200, 500};
  window.shown = false;
  EdgeDock dock(window);
  dock.OnDockTick();
  dock.OnDockTick();
  // With the window shown, a cursor outside and no focus would end the hold on the first tick.
  // Here it must still be in force after two.
  EXPECT_TRUE(dock.Hold());
  EXPECT_EQ(dock.GetState(), EdgeDock::Normal);
}

TEST(EdgeDockTest, TopMostSettingIsReappliedWhenHidingAndSliding) {
  for (const bool setting : {false, true}) {
    FakeWindow window;
    window.topMostSetting = setting;
    EdgeDock dock(window);
    dock.SetDockState(EdgeDock::SlidingUpOut);
    dock.SetDockState(EdgeDock::HiddenTop);
    dock.SetDockState(EdgeDock::HiddenTop);  // unchanged: nothing happens
    dock.SetDockState(EdgeDock::Normal);
    // With the setting on, sliding and hiding add one call each and the return to normal adds
    // none. With it off, SetTopMost is not called at all, not even with false. The single refresh
    // belongs to hiding.
    EXPECT_EQ(window.topMostCalls, (setting ? std::vector<bool>{true, true} : std::vector<bool>{}));
    EXPECT_EQ(window.refreshes, 1);
  }
}

TEST(EdgeDockTest, ApplyTopMostStoresTheFlagAndMovesTheWindow) {
  FakeWindow window;
  EdgeDock dock(window);
  dock.ApplyTopMost(TRUE, {10, 20, 210, 520});
  EXPECT_EQ(dock.TopMost(), TRUE);
  dock.ApplyTopMost(FALSE, {10, 20, 210, 520});
  EXPECT_EQ(dock.TopMost(), FALSE);
  // Here false is passed on too, unlike the state changes, which call SetTopMost only when the
  // setting is on.
  EXPECT_EQ(window.topMostCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(window.rect == CRect(10, 20, 210, 520));
}

TEST(EdgeDockTest, RestoreFromEdgeKeepsTheWindowFivePixelsInsideTheScreen) {
  FakeWindow window;
  window.rect = {900, 100, 1100, 600};  // wider than the screen's right edge
  EdgeDock dock(window);
  dock.RestoreFromEdge();  // not hidden: nothing moves
  EXPECT_TRUE(window.rect == CRect(900, 100, 1100, 600));
  dock.OnDockTick();
  dock.OnDockTick();
  ASSERT_GT(tickUntilStateChanges(dock), 0);
  ASSERT_EQ(dock.GetState(), EdgeDock::HiddenRight);
  dock.RestoreFromEdge();
  // The right edge goes to 1024 - 5 = 1019 and the width of 200 is kept, so the left edge lands on
  // 819, not on the former 900.
  EXPECT_TRUE(window.rect == CRect(819, 100, 1019, 600));
  // Only the window moves: restoring from a hidden state leaves that state in place, whereas
  // restoring during a slide ends in Normal.
  EXPECT_EQ(dock.GetState(), EdgeDock::HiddenRight);
}

TEST(EdgeDockTest, RestoreFromEdgeEndsASlideEnabledAtTheDockedPlace) {
  for (const bool slidingIn : {false, true}) {
    FakeWindow window;
    window.rect = {300, 0, 500, 500};
    const CRect original = window.rect;
    EdgeDock dock(window);
    dock.OnDockTick();
    dock.OnDockTick();
    // To catch the slide in, the slide out must first finish and the mouse must then touch the
    // strip.
    if (slidingIn) {
      ASSERT_GT(tickUntilStateChanges(dock), 0);
      window.cursor = {400, 1};
      dock.OnDockTick();
    }
    dock.OnDockTick();  // one step of the slide
    ASSERT_EQ(dock.GetState(), slidingIn ? EdgeDock::SlidingDownIn : EdgeDock::SlidingUpOut);
    ASSERT_FALSE(window.enabled);

    // Stopping halfway has to undo all that the slide set up: the shifted place, the disabled
    // window and the fast timer. A window left disabled would take no input.
    dock.RestoreFromEdge();
    EXPECT_TRUE(window.rect == original) << slidingIn;
    EXPECT_TRUE(window.enabled) << slidingIn;
    EXPECT_EQ(dock.GetState(), EdgeDock::Normal) << slidingIn;
    EXPECT_EQ(window.timerPeriod, EdgeDock::kRestingTickMs) << slidingIn;
  }
}

}  // namespace
