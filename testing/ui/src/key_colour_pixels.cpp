/*
 * Counts 2 by 2 blocks of near-magenta pixels in a picture, so isolated pixels and one-pixel lines
 * add nothing.
 */
#include "testing/ui/key_colour_pixels.h"

#include <QImage>

namespace testing_ui {

namespace {

bool keyLike(QRgb p) { return qRed(p) >= 224 && qBlue(p) >= 224 && qGreen(p) <= 48; }

}  // namespace

int KeyColourPixels(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  // Blocks may overlap: a solid 3 by 3 patch counts 4. A picture under two pixels high or wide
  // gives 0.
  for (int y = 0; y + 1 < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const auto* below = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
    for (int x = 0; x + 1 < image.width(); ++x)
      count += keyLike(line[x]) && keyLike(line[x + 1]) && keyLike(below[x]) && keyLike(below[x + 1]);
  }
  return count;
}

}  // namespace testing_ui
