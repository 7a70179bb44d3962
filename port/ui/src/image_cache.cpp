#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include "port/ui/gdi.h"

QColor toQColor(COLORREF colour, int alpha) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha);
}

COLORREF fromQColor(const QColor& colour) {
  return RGB(BYTE(colour.red()), BYTE(colour.green()), BYTE(colour.blue()));
}

namespace port::ui {
namespace {

QHash<QString, QImage>& cache() {
  static QHash<QString, QImage> images;
  return images;
}

}  // namespace

void applyKeyColour(QImage& image, COLORREF key) {
  if (image.isNull()) return;
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == keyRgb) line[x] = 0;
  }
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage loadImage(const QString& path, std::optional<COLORREF> key) {
  if (path.isEmpty()) return {};
  QString file = path;
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QFileInfo info(file);
  if (!info.isFile()) return {};
  const QString cacheKey = file + QLatin1Char('|') + (key ? QString::number(*key) : QString()) + QLatin1Char('|') +
                           QString::number(info.size()) + QLatin1Char('|') +
                           QString::number(info.lastModified().toMSecsSinceEpoch());
  const auto it = cache().constFind(cacheKey);
  if (it != cache().constEnd()) return *it;
  QImageReader reader(file);
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (key)
    applyKeyColour(image, *key);
  else
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  cache().insert(cacheKey, image);
  return image;
}

void clearImageCache() { cache().clear(); }

}  // namespace port::ui
