/*
 * Prepares pixels for textures: loads and converts files, greys images, tiles a piece of an image
 * over an area and finds the visible pixels. The functions keep no state and return new images or
 * regions, leaving their input unchanged.
 */
#include "texture_image.h"

#include <QImageReader>
#include <QPainter>

#include "port/ui/gdi.h"

namespace lookkit {

QImage LoadTextureImage(const QString& path, bool transparent, bool gray, COLORREF mask) {
  QString name = path;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QImageReader reader(name);
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (transparent)
    port::ui::ApplyKeyColour(image, mask);
  else
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Grey comes last, because the mask has to be matched against the file's original colours.
  return gray ? GrayImage(image) : image;
}

QImage ImageInGreys(const QImage& image, int (*level)(QRgb pixel)) {
  // Unpremultiplied pixels let `level` see the real colours of half-transparent pixels, not ones
  // darkened by alpha.
  QImage grey = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const int v = level(line[x]);
      line[x] = qRgba(v, v, v, qAlpha(line[x]));
    }
  }
  return grey;
}

QImage GrayImage(const QImage& image) {
  // The weights add up to 1000 and the 500 rounds to nearest: white stays 255, pure red gives
  // 76745 / 1000 = 76.
  return ImageInGreys(image, [](QRgb p) { return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114 + 500) / 1000; })
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage TileImage(const QImage& image, const CRect& source, const CSize& size) {
  QImage tiles(std::max<LONG>(size.cx, 0), std::max<LONG>(size.cy, 0), QImage::Format_ARGB32_Premultiplied);
  tiles.fill(Qt::transparent);
  if (tiles.isNull() || source.Width() < 1 || source.Height() < 1) return tiles;
  QPainter painter(&tiles);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), image, QRect(source.left, source.top, source.Width(), source.Height()));
  // Doubling copies: a logarithmic number of block copies instead of one draw per tile.
  for (int x = source.Width(); x < tiles.width(); x *= 2) {
    // The copy keeps the painter from reading the image it is writing to. A tile 10 wide in a
    // width of 35 is repeated at 10, then 20 pixels are copied to 20 and cut at the edge.
    const QImage filled = tiles.copy(0, 0, x, tiles.height());
    painter.drawImage(QPoint(x, 0), filled);
  }
  // Copies full-width rows, so it relies on the first row of tiles being complete.
  for (int y = source.Height(); y < tiles.height(); y *= 2) {
    const QImage filled = tiles.copy(0, 0, tiles.width(), y);
    painter.drawImage(QPoint(0, y), filled);
  }
  return tiles;
}

QRegion OpaqueRegion(const QImage& image, const CRect& area) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  QRegion region;
  for (LONG y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, argb.height()); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(int(y)));
    LONG run = -1;
    const LONG end = std::min<LONG>(area.right, argb.width());
    // Runs one step past the last pixel, which counts as transparent and so closes a run reaching
    // the edge. With the area starting at 2, opaque pixels 5 to 7 close at x = 8 as a strip at 3,
    // width 3.
    for (LONG x = std::max<LONG>(area.left, 0); x <= end; ++x) {
      const bool opaque = x < end && qAlpha(line[x]) != 0;
      if (opaque && run < 0) run = x;
      if (!opaque && run >= 0) {
        region += QRect(int(run - area.left), int(y - area.top), int(x - run), 1);
        run = -1;
      }
    }
  }
  return region;
}

}  // namespace lookkit
