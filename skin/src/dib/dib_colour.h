// HSV arithmetic of the bitmap colour variants.
#pragma once

#include "port/types.h"

namespace lookkit {

// Hue in [0, 1), saturation and value in [0, 1].
struct Hsv {
  double h = 0;
  double s = 0;
  double v = 0;
};

Hsv ToHsv(COLORREF colour);
// Channels rounded as floor(x × 255 + 0.5).
COLORREF FromHsv(const Hsv& hsv);
// Moves the value `v` of a colour in the range (low, high) a quarter of the way toward
// `target`, keeping the range's width where it fits in [0, 1]; clamped to [0, 1].
double MapIntensity(double v, double low, double high, double target);

}  // namespace lookkit
