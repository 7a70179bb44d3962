/*
 * Turns picture files into premultiplied QImages for painting, optionally with one key colour made
 * transparent, and converts between Win32 and Qt colours. LoadImage looks in a process-wide hash
 * first; on a miss it decodes the file, runs ApplyKeyColour when a key is given, and stores the
 * result. ApplyKeyColour marks the key pixels in a KeyMask and has Unmix work out how much of the
 * key is blended into the pixels beside them. The hash has no lock, so loading and clearing belong
 * on one thread.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QWidget>

#include "port/ui/gdi.h"
#include "port/ui/image_size.h"

QColor ToQColor(COLORREF colour, int alpha) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha);
}

COLORREF FromQColor(const QColor& colour) { return RGB(BYTE(colour.red()), BYTE(colour.green()), BYTE(colour.blue())); }

namespace port::ui {
namespace {

QHash<QString, QImage>& Cache() {
  static QHash<QString, QImage> images;
  return images;
}

}  // namespace

namespace {

struct Blend {
  QRgb colour = 0;
  double alpha = 1;
};

// Which pixels of a picture show the key colour; indices are computed in std::size_t, so
// large pictures cannot overflow them.
class KeyMask {
 public:
  KeyMask(int width, int height) : m_width(std::size_t(width)), m_keyed(m_width * std::size_t(height), false) {}
  bool At(int x, int y) const { return m_keyed[Index(x, y)]; }
  void Set(int x, int y, bool keyed) { m_keyed[Index(x, y)] = keyed; }

 private:
  std::size_t Index(int x, int y) const { return std::size_t(y) * m_width + std::size_t(x); }
  std::size_t m_width;
  std::vector<bool> m_keyed;
};

// How an edge pixel `p` is made of the key and a neighbouring colour: the neighbour that
// explains it best as a mix (p = a·c + (1 − a)·key), preferring the most opaque-looking one.
// Alpha 1 when no neighbour explains it: the pixel is a colour of its own.
Blend Unmix(const QImage& image, const KeyMask& keyed, int x, int y, QRgb key) {
  constexpr double kMaxResidual = 30;
  const double kr = qRed(key), kg = qGreen(key), kb = qBlue(key);
  const QRgb p = image.pixel(x, y);
  // Both colours are taken relative to the key, which becomes the origin: a mix then lies on the
  // line from the origin to the neighbour.
  const double pr = qRed(p) - kr, pg = qGreen(p) - kg, pb = qBlue(p) - kb;
  Blend best;
  double bestReach = -1;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height()) continue;
      if (keyed.At(nx, ny)) continue;
      const QRgb c = image.pixel(nx, ny);
      const double cr = qRed(c) - kr, cg = qGreen(c) - kg, cb = qBlue(c) - kb;
      const double reach = cr * cr + cg * cg + cb * cb;
      if (reach < 1) continue;
      // Projects the pixel on that line. With key (255, 0, 255), pixel (128, 0, 128) and a black
      // neighbour the dot product is 64770 and reach 130050, so a is about 0.498 and nothing is
      // left over.
      const double a = std::clamp((pr * cr + pg * cg + pb * cb) / reach, 0.0, 1.0);
      const double er = pr - a * cr, eg = pg - a * cg, eb = pb - a * cb;
      if (std::sqrt(er * er + eg * eg + eb * eb) > kMaxResidual || reach <= bestReach) continue;
      bestReach = reach;
      best = Blend{c, a};
    }
  return best;
}

}  // namespace

void ApplyKeyColour(QImage& image, COLORREF key) {
  if (image.isNull()) return;
  // Plain ARGB32 gives one QRgb per pixel with colours not scaled by alpha, which the comparison
  // and Unmix need.
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
  const int w = image.width();
  const int h = image.height();
  KeyMask keyed(w, h);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) keyed.Set(x, y, (line[x] & 0xFFFFFF) == keyRgb);
  }
  const auto nextToKey = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < w && ny < h && keyed.At(nx, ny)) return true;
      }
    return false;
  };
  // Edge pixels first, from the untouched picture; then the key itself.
  std::vector<std::pair<QPoint, Blend>> edges;
  // A blend of 0.97 or more counts as opaque and the pixel keeps its own colour, as does one that
  // no neighbour explains.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!keyed.At(x, y) && nextToKey(x, y))
        if (const Blend blend = Unmix(image, keyed, x, y, keyRgb); blend.alpha < 0.97) edges.push_back({{x, y}, blend});
  // An edge pixel takes the neighbour's pure colour with the share as alpha, 0.498 giving 127, so
  // the tint of the key is gone.
  for (const auto& [point, blend] : edges)
    image.setPixel(point, (blend.colour & 0xFFFFFF) | (QRgb(qRound(blend.alpha * 255)) << 24));
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x)
      if (keyed.At(x, y)) line[x] = 0;
  }
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage LoadImage(const QString& path, std::optional<COLORREF> key) {
  if (path.isEmpty()) return {};
  QString file = path;
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QFileInfo info(file);
  if (!info.isFile()) return {};
  // Size and modification time are part of the key, so a file changed on disk is decoded afresh.
  // The colour part is empty when no key is given, which keeps that picture apart from one keyed
  // on black, whose number is 0.
  const QString cacheKey = file + QLatin1Char('|') + (key ? QString::number(*key) : QString()) + QLatin1Char('|') +
                           QString::number(info.size()) + QLatin1Char('|') +
                           QString::number(info.lastModified().toMSecsSinceEpoch());
  const auto it = Cache().constFind(cacheKey);
  if (it != Cache().constEnd()) return *it;
  QImageReader reader(file);
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  // A failed decode is not stored, so the next call tries again.
  if (image.isNull()) return {};
  if (key)
    ApplyKeyColour(image, *key);
  else
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Cache().insert(cacheKey, image);
  return image;
}

// Bypasses the cache and avoids decoding where the header gives the size. An empty path or a file
// the reader cannot recognise yields an invalid QSize.
QSize ImageFileSize(const QString& path) {
  if (path.isEmpty()) return {};
  QString file = path;
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QImageReader reader(file);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (size.isValid()) return size;
  // A format whose header tells no size: the decoded picture does.
  return reader.canRead() ? reader.read().size() : QSize();
}

void ClearImageCache() { Cache().clear(); }

QImage PaintBuffer(const QWidget* widget) {
  const qreal ratio = widget->devicePixelRatioF();
  // The buffer is in device pixels: a 100 by 50 widget at ratio 1.5 gets 150 by 75. Setting the
  // ratio lets a painter go on using widget coordinates.
  QImage buffer(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  buffer.setDevicePixelRatio(ratio);
  buffer.fill(Qt::transparent);
  return buffer;
}

}  // namespace port::ui
