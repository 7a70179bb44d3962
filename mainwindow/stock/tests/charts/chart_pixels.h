// A pixel of a grabbed chart as the colour value the chart drew it with.
#pragma once

#include <QImage>

#include "port/types.h"

namespace charts_test {

inline COLORREF PixelAt(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p)));
}

}  // namespace charts_test
