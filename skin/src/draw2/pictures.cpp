/*
 * Loads pictures from files and draws them stretched, in grey or with a key colour made
 * transparent, or returns them as small bitmaps. The drawing functions that take a path load the
 * picture anew at every call and end in DrawStretched, which accepts a null image or context and
 * then draws nothing.
 */
#include <QImage>
#include <QPainter>

#include "imaging/texture_image.h"
#include "lookkit/draw_functions.h"
#include "port/ui/gdi.h"

namespace {

// Pictures are read as they are, with their own alpha and no key colour.
QImage Picture(const QString& path) { return path.isEmpty() ? QImage() : port::ui::LoadImage(path, std::nullopt); }

// Every channel becomes 0.3 R + 0.59 G + 0.11 B; alpha is kept.
QImage MatrixGrey(const QImage& image) {
  // The weighted sum is truncated: pure red, 255, becomes grey 76.
  return lookkit::ImageInGreys(
      image, [](QRgb p) { return std::min(255, int(0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p))); });
}

void DrawStretched(CDC* dc, const QImage& image, int x, int y, int width, int height) {
  if (!dc || image.isNull()) return;
  // The whole image is mapped onto the target, so its proportions follow the given width and
  // height.
  dc->DrawImage(RECT{x, y, x + width, y + height}, image, RECT{0, 0, image.width(), image.height()});
}

}  // namespace

void DrawGrid(COLORREF top, COLORREF bottom, CDC* dc, int x, int y, int width, int height) {
  if (!dc) return;
  dc->FillGradient(RECT{x, y, x + width, y + height}, top, bottom, true);
}

void DrawZoomPicture(const QString& path, CDC* dc, int x, int y, int width, int height) {
  DrawStretched(dc, Picture(path), x, y, width, height);
}

void DrawPictureEx(const QString& path, CDC* dc, int x, int y, COLORREF) {
  const QImage image = Picture(path);
  if (image.width() <= 0 || image.height() <= 0) return;
  DrawStretched(dc, MatrixGrey(image), x, y, image.width(), image.height());
}

void DrawGlowPictureEx(const QString& path, CDC* dc, int x, int y, int width, int height) {
  const QImage image = Picture(path);
  if (image.isNull()) return;
  DrawStretched(dc, MatrixGrey(image), x, y, width, height);
}

void DrawTransparentBmp(const QString& path, CDC* dc, int x, int y, int width, int height) {
  if (!dc || path.isEmpty()) return;
  const QImage image = port::ui::LoadImage(path, kBitmapKeyColour);
  if (image.isNull()) return;
  // The value -1 is replaced for each direction separately: width 40 with height -1 keeps the
  // picture's own height and does not scale it in proportion.
  DrawStretched(dc, image, x, y, width == -1 ? image.width() : width, height == -1 ? image.height() : height);
}

// The caller owns the returned bitmap. The picture is forced to 16 × 16 whatever its proportions,
// and nullptr means that nothing could be loaded.
CBitmap* loadPicture(const QString& path) {
  const QImage image = Picture(path);
  if (image.isNull()) return nullptr;
  return new CBitmap(image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}
