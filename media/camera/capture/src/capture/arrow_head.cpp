/*
 * Works out the three corners of an arrow head: the tip and two barb ends behind it. Vertical and
 * horizontal arrows take short forms of their own; the others turn the line's angle by kSpread to
 * each side.
 */
#include "capture/arrow_head.h"

#include <cmath>

namespace camera {
namespace {

constexpr float kPi = 3.1415925f;
constexpr float kBarb = 10.0f;
constexpr float kSpread = 23.0f;

int Truncated(float value) { return static_cast<int>(value); }

}  // namespace

std::optional<ArrowHeadPoints> ArrowHead(CPoint start, CPoint tip) {
  const int a = start.x, b = start.y, c = tip.x, d = tip.y;
  if (a == c && b == d) return std::nullopt;
  const float halfBase = 5.0f * std::sqrt(3.0f);
  // Handled apart because the slope below would divide by zero. From (10,0) to (10,20), y is 20 -
  // 8.66, cut to 11, giving (5,11) and (15,11).
  if (a == c) {
    const int y = Truncated(d < b ? float(d) + halfBase : float(d) - halfBase);
    return ArrowHeadPoints{tip, CPoint(c - 5, y), CPoint(c + 5, y)};
  }
  if (b == d) {
    const int x = Truncated(a < c ? float(c) - halfBase : float(c) + halfBase);
    return ArrowHeadPoints{tip, CPoint(x, d - 5), CPoint(x, d + 5)};
  }
  // The direction from the tip back to the start, anticlockwise with y pointing up.
  const float slope = std::fabs(float(d - b)) / std::fabs(float(c - a));
  const float phi = std::atan(slope) * 180.0f / kPi;
  // Stays as it is when the start lies right of and above the tip.
  float angle = phi;
  if (c > a && d < b)
    angle = phi + 180.0f;
  else if (c > a && d > b)
    angle = 180.0f - phi;
  else if (c < a && d < b)
    angle = 360.0f - phi;
  // From (0,0) to (10,10) the angle is 135, so the barbs at 112 and 158 degrees end at (6,0) and
  // (0,6).
  const float first = (angle - kSpread) * kPi / 180.0f;
  const float second = (angle + kSpread) * kPi / 180.0f;
  return ArrowHeadPoints{
      tip, CPoint(Truncated(float(c) + kBarb * std::cos(first)), Truncated(float(d) - kBarb * std::sin(first))),
      CPoint(Truncated(float(c) + kBarb * std::cos(second)), Truncated(float(d) - kBarb * std::sin(second)))};
}

}  // namespace camera
