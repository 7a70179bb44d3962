/*
 * Checks a splitter bar that resizes the two panes beside it, by dragging it with simulated mouse
 * events and reading back the windows' geometry. The fixture builds either orientation inside a
 * 400 by 300 parent. A bar can move itself and its panes on release, or leave the layout alone and
 * send the parent the release point. The two orientations differ in how they read the thickness
 * and where they stop.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "controls_support.h"
#include "lookkit/splitter_bar.h"

using namespace controls_test;

namespace {

class SplitterFixture : public ::testing::Test {
 protected:
  // Two panes with a bar between them; `horizontal` stacks the panes.
  void build(CSplitterBar& bar, bool horizontal) {
    const RECT firstRect = horizontal ? RECT{0, 0, 400, 100} : RECT{0, 0, 100, 300};
    const RECT secondRect = horizontal ? RECT{0, 110, 400, 300} : RECT{110, 0, 400, 300};
    const RECT barRect = horizontal ? RECT{0, 100, 400, 110} : RECT{100, 0, 110, 300};
    ASSERT_TRUE(first.Create(QStringLiteral("Pane"), {}, WS_CHILD | WS_VISIBLE, firstRect, &parent, 1));
    ASSERT_TRUE(second.Create(QStringLiteral("Pane"), {}, WS_CHILD | WS_VISIBLE, secondRect, &parent, 2));
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, barRect, &parent, 3, horizontal ? 1 : 0));
    // The thickness is the full width of a vertical bar but half the height of a horizontal one,
    // so both end up 10 pixels thick. It is set before SetPanes so that the layout can use it.
    bar.m_nThickness = horizontal ? 5 : 10;
    bar.SetPanes(first.m_hWnd, second.m_hWnd);
  }
  static CRect placeOf(CWnd& window) {
    // QRect::right() is left + width - 1, so one is added to get the exclusive edges of a CRect: a
    // pane 100 wide at 0 has right() 99 and gives 100.
    const QRect g = window.Widget()->geometry();
    return {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
  }
  // Both points are in the bar's own coordinates as they stand before the drag, so they can be
  // negative or beyond its size.
  static void drag(CSplitterBar& bar, QPoint from, QPoint to) {
    QTest::mousePress(bar.Widget(), Qt::LeftButton, {}, from);
    QTest::mouseMove(bar.Widget(), to);
    QTest::mouseRelease(bar.Widget(), Qt::LeftButton, {}, to);
  }

  RecordingParent parent{400, 300};
  CWnd first;
  CWnd second;
};

TEST_F(SplitterFixture, VerticalBarStopsWithItsRightEdgeOnTheLimit) {
  CSplitterBar bar;
  build(bar, false);
  EXPECT_EQ(placeOf(bar), CRect(100, 0, 110, 300));
  EXPECT_EQ(bar.LowerLimit(), 0);
  EXPECT_EQ(bar.UpperLimit(), 400);

  // The bar's left edge goes to the pointer, whatever the grab offset: 100 - 40 = 60, not 55.
  drag(bar, QPoint(5, 50), QPoint(-40, 50));
  EXPECT_EQ(placeOf(bar), CRect(60, 0, 70, 300));
  EXPECT_EQ(placeOf(first), CRect(0, 0, 60, 300));
  EXPECT_EQ(placeOf(second), CRect(70, 0, 400, 300));

  // 60 + 500 = 560 is past the limit of 400, so the left edge stops at 400 - 10 = 390.
  drag(bar, QPoint(5, 50), QPoint(500, 50));
  EXPECT_EQ(placeOf(bar), CRect(390, 0, 400, 300));
  EXPECT_EQ(placeOf(first).right, 390);
  EXPECT_FALSE(bar.IsDragging());
}

TEST_F(SplitterFixture, HorizontalBarStopsWithItsTopOnTheLimit) {
  CSplitterBar bar;
  build(bar, true);
  // Centred on the first pane's bottom edge, twice the thickness high.
  EXPECT_EQ(placeOf(bar), CRect(0, 95, 400, 105));
  EXPECT_EQ(placeOf(first), CRect(0, 0, 400, 95));
  EXPECT_EQ(placeOf(second), CRect(0, 105, 400, 300));

  // 95 + 600 = 695 is cut to 300. It is the top that is limited, so the bar then lies wholly below
  // the parent's client area. The drag back gives 300 - 900 = -600, cut to 0.
  drag(bar, QPoint(50, 5), QPoint(50, 600));
  EXPECT_EQ(placeOf(bar).top, 300);
  drag(bar, QPoint(50, 5), QPoint(50, -900));
  EXPECT_EQ(placeOf(bar).top, 0);
  EXPECT_EQ(placeOf(second).top, 10);
}

TEST_F(SplitterFixture, WithoutMoveOnReleaseTheParentGetsThePoint) {
  CSplitterBar bar(0);
  build(bar, false);
  CPoint received;
  CSplitterBar* sender = nullptr;
  parent.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SPLITTER_MOVED) return;
    sender = reinterpret_cast<CSplitterBar*>(wParam);
    // lParam carries a pointer, so the point is copied while the message is being handled.
    received = *reinterpret_cast<const POINT*>(lParam);
  };
  drag(bar, QPoint(5, 50), QPoint(-30, 60));
  EXPECT_EQ(sender, &bar);
  // The parent gets screen coordinates. Converting afterwards works only because the bar has not
  // moved, which is checked below.
  CPoint expected(-30, 60);
  bar.ClientToScreen(&expected);
  EXPECT_EQ(received, expected);
  EXPECT_EQ(placeOf(bar), CRect(100, 0, 110, 300));
  EXPECT_EQ(placeOf(first), CRect(0, 0, 100, 300));
}

TEST_F(SplitterFixture, PaintsOnlyWithAColour) {
  CSplitterBar bar;
  build(bar, false);
  CWnd blank;
  ASSERT_TRUE(blank.Create(QStringLiteral("Blank"), {}, WS_CHILD | WS_VISIBLE, RECT{200, 0, 210, 300}, &parent, 9));
  EXPECT_EQ(grab(bar), grab(blank));
  bar.SetSplitterColor(RGB(10, 20, 30));
  const QImage image = grab(bar);
  // The outermost columns, x = 0 and x = 9, keep a fixed edge colour; the chosen colour shows
  // between them.
  EXPECT_EQ(image.pixel(0, 5), rgb(RGB(150, 165, 178)));
  EXPECT_EQ(image.pixel(5, 5), rgb(RGB(10, 20, 30)));
  EXPECT_EQ(image.pixel(9, 5), rgb(RGB(150, 165, 178)));
}

}  // namespace
