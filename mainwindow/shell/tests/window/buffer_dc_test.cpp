#include <gtest/gtest.h>

#include <QImage>

#include "window/buffer_dc.h"

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Draws a blue square at (20, 20) through a buffer over `rect` of a red 100 x 50 target.
QImage drawThroughBuffer(const RECT* rect, BOOL fill) {
  QImage target(100, 50, QImage::Format_ARGB32_Premultiplied);
  target.fill(kRed);
  {
    CDC dc(&target);
    CBufferDC buffer(&dc, rect, fill);
    buffer.FillSolidRect(20, 20, 10, 10, RGB(0, 0, 255));
  }
  return target;
}

TEST(BufferDC, DrawsInTargetCoordinatesAndCopiesBackItsRectangleOnly) {
  const RECT rect{10, 10, 60, 40};
  const QImage filled = drawThroughBuffer(&rect, TRUE);
  EXPECT_EQ(filled.pixelColor(25, 25), kBlue);
  EXPECT_EQ(filled.pixelColor(15, 15), QColor(Qt::white));  // the fill
  EXPECT_EQ(filled.pixelColor(5, 5), kRed);                 // outside the rectangle
  EXPECT_EQ(filled.pixelColor(60, 25), kRed);

  const QImage clear = drawThroughBuffer(&rect, FALSE);
  EXPECT_EQ(clear.pixelColor(25, 25), kBlue);
  EXPECT_EQ(clear.pixelColor(15, 15), kRed);  // without the fill the target shows through
}

TEST(BufferDC, WithoutARectangleCoversTheTargetsClipBox) {
  const QImage image = drawThroughBuffer(nullptr, TRUE);
  EXPECT_EQ(image.pixelColor(25, 25), kBlue);
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(99, 49), QColor(Qt::white));
}

}  // namespace
