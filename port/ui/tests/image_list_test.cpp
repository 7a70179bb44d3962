/*
 * Tests an image list by adding one painted strip, then reading its cells back or drawing them
 * onto a target image. Create must succeed before Add, which otherwise returns -1.
 */
#include <gtest/gtest.h>

#include "port/ui/gdi.h"
#include "port/ui/image_list.h"

namespace {

// A strip of three 4 x 4 cells: red, magenta (the mask) with one green pixel, blue.
QImage strip() {
  QImage image(12, 4, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) image.setPixel(x, y, qRgb(255, 0, 255));
  // Cell 1 starts at x = 4, so this pixel is (1, 1) within the cell.
  image.setPixel(5, 1, qRgb(0, 255, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 8; x < 12; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
  return image;
}

TEST(ImageList, CutsStripIntoCellsAndMasksKeyColour) {
  CImageList list;
  ASSERT_TRUE(list.Create(4, 4, ILC_MASK | ILC_COLOR24, 1, 1));
  EXPECT_EQ(list.Add(strip(), RGB(255, 0, 255)), 0);
  ASSERT_EQ(list.GetImageCount(), 3);
  EXPECT_EQ(qAlpha(list.GetImage(1).pixel(0, 0)), 0);
  EXPECT_EQ(list.GetImage(1).pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(list.GetImage(2).pixel(3, 3), qRgb(0, 0, 255));
  IMAGEINFO info;
  ASSERT_TRUE(list.GetImageInfo(2, &info));
  // The rectangle is in strip coordinates: cell 2 starts at 2 * 4 = 8.
  EXPECT_EQ(info.rcImage.left, 8);
  EXPECT_FALSE(list.GetImageInfo(3, &info));
  EXPECT_TRUE(list.GetImage(-1).isNull());
}

TEST(ImageList, DrawLeavesMaskedPixelsUntouched) {
  CImageList list;
  ASSERT_TRUE(list.Create(4, 4, ILC_MASK, 1, 1));
  list.Add(strip(), RGB(255, 0, 255));
  QImage target(8, 8, QImage::Format_ARGB32_Premultiplied);
  target.fill(QColor(10, 20, 30));
  {
    CDC dc(&target);
    EXPECT_TRUE(list.Draw(&dc, 1, POINT{2, 2}));
    EXPECT_FALSE(list.Draw(&dc, 7, POINT{0, 0}));
  }
  // Drawn at (2, 2), the cell's masked pixel (0, 0) falls here and leaves the background; its
  // green pixel (1, 1) falls on (3, 3).
  EXPECT_EQ(target.pixel(2, 2), qRgb(10, 20, 30));
  EXPECT_EQ(target.pixel(3, 3), qRgb(0, 255, 0));
}

TEST(ImageList, RefusesBeforeCreate) {
  CImageList list;
  EXPECT_EQ(list.Add(strip(), RGB(255, 0, 255)), -1);
  EXPECT_FALSE(list.Create(0, 4, ILC_MASK, 1, 1));
}

}  // namespace
