/*
 * Checks a progress bar's range arithmetic and painting, and the measuring of a text drawable.
 * Solid pictures for background and foreground make the boundary between them visible at one
 * pixel, so the computed foreground rectangle can be compared with what is painted.
 */
#include <gtest/gtest.h>

#include "controls_support.h"
#include "lookkit/progress_bar.h"
#include "lookkit/texture.h"

using namespace controls_test;

namespace {

constexpr COLORREF kBarBackground = RGB(10, 20, 30);
constexpr COLORREF kFront = RGB(200, 100, 0);

class ProgressFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bar.Create(RECT{0, 0, 200, 10}, &parent, 5)); }
  RecordingParent parent;
  CProgressBar bar;
  Pictures pictures;
};

TEST_F(ProgressFixture, PositionSizesTheForegroundWithinTheRange) {
  bar.put_background_file(pictures.solid(QStringLiteral("back.bmp"), 4, 4, kBarBackground));
  bar.put_foreground_file(pictures.solid(QStringLiteral("front.bmp"), 4, 4, kFront));
  EXPECT_EQ(bar.GetWindowText(), QStringLiteral("ProgressBar"));
  // In the initial range 50 is half of 100, so half of the 200 pixels are filled. The right edge
  // is exclusive: pixel 99 is foreground and pixel 100 background.
  bar.SetPos(50);
  EXPECT_EQ(bar.GetForegroundRect(), CRect(0, 0, 100, 10));
  QImage image = grab(bar);
  EXPECT_EQ(image.pixel(99, 5), rgb(kFront));
  EXPECT_EQ(image.pixel(100, 5), rgb(kBarBackground));

  DWORD position = 0;
  // Positions outside the range are clamped, not refused: 150 becomes 100 here, and below 5
  // becomes 20 in the range 20..60, which leaves a foreground of no width.
  bar.SetPos(150);
  bar.GetPos(&position);
  EXPECT_EQ(position, 100u);
  EXPECT_EQ(bar.GetForegroundRect().Width(), 200);

  bar.SetRange(20, 60);
  bar.SetPos(5);
  bar.GetPos(&position);
  EXPECT_EQ(position, 20u);
  EXPECT_TRUE(bar.GetForegroundRect().IsRectEmpty());
  EXPECT_EQ(grab(bar).pixel(0, 5), rgb(kBarBackground));

  // An empty range paints no foreground.
  bar.SetRange(7, 7);
  bar.SetPos(7);
  EXPECT_TRUE(bar.GetForegroundRect().IsRectEmpty());
}

TEST_F(ProgressFixture, WithoutDrawablesNothingIsPainted) {
  bar.SetPos(50);
  // Looks exactly like a child window that paints nothing.
  CWnd blank;
  // The same 200 by 10 size as the bar, so the two images can be compared whole.
  ASSERT_TRUE(blank.Create(QStringLiteral("Blank"), {}, WS_CHILD | WS_VISIBLE, RECT{0, 20, 200, 30}, &parent, 6));
  EXPECT_EQ(grab(bar), grab(blank));
  // A non-null start value, never dereferenced, proves that get_foreground writes nullptr itself.
  CGFDraw* draw = reinterpret_cast<CGFDraw*>(1);
  bar.get_foreground(&draw);
  EXPECT_EQ(draw, nullptr);
}

TEST(TextDraw, SizeCalculationOfAnEmptyText) {
  CGFTextDraw text;
  SIZE size{};
  // A negative dimension asks for a computed one and others are kept: (-1, 12) gives 0 by 12 for
  // this empty text.
  ASSERT_EQ(text.Measure(&size, -1, 12), S_OK);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 12);
  ASSERT_EQ(text.Measure(&size, -1, -1), S_OK);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
  ASSERT_EQ(text.Measure(&size, 30, 40), S_OK);
  EXPECT_EQ(size.cx, 30);
  // Without a font both measuring and drawing fail.
  text.put_font(nullptr);
  EXPECT_EQ(text.Measure(&size, -1, -1), E_FAIL);
  QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&canvas);
  EXPECT_EQ(text.Draw(&dc, CRect(0, 0, 10, 10)), E_FAIL);
}

}  // namespace
