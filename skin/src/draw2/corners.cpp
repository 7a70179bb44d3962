/*
 * Paints rounded frames pixel by pixel, softening the corners with colours between the edge and
 * the inside. DrawRoundDC lays down the fill, then the sides, then the corners; DrawCorner
 * overpaints the ends of the sides with the outer colour and places the curve one step further in.
 * DrawSmallCorner is a separate four-pixel variant with its own corner codes.
 */
#include "lookkit/draw_functions.h"
#include "port/ui/gdi.h"

namespace {

// A colour k quarters (or thirds) of the way from the edge to the inner colour, per channel,
// with truncating integer steps.
COLORREF Blend(COLORREF edge, COLORREF inner, int k, int parts) {
  // The division comes before the multiplication: from 200 to 255 in quarters the step is 13, so k
  // = 3 gives 239. Truncation toward zero keeps the result from passing the inner colour.
  const auto channel = [&](int e, int i) { return e + k * ((i - e) / parts); };
  return RGB(channel(GetRValue(edge), GetRValue(inner)), channel(GetGValue(edge), GetGValue(inner)),
             channel(GetBValue(edge), GetBValue(inner)));
}

}  // namespace

void DrawDot(CDC* dc, int x, int y, COLORREF colour) {
  if (dc) dc->FillSolidRect(x, y, 1, 1, colour);
}

// Codes are 1 top left, 2 bottom right, 4 top right and 8 bottom left, unlike DrawCorner's 1 to 4.
// They cannot be combined: another value draws nothing.
void DrawSmallCorner(CDC* dc, int x, int y, int corner, COLORREF edge, COLORREF inner, COLORREF outer) {
  // Offsets of the two blend pixels and the edge pixel from the corner point.
  int bx1, by1, bx2, by2, ex, ey;
  switch (corner) {
    case 1:
      bx1 = 1, by1 = 0, bx2 = 0, by2 = 1, ex = 1, ey = 1;
      break;
    case 2:
      bx1 = 0, by1 = -1, bx2 = -1, by2 = 0, ex = -1, ey = -1;
      break;
    case 4:
      bx1 = 0, by1 = 1, bx2 = -1, by2 = 0, ex = -1, ey = 1;
      break;
    case 8:
      bx1 = 0, by1 = -1, bx2 = 1, by2 = 0, ex = 1, ey = -1;
      break;
    default:
      return;
  }
  const COLORREF third = Blend(edge, inner, 1, 3);
  DrawDot(dc, x, y, outer);
  DrawDot(dc, x + bx1, y + by1, third);
  DrawDot(dc, x + bx2, y + by2, third);
  DrawDot(dc, x + ex, y + ey, edge);
}

void DrawCorner(CDC* dc, int x, int y, COLORREF edge, int corner, COLORREF inner, COLORREF outer, int s) {
  if (!dc) return;
  int sx, sy;
  switch (corner) {
    case 1:
      sx = 1, sy = 1;
      break;
    case 2:
      sx = -1, sy = 1;
      break;
    case 3:
      sx = 1, sy = -1;
      break;
    case 4:
      sx = -1, sy = -1;
      break;
    default:
      return;
  }
  // Drawn as for the top-left corner, mirrored about x and y for the others.
  const auto fill = [&](int a, int b, int w, int h, COLORREF colour) {
    // The corner point is itself a pixel, so a mirrored block ends on it: x = 99, a = 0 and w = 3
    // cover columns 97 to 99.
    const int left = sx > 0 ? x + a : x - a - w + 1;
    const int top = sy > 0 ? y + b : y - b - h + 1;
    dc->FillSolidRect(left, top, w, h, colour);
  };
  const auto dot = [&](int a, int b, COLORREF colour) { DrawDot(dc, x + sx * a, y + sy * b, colour); };
  const COLORREF quarter = Blend(edge, inner, 1, 4);
  const COLORREF half = Blend(edge, inner, 2, 4);
  const COLORREF threeQuarters = Blend(edge, inner, 3, 4);
  // The outer colour must come first, as it wipes the straight edges near the corner before the
  // dots draw the curve. With s = 1 it clears four pixels along both sides.
  fill(0, 0, s, s + 3, outer);
  fill(s, 0, 3, s, outer);
  dot(s, s, outer);
  dot(s, s + 1, edge);
  dot(s + 1, s, edge);
  dot(s + 2, s, quarter);
  dot(s, s + 2, quarter);
  dot(s + 1, s + 1, half);
  dot(s + 3, s, half);
  dot(s, s + 3, half);
  dot(s + 4, s, threeQuarters);
  dot(s, s + 4, threeQuarters);
}

void DrawRoundDC(CDC* dc, const CRect& rect, COLORREF edge, COLORREF inner, COLORREF outer, int sides, int corners,
                 BOOL fill) {
  if (!dc) return;
  const LONG l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  if (fill) dc->FillSolidRect(rect, inner);
  // Side bits are 1 top, 2 left, 4 right and 8 bottom.
  if (sides & 1) dc->FillSolidRect(l, t, r - l, 1, edge);
  if (sides & 2) dc->FillSolidRect(l, t, 1, b - t, edge);
  if (sides & 4) dc->FillSolidRect(r - 1, t, 1, b - t, edge);
  if (sides & 8) dc->FillSolidRect(l, b - 1, r - l, 1, edge);
  if (corners & 1) DrawCorner(dc, l, t, edge, 1, inner, outer, 1);
  // Right and bottom are exclusive bounds, so the last pixel is one less.
  if (corners & 2) DrawCorner(dc, r - 1, t, edge, 2, inner, outer, 1);
  if (corners & 4) DrawCorner(dc, l, b - 1, edge, 3, inner, outer, 1);
  if (corners & 8) DrawCorner(dc, r - 1, b - 1, edge, 4, inner, outer, 1);
}
