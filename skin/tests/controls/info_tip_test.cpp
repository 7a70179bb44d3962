/*
 * Drives two tip classes: a balloon-like window that appears after a delay, and a wrapper that
 * attaches a standard tooltip control to one tool. Time comes from a manual clock and the cursor
 * is placed by the tests, so delays and hiding are checked to the millisecond without waiting. The
 * balloon's expected geometry is computed from a separate measurement of the same text. Failures
 * of the wrapper are observed through recorded message boxes.
 */
#include <gtest/gtest.h>

#include <QCursor>

#include "controls_support.h"
#include "lookkit/info_tip.h"
#include "lookkit/tool_tip.h"
#include "port/ui/tooltip.h"
#include "testing/manual_clock.h"
#include "testing/recorded_message_boxes.h"

using namespace controls_test;

namespace {

class TipFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tip.Create(&owner));
    QCursor::setPos(50, 50);
  }
  // The size the tip computes for its text, from the same measurement.
  CSize measured(const QString& text) {
    // DT_CALCRECT only computes the rectangle and draws nothing, so a one-pixel image is enough to
    // back the device context. The font has to match the tip's own, or the expected sizes drift
    // from the real ones.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    CDC dc(&scratch);
    CFont font;
    font.CreateFont(16, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, QStringLiteral("宋体"));
    dc.SelectObject(&font);
    CRect rect;
    dc.DrawText(text, &rect, DT_CALCRECT);
    return rect.Size();
  }

  testing_support::ScopedManualClock timers;
  RecordingParent owner{300, 200};
  CXInfoTip tip;
};

TEST_F(TipFixture, ShowsOnceAfterTheDelayWithTheLatestTextAndItsTailOnTheAnchor) {
  const POINT first{100, 100}, second{120, 130};
  tip.Show(QStringLiteral("first"), TRUE, &first);
  timers->advance(500);
  tip.Show(QStringLiteral("second"), FALSE, &second);
  // 500 + 499 = 999 ms after the first Show nothing is visible, and one more millisecond shows the
  // tip. The second call therefore replaces the text and the anchor without restarting the delay.
  timers->advance(499);
  EXPECT_FALSE(tip.IsWindowVisible());
  // The cursor has to sit on the new anchor, because a shown tip hides once the mouse is
  // elsewhere.
  QCursor::setPos(120, 130);
  timers->advance(1);
  ASSERT_TRUE(tip.IsWindowVisible());
  EXPECT_EQ(tip.Text(), QStringLiteral("second"));

  const CSize text = measured(QStringLiteral("second"));
  // For a text of 40 by 16 the window is 64 by 61. With the anchor at (120, 130) its top left is
  // (68, 79), which leaves the anchor 12 pixels from the right edge and 10 from the bottom.
  const CSize size(text.cx + 24, text.cy + 20 + 25);
  CRect window;
  tip.GetWindowRect(&window);
  EXPECT_EQ(window.Size(), size);
  EXPECT_EQ(window.TopLeft(), CPoint(120 - size.cx + 12, 130 - size.cy + 10));
  // The tail's tip pixel is part of the window's shape.
  EXPECT_TRUE(tip.WindowRegion().contains(QPoint(size.cx - 12 - 1, size.cy - 10 - 1)));
  EXPECT_FALSE(tip.WindowRegion().contains(QPoint(1, size.cy - 2)));

  // The shown tip hides once the mouse leaves the anchor.
  timers->advance(200);
  EXPECT_TRUE(tip.IsWindowVisible());
  // A single pixel away from the anchor is enough to hide the tip at the next 200 ms step.
  QCursor::setPos(121, 130);
  timers->advance(200);
  EXPECT_FALSE(tip.IsWindowVisible());
}

TEST_F(TipFixture, NothingShowsWhenTheCursorLeftTheOwner) {
  const POINT anchor{100, 100};
  tip.Show(QStringLiteral("x"), TRUE, &anchor);
  QCursor::setPos(900, 900);
  timers->advance(1000);
  EXPECT_FALSE(tip.IsWindowVisible());
}

