/*
 * Converts packed colours to fractions of hue, saturation and value and back, and shifts a single
 * value toward a target. ToHsv and FromHsv use the same hue circle, with red at 0, green at one
 * third and blue at two thirds, so one component can be changed between the two calls while the
 * others carry over, apart from channel rounding.
 */
#include "dib_colour.h"

#include <algorithm>
#include <cmath>

namespace lookkit {

Hsv ToHsv(COLORREF colour) {
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  const int max = std::max({r, g, b});
  const int min = std::min({r, g, b});
  Hsv hsv;
  hsv.v = max / 255.0;
  // Greys and black leave with hue and saturation 0, which also keeps zero out of the divisions by
  // max and range.
  if (max == 0 || max == min) return hsv;
  const double range = max - min;
  hsv.s = range / max;
  // Hues on the blue side of red count down from 1: (255, 0, 128) gives 1 - 128 / 255 / 6, about
  // 0.916.
  if (r == max)
    hsv.h = g >= b ? (g - b) / range / 6.0 : 1.0 - (b - g) / range / 6.0;
  else if (g == max)
    hsv.h = b >= r ? 1.0 / 3 + (b - r) / range / 6.0 : 1.0 / 3 - (r - b) / range / 6.0;
  else
    hsv.h = r >= g ? 2.0 / 3 + (r - g) / range / 6.0 : 2.0 / 3 - (g - r) / range / 6.0;
  return hsv;
}

namespace {

// Which channel level makes red, green and blue in each sixth of the hue circle: the value
// itself, the floor p, q falling from the value and t rising to it across the sixth.
enum HsvLevel { kValue, kFloor, kFalling, kRising };
constexpr HsvLevel kSectorLevels[6][3] = {{kValue, kRising, kFloor}, {kFalling, kValue, kFloor},
                                          {kFloor, kValue, kRising}, {kFloor, kFalling, kValue},
                                          {kRising, kFloor, kValue}, {kValue, kFloor, kFalling}};

}  // namespace

COLORREF FromHsv(const Hsv& hsv) {
  const double v = hsv.v, s = hsv.s;
  double r = v, g = v, b = v;
  if (s > 0) {
    // Subtracting the floor wraps hues outside the circle: 1.25 and -0.75 both become 0.25, so h6
    // is 1.5, sector 1 and f 0.5.
    const double h6 = (hsv.h - std::floor(hsv.h)) * 6.0;
    // A tiny negative hue can round to exactly 1 after wrapping, making h6 equal 6; the remainder
    // brings it back to sector 0.
    const int sector = int(std::floor(h6)) % 6;
    const double f = h6 - std::floor(h6);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const double levels[] = {v, p, q, t};
    const auto& sectorLevels = kSectorLevels[sector];
    r = levels[sectorLevels[0]], g = levels[sectorLevels[1]], b = levels[sectorLevels[2]];
  }
  const auto channel = [](double x) { return BYTE(std::clamp(std::floor(x * 255 + 0.5), 0.0, 255.0)); };
  return RGB(channel(r), channel(g), channel(b));
}

double MapIntensity(double v, double low, double high, double target) {
  const double half = (high - low) / 2;
  const double centre = (low + high) / 2;
  const double mid = centre - (centre - target) * 0.25;
  double result;
  // With low 0.2, high 0.4 and target 0.8, mid moves from 0.3 to 0.425, so v = 0.3 becomes 0.425.
  // A range that would leave [0, 1] is pushed against the bound instead.
  if (mid + half <= 1 && mid - half >= 0)
    result = (mid - half) + (v - low);
  else
    result = (mid + half > 1 ? 1 - 2 * half : 0) + (v - low);
  return std::clamp(result, 0.0, 1.0);
}

}  // namespace lookkit
