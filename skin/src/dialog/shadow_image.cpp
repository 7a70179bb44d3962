/*
 * Computes the picture of a window's drop shadow as a premultiplied ARGB image with the window's
 * own shape cut out. Each row of the shape is reduced to one span from its first to its last
 * pixel, so gaps inside a row count as filled. The spans are shrunk if the soft edge is wider than
 * the shadow size, a round fading kernel is stamped along their outline, and finally the solid
 * middle is filled and the hole cleared. That last step must follow the stamping, because it
 * overwrites soft pixels.
 */
#include "lookkit/shadow_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lookkit {
namespace {

struct Span {
  int start;
  int end;  // exclusive
  bool empty() const { return start >= end; }
};

class ShadowCanvas {
 public:
  ShadowCanvas(int width, int height) : m_image(width, height, QImage::Format_ARGB32_Premultiplied) { m_image.fill(0); }
  QImage& Image() { return m_image; }

  void Set(int x, int y, QRgb value) {
    if (Inside(x, y)) Pixel(x, y) = value;
  }
  // Keeps the larger packed value. All stamped values share one colour, and alpha sits in the top
  // byte, so the larger one is the darker one and the stamping order does not matter.
  void Raise(int x, int y, QRgb value) {
    if (Inside(x, y) && value > Pixel(x, y)) Pixel(x, y) = value;
  }

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height(); }
  QRgb& Pixel(int x, int y) { return reinterpret_cast<QRgb*>(m_image.scanLine(y))[x]; }
  QImage m_image;
};

}  // namespace

// Colour parts are scaled by alpha and rounded down: 200 at alpha 128 gives 100. The alpha must
// lie in 0 to 255 to fit its byte.
QRgb PremultipliedPixel(COLORREF c, int a) {
  const auto scaled = [a](int component) { return QRgb(component * a / 255); };
  return (QRgb(a) << 24) | (scaled(GetRValue(c)) << 16) | (scaled(GetGValue(c)) << 8) | scaled(GetBValue(c));
}

// For example, 25 percent off a darkness of 200 gives 150.
int DerivedDarkness(UINT percent, UINT darkness) { return int(double(darkness) * (1.0 - double(percent) / 100.0)); }

QImage ComputeShadowImage(QSize windowSize, const QRegion& shapeIn, const ShadowParams& p) {
  const int wp = windowSize.width();
  const int hp = windowSize.height();
  const int s = p.size;
  const int k = p.sharpness;
  const int ws = wp + 2 * s;
  const int hs = hp + 2 * s;
  if (ws <= 0 || hs <= 0) return {};
  ShadowCanvas canvas(ws, hs);
  // An empty region stands for a plain rectangular window.
  const QRegion shape = shapeIn.isEmpty() ? QRegion(0, 0, wp, hp) : (shapeIn & QRegion(0, 0, wp, hp));

  // Row spans of the window shape: unshifted (O) and placed in the shadow (A).
  const Span none{wp, 0};
  const int n = std::max(hp, hs);
  // Rows are stored one place down, with a spare empty entry at each end, so that the neighbours j
  // - 1 and j + 1 below always exist.
  std::vector<Span> a(std::size_t(n) + 2, none);
  std::vector<Span> o(std::size_t(std::max(hp, 0)), none);
  for (int y = 0; y < hp; ++y) {
    int first = 0;
    while (first < wp && !shape.contains(QPoint(first, y))) ++first;
    if (first == wp) continue;
    int last = wp - 1;
    while (last > first && !shape.contains(QPoint(last, y))) --last;
    o[std::size_t(y)] = {first, last + 1};
    const int row = y + 1 + std::max(s, 0);
    a[std::size_t(row)] = {first + s, last + 1 + s};
  }

  // The solid part shrinks by the width of the soft edge beyond the size.
  for (int round = 0; round < k - s; ++round) {
    std::vector<Span> t(a.size(), none);
    for (int j = 1; j <= n; ++j) {
      t[std::size_t(j)].start = std::max({a[j - 1].start, a[j].start, a[j + 1].start}) + 1;
      t[std::size_t(j)].end = std::min({a[j - 1].end, a[j].end, a[j + 1].end}) - 1;
    }
    a.swap(t);
  }

  // The soft edge: a round kernel stamped along the outline of the solid part.
  const int kr = std::max(s, k);
  const int c = s > k ? s - k : 0;
  const int side = 2 * kr + 1;
  std::vector<QRgb> kernel(std::size_t(side) * std::size_t(side), 0);
  const auto kernelAt = [&](int dx, int dy) -> QRgb& {
    const int at = (dy + kr) * side + dx + kr;
    return kernel[std::size_t(at)];
  };
  for (int dy = -kr; dy <= kr; ++dy)
    for (int dx = -kr; dx <= kr; ++dx) {
      const double dist = std::sqrt(double(dx * dx + dy * dy));
      QRgb value = 0;
      if (dist < c)
        value = PremultipliedPixel(p.colour, p.darkness);
      else if (dist <= kr)
        value = PremultipliedPixel(p.colour, int((1.0 - (dist - c) / double(k + 1)) * p.darkness));
      kernelAt(dx, dy) = value;
    }
  const auto stamp = [&](int x, int r) {
    for (int dy = -kr; dy <= kr; ++dy)
      for (int dx = -kr; dx <= kr; ++dx) canvas.Raise(x + dx, r + dy, kernelAt(dx, dy));
  };
  // Converts an image row to its index in the span table; a negative size needs the extra shift.
  const int shift = 1 + std::max(-s, 0);
  const auto span = [&](int r) {
    const int row = r + shift;
    return a[std::size_t(row)];
  };
  for (int r = kr; r <= hs - kr - 1; ++r) {
    const Span cur = span(r);
    if (cur.empty()) continue;
    const Span up = span(r - 1);
    const Span down = span(r + 1);
    int x = cur.start;
    // Only outline pixels are stamped. For a row 10 to 50 between rows 12 to 48 and 10 to 50, that
    // is 10 to 12 here and 47 to 49 below. Next to an empty row the whole row is stamped.
    for (; x < std::min(std::max(up.start, down.start) + 1, cur.end); ++x) stamp(x, r);
    x = std::max(x, std::min(up.end, down.end) - 1);
    for (; x < cur.end; ++x) stamp(x, r);
  }

  // The solid part, with the window's own shape left clear.
  const QRgb solid = PremultipliedPixel(p.colour, p.darkness);
  const int rowEnd = std::max(hs - kr, std::min(hp + s - p.offsetY, hs));
  for (int r = std::min(kr, std::max(s - p.offsetY, 0)); r < rowEnd; ++r) {
    const Span cur = span(r);
    // The window row lying over image row r: with size 8 and vertical offset 5, image row 3 meets
    // window row 0.
    const int parentRow = r + p.offsetY - s;
    if (parentRow < 0 || parentRow >= hp) {
      for (int x = cur.start; x < cur.end; ++x) canvas.Set(x, r, solid);
      continue;
    }
    const int holeStart = o[std::size_t(parentRow)].start - p.offsetX + s;
    const int holeEnd = o[std::size_t(parentRow)].end - p.offsetX + s;
    for (int x = cur.start; x < std::min(holeStart, cur.end); ++x) canvas.Set(x, r, solid);
    // Clears soft pixels too, so nothing of the shadow shows through the window's shape.
    for (int x = std::max(holeStart, 0); x < std::min(holeEnd, ws); ++x) canvas.Set(x, r, 0);
    for (int x = std::max(holeEnd, cur.start); x < cur.end; ++x) canvas.Set(x, r, solid);
  }
  return canvas.Image();
}

}  // namespace lookkit