TEST_F(TipFixture, IconSizesAreTwiceTheHotSpotInEightBits) {
  QImage small(32, 32, QImage::Format_ARGB32);
  small.fill(Qt::red);
  HICON icon = CreateIconFromImage(small);
  tip.SetIcon(icon);
  EXPECT_EQ(tip.IconSize(), CSize(32, 32));
  // The hot spot of a 32-pixel icon is 16, which doubles back to 32. For 256 pixels it is 128, and
  // 128 * 2 = 256 wraps to 0 in eight bits.
  QImage big(256, 256, QImage::Format_ARGB32);
  big.fill(Qt::red);
  HICON large = CreateIconFromImage(big);
  tip.SetIcon(large);
  EXPECT_EQ(tip.IconSize(), CSize(0, 0));
  // The tip lets go of the icon before the test destroys both handles.
  tip.SetIcon(nullptr);
  EXPECT_EQ(tip.IconSize(), CSize(0, 0));
  DestroyIcon(icon);
  DestroyIcon(large);
}

TEST_F(TipFixture, ToolsShowTheirTextsAndLeavingOrClickingHides) {
  CWnd tool;
  ASSERT_TRUE(tool.Create(QStringLiteral("Tool"), {}, WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 40}, &owner, 4));
  tip.AddTool(&tool, QStringLiteral("tool text"));
  CRect rect;
  tool.GetWindowRect(&rect);
  MSG move;
  move.message = WM_MOUSEMOVE;
  move.pt = POINT{rect.left + 5, rect.top + 5};
  tip.RelayEvent(&move);
  EXPECT_EQ(tip.Text(), QStringLiteral("tool text"));
  EXPECT_EQ(CPoint(tip.Position()), CPoint(move.pt));
  // RelayEvent finds the tool from the message's point, while the delayed show looks at the real
  // cursor, so both are put at the same place.
  QCursor::setPos(move.pt.x, move.pt.y);
  timers->advance(1000);
  EXPECT_TRUE(tip.IsWindowVisible());

  MSG away = move;
  away.pt = POINT{rect.right + 50, rect.bottom + 50};
  // Hiding is immediate: the clock is not advanced before the check.
  tip.RelayEvent(&away);
  EXPECT_FALSE(tip.IsWindowVisible());

  tip.ShowWindow(SW_SHOWNA);
  MSG click;
  click.message = WM_RBUTTONDOWN;
  tip.RelayEvent(&click);
  EXPECT_FALSE(tip.IsWindowVisible());
  // The tool is local to this body and dies before the fixture's tip, so it is unregistered first.
  tip.RemoveTool(&tool);
}

TEST(ToolTip, OneToolAtATimeAndFailuresAreReported) {
  testing_support::RecordedMessageBoxes boxes;
  RecordingParent owner;
  CWnd control;
  ASSERT_TRUE(control.Create(QStringLiteral("Ctl"), {}, WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &owner, 12));
  gToolTip tip;
  // The tool can be named by child id with a last argument of 0, or by window handle with 1, as in
  // the next call.
  EXPECT_EQ(tip.AddTip(owner.m_hWnd, nullptr, QStringLiteral("first"), UINT(12), 0), 1);
  CToolTipCtrl* first = tip.Control();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetToolText(&control), QStringLiteral("first"));
  EXPECT_EQ(tip.AddTip(owner.m_hWnd, nullptr, QStringLiteral("second"), control.m_hWnd, 1), 1);
  // The second call replaced the first tool, hence a count of one. The control is fetched again
  // because the earlier pointer may no longer be the current one.
  EXPECT_EQ(tip.Control()->GetToolCount(), 1);
  EXPECT_EQ(tip.Control()->GetToolText(&control), QStringLiteral("second"));
  EXPECT_TRUE(boxes.texts.isEmpty());

  // No child has the id 999. AddTip still returns 1, so the message box is the only sign of the
  // failure.
  EXPECT_EQ(tip.AddTip(owner.m_hWnd, nullptr, QStringLiteral("x"), UINT(999), 0), 1);
  EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Couldn't create the ToolTip control.")});
  EXPECT_EQ(boxes.captions, QStringList{QStringLiteral("Error")});
  EXPECT_EQ(tip.Clear(), 1);
  EXPECT_EQ(tip.Control(), nullptr);
}

}  // namespace
