#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "port/ui/gdi.h"
#include "port/ui/image_size.h"

namespace {

TEST(ImageTest, KeyColourBecomesTransparentOnLoad) {
  QTemporaryDir dir;
  QImage source(4, 2, QImage::Format_RGB32);
  source.fill(QColor(255, 0, 255));
  source.setPixel(0, 0, qRgb(10, 20, 30));
  const QString path = dir.filePath(QStringLiteral("pic.bmp"));
  ASSERT_TRUE(source.save(path, "BMP"));

  // Backslashes in stored names count as separators.
  QString windowsStyle = path;
  windowsStyle.replace(u'/', u'\\');
  const QImage loaded = port::ui::LoadImage(windowsStyle);
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(qAlpha(loaded.pixel(1, 0)), 0);
  EXPECT_EQ(loaded.pixel(0, 0), qRgb(10, 20, 30));

  EXPECT_TRUE(port::ui::LoadImage(dir.filePath(QStringLiteral("missing.bmp"))).isNull());
  CBitmap bitmap;
  EXPECT_FALSE(bitmap.LoadFromFile(dir.filePath(QStringLiteral("missing.bmp"))));
  EXPECT_TRUE(bitmap.IsNull());
}

// The size comes from the header (a file cut off after it still tells it); what is no
// picture tells none.
TEST(ImageTest, FileSizeFromTheHeaderAlone) {
  QTemporaryDir dir;
  QImage source(7, 3, QImage::Format_RGB32);
  source.fill(Qt::red);
  ASSERT_TRUE(source.save(dir.filePath(QStringLiteral("pic.bmp")), "BMP"));
  ASSERT_TRUE(source.save(dir.filePath(QStringLiteral("pic.png")), "PNG"));
  // A BMP stored under another ending: the content tells the format.
  ASSERT_TRUE(source.save(dir.filePath(QStringLiteral("named.gif")), "BMP"));
  QFile bmp(dir.filePath(QStringLiteral("pic.bmp")));
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  QFile cut(dir.filePath(QStringLiteral("cut.bmp")));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(bmp.read(60));
  cut.close();
  QFile text(dir.filePath(QStringLiteral("text.bmp")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();

  QString windowsStyle = dir.filePath(QStringLiteral("pic.bmp"));
  windowsStyle.replace(u'/', u'\\');
  const struct {
    QString path;
    QSize size;
  } cases[] = {
      {dir.filePath(QStringLiteral("pic.bmp")), QSize(7, 3)},   {dir.filePath(QStringLiteral("pic.png")), QSize(7, 3)},
      {dir.filePath(QStringLiteral("named.gif")), QSize(7, 3)}, {windowsStyle, QSize(7, 3)},
      {dir.filePath(QStringLiteral("cut.bmp")), QSize(7, 3)},   {dir.filePath(QStringLiteral("text.bmp")), QSize()},
      {dir.filePath(QStringLiteral("missing.bmp")), QSize()},   {QString(), QSize()},
  };
  for (const auto& c : cases) EXPECT_EQ(port::ui::ImageFileSize(c.path), c.size) << c.path.toStdString();
}

// An icon antialiased over the key colour, as icon strips are drawn: its edge pixels mix the
// icon's colour with magenta. Loaded, no pixel keeps a magenta tint: over white, every pixel
// lies between white and the icon's colour (green never below red or blue, as in both).
TEST(ImageTest, AntialiasedEdgesOverTheKeyBecomeAlphaWithoutATint) {
  QTemporaryDir dir;
  const QColor icon(58, 126, 214);
  QImage source(24, 24, QImage::Format_RGB32);
  source.fill(QColor(255, 0, 255));
  {
    QPainter p(&source);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(icon);
    p.drawEllipse(QRectF(2.3, 2.3, 19.4, 19.4));
  }
  const QString path = dir.filePath(QStringLiteral("icon.bmp"));
  ASSERT_TRUE(source.save(path, "BMP"));
  const QImage loaded = port::ui::LoadImage(path);
  ASSERT_FALSE(loaded.isNull());

  QImage overWhite(24, 24, QImage::Format_RGB32);
  overWhite.fill(Qt::white);
  QPainter(&overWhite).drawImage(0, 0, loaded);
  int edges = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const QRgb c = overWhite.pixel(x, y);
      EXPECT_GE(qGreen(c) + 2, qRed(c)) << x << "," << y;
      const int alpha = qAlpha(loaded.pixel(x, y));
      edges += alpha > 0 && alpha < 255;
    }
  EXPECT_GT(edges, 20);  // the edge became partly transparent, not cut or kept
  EXPECT_EQ(qAlpha(loaded.pixel(0, 0)), 0);
  EXPECT_EQ(loaded.pixel(12, 12), icon.rgb());
}

TEST(DcTest, TransparentCopyLeavesKeyPixelsOut) {
  CBitmap strip;
  ASSERT_TRUE(strip.CreateBitmap(4, 4, kKeyColour));
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  memory.SelectObject(&strip);
  memory.FillSolidRect(RECT{0, 0, 2, 4}, RGB(0, 128, 0));

  QImage target(4, 4, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  {
    CDC dc(&target);
    EXPECT_TRUE(dc.TransparentBlt(0, 0, 4, 4, &memory, 0, 0, 4, 4, kKeyColour));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 128, 0));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 255, 255));
  }
  memory.SelectObject(static_cast<CBitmap*>(nullptr));
}

TEST(DcTest, OriginClipAndFramesFollowGdi) {
  QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  CDC dc(&target);
  dc.SetViewportOrg(2, 2);
  dc.IntersectClipRect(RECT{0, 0, 4, 4});
  dc.FillSolidRect(RECT{-2, -2, 8, 8}, RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(-1, -1), RGB(255, 255, 255));
  dc.SelectClipRgn(nullptr);
  dc.SetViewportOrg(0, 0);
  dc.Draw3dRect(RECT{0, 0, 10, 10}, RGB(1, 1, 1), RGB(2, 2, 2));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(1, 1, 1));
  EXPECT_EQ(dc.GetPixel(9, 0), RGB(2, 2, 2));
  EXPECT_EQ(dc.GetPixel(0, 9), RGB(2, 2, 2));
  // A horizontal line leaves out its end point.
  dc.MoveTo(1, 8);
  dc.LineTo(5, 8);
  EXPECT_EQ(dc.GetPixel(4, 8), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(5, 8), RGB(255, 255, 255));
}

TEST(RegionTest, PolygonRegionCoversPixelCentres) {
  // The stepped corner of two pixels: (0,0), (1,0) and (0,1) are cut away.
  const POINT points[] = {{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {10, 0}, {10, 10}, {0, 10}};
  CRgn region;
  ASSERT_TRUE(region.CreatePolygonRgn(points, 8, WINDING));
  EXPECT_FALSE(region.PtInRegion(0, 0));
  EXPECT_FALSE(region.PtInRegion(1, 0));
  EXPECT_FALSE(region.PtInRegion(0, 1));
  EXPECT_TRUE(region.PtInRegion(1, 1));
  EXPECT_TRUE(region.PtInRegion(9, 9));
  EXPECT_FALSE(region.PtInRegion(10, 5));
}

}  // namespace
