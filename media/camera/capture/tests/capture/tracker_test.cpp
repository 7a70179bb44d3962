// The selection tracker's hit tests and the rebuilding of its rectangle while a handle, an
// edge or a new selection is dragged; the arrow head's geometry; the undo stack's depth.
#include <gtest/gtest.h>

#include <QImage>

#include "capture/arrow_head.h"
#include "capture/sel_rect_tracker.h"
#include "capture/undo_images.h"
#include "capture_fixture.h"

using namespace camera;
using namespace Qt::StringLiterals;

namespace {

class Surface final : public TrackerSurface {
 public:
  QImage* DrawingSurface() override { return &image; }
  void TrackerDrew(const CRect&) override {}
  QImage image{400, 300, QImage::Format_RGB32};
};

// A tracker holding the selection (100, 100)-(200, 160), drawn.
class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tracker.SetOwner(&surface);
    tracker.BeginResize(100, 100);
    tracker.ResizeTo(200, 160);
    tracker.EndResize(TRUE);
    ASSERT_EQ(tracker.Rect(), CRect(100, 100, 200, 160));
  }
  Surface surface;
  CSelRectTracker tracker;
};

TEST_F(TrackerTest, HitTests) {
  struct Case {
    int x, y, hit;
  };
  const Case cases[] = {
      {100, 100, kHitHandle},   // a corner is a handle, not an edge
      {150, 100, kHitHandle},   // top-middle handle
      {201, 161, kHitHandle},   // inside the bottom-right handle's square
      {120, 100, kHitEdge},     // top edge between handles
      {200, 120, kHitEdge},     // right edge
      {130, 160, kHitEdge},     // bottom edge
      {100, 140, kHitEdge},     // left edge
      {120, 120, kHitInside},   // inside
      {202, 140, kHitOutside},  // just outside the right edge
      {50, 50, kHitOutside},
  };
  for (const Case& c : cases) EXPECT_EQ(tracker.HitTest(c.x, c.y), c.hit) << c.x << ',' << c.y;
  EXPECT_TRUE(tracker.Contains(150, 130));
  EXPECT_FALSE(tracker.Contains(200, 130));  // right edge excluded
}

TEST_F(TrackerTest, DraggingHandlesAndEdges) {
  struct Case {
    const char* what;
    CPoint grab, to;
    CRect expected;
  };
  const Case cases[] = {
      {"bottom-right corner", {200, 160}, {250, 190}, {100, 100, 250, 190}},
      {"top-middle below the bottom edge flips", {150, 100}, {170, 180}, {100, 160, 200, 180}},
      {"left edge onto the right edge's column keeps the rectangle", {100, 130}, {200, 140}, {100, 100, 200, 160}},
      {"top-left corner past the anchor", {100, 100}, {230, 190}, {200, 160, 230, 190}},
      {"right edge left of the left edge", {200, 130}, {60, 10}, {60, 100, 100, 160}},
      {"corner back onto the anchor gives 1 x 1", {200, 160}, {100, 100}, {100, 100, 101, 101}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSelRectTracker t;
    t.SetOwner(&surface);
    t.BeginResize(100, 100);
    t.ResizeTo(200, 160);
    t.EndResize(TRUE);
    t.BeginResize(c.grab.x, c.grab.y);
    t.ResizeTo(c.to.x, c.to.y);
    t.EndResize(TRUE);
    EXPECT_EQ(t.Rect(), c.expected);
  }
}

TEST(Tracker, AClickGivesAOneByOneSelection) {
  Surface surface;
  CSelRectTracker tracker;
  tracker.SetOwner(&surface);
  tracker.BeginResize(30, 40);
  tracker.ResizeTo(30, 40);
  tracker.EndResize(TRUE);
  EXPECT_EQ(tracker.Rect(), CRect(30, 40, 31, 41));
  EXPECT_TRUE(tracker.Drawn());
}

TEST_F(TrackerTest, ResetEmptiesAndSizeTextGivesWidthThenHeight) {
  testing_stubs::SetPlatformTexts({{u"SelRectInfo"_s, u"w%d h%d"_s}});
  EXPECT_EQ(tracker.GetSizeText(), u"w100 h60"_s);
  tracker.Reset();
  EXPECT_TRUE(tracker.Rect().IsRectEmpty());
  EXPECT_FALSE(tracker.Drawn());
  EXPECT_EQ(tracker.HitTest(150, 130), kHitOutside);
  EXPECT_EQ(tracker.CursorAt(150, 130), 0u);
}

TEST(ArrowHead, Points) {
  struct Case {
    CPoint start, tip, barb1, barb2;
  };
  const Case cases[] = {
      {{100, 120}, {100, 100}, {95, 108}, {105, 108}},  // vertical, upwards
      {{100, 80}, {100, 100}, {95, 91}, {105, 91}},     // vertical, downwards
      {{80, 50}, {100, 50}, {91, 45}, {91, 55}},        // horizontal, to the right
      // Down and right at 45 degrees: A = 135, barbs at 112 and 158 degrees:
      // (10 + 10 cos 112, 10 - 10 sin 112) = (6.25, 0.73); (10 + 10 cos 158, 10 - 10 sin 158) = (0.73, 6.25).
      {{0, 0}, {10, 10}, {6, 0}, {0, 6}},
  };
  for (const Case& c : cases) {
    const auto head = ArrowHead(c.start, c.tip);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->tip, c.tip);
    EXPECT_EQ(head->barb1, c.barb1) << head->barb1.x << ',' << head->barb1.y;
    EXPECT_EQ(head->barb2, c.barb2) << head->barb2.x << ',' << head->barb2.y;
  }
  EXPECT_FALSE(ArrowHead({5, 5}, {5, 5}));
}

TEST(UndoImages, KeepsTheNewestFour) {
  UndoImages stack;
  for (int i = 1; i <= 5; ++i) {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(qRgb(i, 0, 0));
    stack.Push(image);
  }
  EXPECT_EQ(stack.Top(), 4);
  for (int expected = 5; expected >= 2; --expected) {
    const auto image = stack.Pop();
    ASSERT_TRUE(image);
    EXPECT_EQ(qRed(image->pixel(0, 0)), expected);
  }
  EXPECT_EQ(stack.Top(), -1);
  EXPECT_FALSE(stack.Pop());
}

}  // namespace
