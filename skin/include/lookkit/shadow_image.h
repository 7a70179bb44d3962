// The picture of a dialog's drop shadow: premultiplied ARGB, transparent under the dialog's
// own shape and shaded around it with a soft edge.
#pragma once

#include <QImage>
#include <QRegion>

#include "port/types.h"
#include "port/visibility.h"

namespace lookkit {

struct ShadowParams {
  int size = 0;        // how far the shadow extends beyond the window on every side, -20..20
  int sharpness = 5;   // width of the soft edge, 0..20
  int darkness = 150;  // alpha of the solid shadow, 0..255
  int offsetX = 5;
  int offsetY = 5;
  COLORREF colour = 0;
};

// The premultiplied pixel of a colour at an alpha (integer divisions).
ZV_TEST_API QRgb PremultipliedPixel(COLORREF colour, int alpha);

// The shadow of a window of `windowSize` whose shape is `shape` (window coordinates; an
// empty region means the whole rectangle). The image is (W + 2 size) x (H + 2 size); it is
// placed at the window's position plus the offsets minus the size.
ZV_TEST_API QImage ComputeShadowImage(QSize windowSize, const QRegion& shape, const ShadowParams& params);

// A darkness lowered by a transparency percentage: n * (1 - p / 100), truncated.
ZV_TEST_API int DerivedDarkness(UINT percent, UINT darkness);

}  // namespace lookkit
