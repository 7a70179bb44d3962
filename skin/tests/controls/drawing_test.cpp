/*
 * Checks the drawing helpers by running each on a white canvas and looking at which pixels
 * changed. `canvas` gives back the finished picture and `drawnBox` the area that is no longer
 * white, so most placement checks compare one rectangle. Source pictures are written as BMP files
 * first, since many of the helpers take a file name. The last test covers regions, which are
 * queried directly and need no canvas.
 */
#include <gtest/gtest.h>

#include "controls_support.h"
#include "lookkit/draw_functions.h"
#include "lookkit/texture.h"

using namespace controls_test;

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);

// Runs `paint` on a white canvas and returns the result.
template <typename Paint>
QImage canvas(Paint paint, QSize size = {120, 120}) {
  // The default size leaves a 10-pixel margin around the 100 × 100 box at (10, 10) used below, so
  // drawing outside the box would show.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    CDC dc(&image);
    paint(&dc);
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the non-white pixels.
QRect drawnBox(const QImage& image) {
  // Starts null, and uniting a null rectangle with a pixel gives that pixel. Nothing drawn
  // therefore leaves it null, which tests check with isNull(); white that was drawn does not
  // count.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != kWhite) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

TEST(DrawFunctions, PictureFitsTheBoxWithoutEnlarging) {
  Pictures pictures;
  struct Case {
    int w, h;
    QRect expected;  // in a 100 × 100 box at (10, 10)
  };
  // Pictures are centred and shrunk to fit, with fractions dropped: 300 × 100 becomes 100 × 33,
  // and its top is 10 + (100 - 33) / 2 = 43. The 40 × 20 one keeps its size and starts at 10 + 30
  // across and 10 + 40 down.
  const Case cases[] = {
      {300, 100, QRect(10, 43, 100, 33)},
      {40, 20, QRect(40, 50, 40, 20)},
      {100, 300, QRect(43, 10, 33, 100)},
      {200, 150, QRect(10, 22, 100, 75)},
  };
  for (const Case& c : cases) {
    const QString file = pictures.solid(QStringLiteral("p.bmp"), c.w, c.h, RGB(0, 0, 200));
    const QImage image = canvas([&](CDC* dc) { DrawPicture(file, dc, 10, 10, 100, 100); });
    EXPECT_EQ(drawnBox(image), c.expected) << c.w << "x" << c.h;
  }
}

TEST(DrawFunctions, ColourKeyedBitmapsAndGreyPictures) {
  Pictures pictures;
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(qRgb(255, 0, 255));            // magenta is drawn
  picture.setPixel(0, 0, qRgb(255, 0, 228));  // the bitmap key is not
  const QString file = pictures.save(QStringLiteral("k.bmp"), picture);
  // A width and height of -1 draw the picture at its own size, as the 4 × 2 box shows. The keyed
  // corner does not shrink that box, because its row and column have other drawn pixels.
  QImage image = canvas([&](CDC* dc) { DrawTransparentBmp(file, dc, 5, 5, -1, -1); });
  EXPECT_EQ(drawnBox(image), QRect(5, 5, 4, 2));
  EXPECT_EQ(image.pixel(5, 5), kWhite);
  EXPECT_EQ(image.pixel(6, 5), qRgb(255, 0, 255));

  const QString colour = pictures.solid(QStringLiteral("c.bmp"), 3, 3, RGB(100, 200, 50));
  image = canvas([&](CDC* dc) { DrawPictureEx(colour, dc, 1, 1, RGB(1, 2, 3)); });
  // 30 + 118 + 5.5 = 153.5, which the cast cuts to 153.
  const int grey = int(0.3 * 100 + 0.59 * 200 + 0.11 * 50);
  EXPECT_EQ(image.pixel(2, 2), qRgb(grey, grey, grey));
  EXPECT_EQ(drawnBox(image), QRect(1, 1, 3, 3));
  image = canvas([&](CDC* dc) { DrawGlowPictureEx(colour, dc, 0, 0, 9, 9); });
  EXPECT_EQ(drawnBox(image), QRect(0, 0, 9, 9));

  // The caller owns the returned bitmap, hence the unique_ptr. It comes back as 16 × 16 although
  // the file is 3 × 3.
  std::unique_ptr<CBitmap> small(loadPicture(colour));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->GetSize(), CSize(16, 16));
  EXPECT_EQ(loadPicture(pictures.path(QStringLiteral("none.png"))), nullptr);
}

TEST(DrawFunctions, CornersAndGradient) {
  const COLORREF edge = RGB(0, 0, 0), inner = RGB(90, 90, 90), outer = RGB(255, 0, 0);
  QImage image = canvas([&](CDC* dc) { DrawSmallCorner(dc, 10, 10, 3, edge, inner, outer); });
  EXPECT_TRUE(drawnBox(image).isNull());
  image = canvas([&](CDC* dc) { DrawSmallCorner(dc, 10, 10, 1, edge, inner, outer); });
  EXPECT_EQ(image.pixel(10, 10), rgb(outer));
  // One third of the inner colour over a black edge: 90 / 3 = 30.
  EXPECT_EQ(image.pixel(11, 10), qRgb(30, 30, 30));
  EXPECT_EQ(image.pixel(11, 11), rgb(edge));

  // The large corner mirrors: corner 4 puts the edge pixels left of and above the point.
  image = canvas([&](CDC* dc) { DrawCorner(dc, 50, 50, edge, 4, inner, outer, 2); });
  EXPECT_EQ(image.pixel(48, 47), rgb(edge));
  EXPECT_EQ(image.pixel(47, 48), rgb(edge));
  // A quarter of the inner colour this time: 90 / 4 = 22.5, cut to 22.
  EXPECT_EQ(image.pixel(46, 48), qRgb(22, 22, 22));
  EXPECT_EQ(image.pixel(50, 50), rgb(outer));
  image = canvas([&](CDC* dc) { DrawCorner(dc, 50, 50, edge, 5, inner, outer, 2); });
  EXPECT_TRUE(drawnBox(image).isNull());

  image = canvas([&](CDC* dc) { DrawGrid(RGB(0, 0, 0), RGB(200, 200, 200), dc, 0, 0, 10, 100); });
  // Both checks stay two rows or less from the ends and allow some slack, so they pin the
  // direction from dark to light and not the exact rounding.
  EXPECT_LT(qRed(image.pixel(5, 1)), 10);
  EXPECT_GT(qRed(image.pixel(5, 98)), 190);
}

TEST(DrawFunctions, RegionsFromBitmapsAndTextures) {
  CBitmap allKey(QImage(5, 3, QImage::Format_RGB32));
  allKey.GetImage().fill(qRgb(255, 0, 255));
  EXPECT_TRUE(Util::GUI::CreateRgnFromFile(allKey, RGB(255, 0, 255)).isEmpty());
  CBitmap noKey(QImage(5, 3, QImage::Format_RGB32));
  noKey.GetImage().fill(qRgb(1, 2, 3));
  const QRegion solid = Util::GUI::CreateRgnFromFile(noKey, RGB(255, 0, 255));
  EXPECT_EQ(solid.rectCount(), 1);  // three row runs, merged into one rectangle
  EXPECT_EQ(solid.boundingRect(), QRect(0, 0, 5, 3));
  // One key pixel inside the formerly solid bitmap must leave a hole in its region.
  noKey.GetImage().setPixel(2, 1, qRgb(255, 0, 255));
  EXPECT_FALSE(Util::GUI::CreateRgnFromFile(noKey, RGB(255, 0, 255)).contains(QPoint(2, 1)));

  EXPECT_EQ(Util::GUI::GetTextureRgn(nullptr, SIZE{10, 10}, true), nullptr);
  Pictures pictures;
  QImage picture(9, 9, QImage::Format_RGB32);
  picture.fill(qRgb(9, 9, 9));
  picture.setPixel(0, 0, qRgb(255, 0, 255));
  CTexture texture;
  texture.put_file(pictures.save(QStringLiteral("t.bmp"), picture));
  for (int mode : {0, 5}) {
    texture.put_drawMode(EGFTextureDrawMode(mode));
    EXPECT_EQ(Util::GUI::GetTextureRgn(&texture, SIZE{30, 30}, true), nullptr);
  }
  texture.put_drawMode(TextureDrawNinePart);
  texture.put_coordMode(TextureCoordAbsolute);
  texture.put_trans(TRUE);
  texture.put_internalMargins(3, 3, 5, 5);
  for (bool solidEdges : {true, false}) {
    const auto region = Util::GUI::GetTextureRgn(&texture, SIZE{30, 20}, solidEdges);
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(region->GetRegion().contains(QPoint(0, 0)));  // the keyed corner pixel
    // Nine-part drawing keeps corners at their own size, so the keyed pixel removes one target
    // pixel. Stretching 9 pixels to 30 would make it over three wide and take this one too.
    EXPECT_TRUE(region->GetRegion().contains(QPoint(1, 0)));
    EXPECT_TRUE(region->GetRegion().contains(QPoint(29, 19)));
    EXPECT_TRUE(region->GetRegion().contains(QPoint(15, 10)));
    EXPECT_EQ(region->GetRegion().boundingRect(), QRect(0, 0, 30, 20));
  }
}
