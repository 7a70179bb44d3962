/*
 * Checks the geometry and pixel arithmetic of the dialog frame without creating a window: plain
 * rectangles, points and shapes go in, and hit codes, rectangles, polygons, regions or an image
 * come out. The corner tests look at the polygon and at the region for the same shape, since an
 * outline passes between pixels and a region says which pixels survive. The shadow test reads
 * single alpha values of a computed image.
 */
#include <gtest/gtest.h>

#include "lookkit/dialog_frame.h"
#include "lookkit/shadow_image.h"
#include "port/ui/winuser.h"

namespace {

TEST(DialogFrame, HitZonesOfTheFrame) {
  const CRect window(0, 0, 300, 200);
  struct Case {
    CPoint point;
    bool sizeGrip;
    bool maximized;
    LRESULT expected;
  };
  // Being maximized turns the edge answers and the size grip into HTCAPTION; the top right corner
  // is the exception and keeps its code.
  const Case cases[] = {
      {{295, 195}, true, false, HTBOTTOMRIGHT}, {{295, 195}, true, true, HTCAPTION},
      {{295, 197}, false, false, HTBOTTOM},   // no grip: lowest 3 rows are the bottom edge
      {{295, 192}, false, false, HTCAPTION},  // ... and the caption above them
      {{297, 100}, true, false, HTRIGHT},       {{297, 100}, true, true, HTCAPTION},
      {{295, 5}, true, false, HTTOPRIGHT},      {{295, 5}, true, true, HTTOPRIGHT},  // answers even when maximized
      {{150, 1}, true, false, HTTOP},           {{150, 1}, true, true, HTCAPTION},
      {{5, 5}, true, false, HTTOPLEFT},         {{2, 100}, true, false, HTLEFT},
      {{5, 195}, true, false, HTBOTTOMLEFT},    {{150, 198}, true, false, HTBOTTOM},  // 2 pixels above the bottom edge
      {{150, 198}, true, true, HTCAPTION},      {{150, 100}, true, false, HTCAPTION},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lookkit::BaseDlgHitTest(window, c.point, c.sizeGrip, c.maximized, HTCLIENT), c.expected)
        << c.point.x << "," << c.point.y << " grip " << c.sizeGrip << " max " << c.maximized;
  // The last argument is the answer found so far. HTNOWHERE passes through unchanged at a point
  // where HTCLIENT becomes HTCAPTION.
  EXPECT_EQ(lookkit::BaseDlgHitTest(window, {150, 100}, true, false, HTNOWHERE), HTNOWHERE);
}

TEST(DialogFrame, CaptionButtonPlaces) {
  const auto all = lookkit::PlaceCaptionButtons(CRect(0, 0, 400, 300), true);
  // The close button ends 4 pixels before the right edge and is 45 wide: 400 - 4 - 45 = 351. The
  // others follow leftwards, 32 wide each: 319, then 287.
  EXPECT_EQ(all.close, CRect(351, 1, 396, 21));
  EXPECT_EQ(all.max, CRect(319, 1, 351, 21));
  EXPECT_EQ(all.min, CRect(287, 1, 319, 21));
  const auto noMax = lookkit::PlaceCaptionButtons(CRect(0, 0, 400, 300), false);
  // Without a maximize button the minimize button moves into its place, leaving no gap.
  EXPECT_EQ(noMax.min, CRect(319, 1, 351, 21));
}

TEST(DialogFrame, SteppedCornersCutThreePixelsPerCorner) {
  tagCornerShape shape;
  shape.nLeftTopWidth = shape.nLeftTopHeight = 2;
  shape.nRightTopWidth = shape.nRightTopHeight = 2;
  shape.nLeftBottomWidth = shape.nLeftBottomHeight = 2;
  shape.nRightBottomWidth = shape.nRightBottomHeight = 2;
  const auto points = lookkit::CornerShapePoints(shape, 20, 10);
  // Four corners of five points each. This must hold before the loop below indexes the vector.
  ASSERT_EQ(points.size(), 20u);
  // The outline climbs in one-pixel steps from the left edge to the top edge. It passes around
  // pixel (1, 1), which stays, and leaves out (0, 0), (1, 0) and (0, 1).
  const std::vector<std::pair<int, int>> leftTop = {{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
  for (std::size_t i = 0; i < leftTop.size(); ++i) {
    EXPECT_EQ(points[i].x, leftTop[i].first);
    EXPECT_EQ(points[i].y, leftTop[i].second);
  }
  const QRegion region = lookkit::CornerShapeRegion(shape, 20, 10);
  for (const QPoint cut : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(19, 0), QPoint(18, 0), QPoint(19, 1),
                           QPoint(0, 9), QPoint(1, 9), QPoint(0, 8), QPoint(19, 9), QPoint(18, 9), QPoint(19, 8)})
    EXPECT_FALSE(region.contains(cut)) << cut.x() << "," << cut.y();
  for (const QPoint kept : {QPoint(2, 0), QPoint(1, 1), QPoint(0, 2), QPoint(17, 0), QPoint(10, 5), QPoint(18, 8)})
    EXPECT_TRUE(region.contains(kept)) << kept.x() << "," << kept.y();
}

TEST(DialogFrame, CornerWithoutCutIsTheWindowCornerAndTooManyPointsChangeNothing) {
  tagCornerShape shape;
  const auto square = lookkit::CornerShapePoints(shape, 20, 10);
  // A corner without a cut adds a single point, and the third point is the bottom right corner.
  ASSERT_EQ(square.size(), 4u);
  EXPECT_EQ(square[2].x, 20);
  EXPECT_EQ(square[2].y, 10);
  // Two cuts of 30 fit in a width of 100, so the empty result comes from the number of points and
  // not from overlapping corners.
  shape.nLeftTopWidth = shape.nLeftTopHeight = 30;
  shape.nRightTopWidth = shape.nRightTopHeight = 30;
  EXPECT_TRUE(lookkit::CornerShapePoints(shape, 100, 100).empty());
}

TEST(DialogFrame, SmallCornerRegionAndContentRect) {
  const QRegion region = lookkit::SmallCornerRegion(10, 8);
  for (const QPoint cut : {QPoint(0, 0), QPoint(1, 0), QPoint(8, 0), QPoint(9, 0), QPoint(0, 1), QPoint(9, 1),
                           QPoint(0, 6), QPoint(1, 7), QPoint(8, 6), QPoint(9, 7)})
    EXPECT_FALSE(region.contains(cut)) << cut.x() << "," << cut.y();
  for (const QPoint kept : {QPoint(2, 0), QPoint(1, 1), QPoint(0, 2), QPoint(2, 7)}) EXPECT_TRUE(region.contains(kept));
  // The margins are 3 at the left, right and bottom and 28 at the top. Here 4 - 3 = 1 and 20 - 3 =
  // 17 would fall before the left and top, so right and bottom stop at 3 and 28: an empty
  // rectangle, not an inverted one.
  EXPECT_EQ(lookkit::ContentRect(4, 20), CRect(3, 28, 3, 28));
  EXPECT_EQ(lookkit::ContentRect(400, 300), CRect(3, 28, 397, 297));
}

TEST(ShadowImage, SoftRimAroundARectangularWindow) {
  lookkit::ShadowParams params;  // size 0, sharpness 5, darkness 150, black, offsets (5, 5)
  const QImage image = lookkit::ComputeShadowImage(QSize(24, 14), QRegion(), params);
  ASSERT_EQ(image.size(), QSize(24, 14));
  const auto alpha = [&image](int x, int y) { return qAlpha(image.pixel(x, y)); };
  for (int x = 0; x < 24; ++x) EXPECT_EQ(image.pixel(x, 0), 0u) << x;
  // With offsets of 5 the window covers 24 - 5 = 19 columns and 14 - 5 = 9 rows; the shadow is
  // fully transparent there.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 19; ++x) ASSERT_EQ(image.pixel(x, y), 0u) << x << "," << y;
  // Along row 5 the alpha falls outwards from 125 to 24; near the top, in row 1, it is weaker as
  // well.
  EXPECT_EQ(alpha(19, 5), 125);
  EXPECT_EQ(alpha(20, 5), 100);
  EXPECT_EQ(alpha(23, 5), 24);
  EXPECT_EQ(alpha(19, 1), 46);
}

TEST(ShadowImage, DerivedDarknessAndPremultipliedPixel) {
  // The results fit 95 * (100 - first argument) / 100, rounded down: 95 * 60 / 100 = 57, and 47.5
  // gives 47.
  EXPECT_EQ(lookkit::DerivedDarkness(40, 95), 57);
  EXPECT_EQ(lookkit::DerivedDarkness(50, 95), 47);
  EXPECT_EQ(lookkit::DerivedDarkness(0, 95), 95);
  // Each channel is scaled by alpha / 255: 255 becomes 128, and 128 * 128 / 255 = 64.25 becomes
  // 64. Red goes to bits 16 to 23, whereas a COLORREF holds it in the lowest byte.
  EXPECT_EQ(lookkit::PremultipliedPixel(RGB(255, 128, 0), 128), (128u << 24) | (128u << 16) | (64u << 8));
}

}  // namespace
