/*
 * Builds window regions from the visible pixels of images. CreateRgnFromFile scans a bitmap row by
 * row, while GetTextureRgn assembles the shape of a nine-part texture at a requested size: corners
 * are moved to their places, edges are repeated and cut to length, and the centre counts as solid.
 * SliceRegion, Repeat and Rect yield empty regions for unusable input, so the parts can be added
 * without further checks.
 */
#include <QImage>

#include "lookkit/draw_functions.h"
#include "lookkit/texture.h"
#include "port/ui/gdi.h"

namespace Util::GUI {

QRegion CreateRgnFromFile(const CBitmap& bitmap, COLORREF key) {
  // This format stores a pixel as one 32-bit value, which the cast of the scan line to QRgb relies
  // on.
  const QImage image = bitmap.GetImage().convertToFormat(QImage::Format_ARGB32);
  // COLORREF and QRgb order their channels differently, so the key is repacked. qRgb sets full
  // alpha, which is why pixels are compared with their alpha bits set.
  const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
  QRegion region;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int run = -1;
    // The loop goes one past the last column to close a run that touches the right side: in a row
    // 5 wide with columns 3 and 4 kept, x = 5 adds a run of width 2.
    for (int x = 0; x <= image.width(); ++x) {
      const bool kept = x < image.width() && qAlpha(line[x]) != 0 && (line[x] | 0xFF000000u) != keyRgb;
      if (kept && run < 0) run = x;
      if (!kept && run >= 0) {
        region += QRect(run, y, x - run, 1);
        run = -1;
      }
    }
  }
  return region;
}

namespace {

// The opaque pixels of `slice` of the texture's image, at the origin.
QRegion SliceRegion(CTexture* texture, const CRect& slice) {
  if (slice.IsRectEmpty()) return {};
  QRegion region;
  if (FAILED(texture->GetRegion(&region, &slice))) return {};
  return region;
}

// Copies of `part` every `step` pixels along x (or y) from 0 until `extent` is covered.
QRegion Repeat(const QRegion& part, int step, int extent, bool horizontal) {
  QRegion result;
  // A step of zero would never reach the extent.
  if (step <= 0) return result;
  // The last copy may overshoot: step 30 and extent 100 give copies at 0, 30, 60 and 90, the last
  // reaching 120. Callers cut this off by intersecting.
  for (int at = 0; at < extent; at += step) result += part.translated(horizontal ? at : 0, horizontal ? 0 : at);
  return result;
}

QRegion Rect(LONG l, LONG t, LONG r, LONG b) {
  // Bounds that cross, as when the target is smaller than its corners together, give an empty
  // region.
  return r > l && b > t ? QRegion(int(l), int(t), int(r - l), int(b - t)) : QRegion();
}

}  // namespace

std::unique_ptr<CRgn> GetTextureRgn(CTexture* texture, SIZE size, bool solidEdges) {
  if (!texture) return nullptr;
  if (texture->get_drawMode() != TextureDrawNinePart && texture->get_drawMode() != TextureDrawNineTile) return nullptr;
  SIZE image{};
  if (FAILED(texture->GetNaturalSize(&image))) image = SIZE{};
  RECT margins{};
  if (FAILED(texture->get_internalMargins(&margins))) margins = RECT{};
  const LONG W = image.cx, H = image.cy, cx = size.cx, cy = size.cy;
  LONG l = margins.left, t = margins.top, r = margins.right, b = margins.bottom;
  if (texture->get_coordMode() == TextureCoordRelative) l *= W, r *= W, t *= H, b *= H;
  // The right margin is the last column of the middle part: with W = 30 and r = 19 the right part
  // is columns 20 to 29, 10 wide. The bottom margin works likewise.
  const LONG rightWidth = W - r - 1;
  const LONG bottomHeight = H - b - 1;

  QRegion region;
  region += SliceRegion(texture, CRect(0, 0, l, t));
  // Slices come back at the origin, so the right and bottom corners are shifted to the far sides
  // of the target.
  region += SliceRegion(texture, CRect(r + 1, 0, W, t)).translated(int(cx - rightWidth), 0);
  region += SliceRegion(texture, CRect(0, b + 1, l, H)).translated(0, int(cy - bottomHeight));
  region += SliceRegion(texture, CRect(r + 1, b + 1, W, H)).translated(int(cx - rightWidth), int(cy - bottomHeight));
  if (solidEdges) {
    // Two crossing bands cover everything between the corners without reading edge pixels.
    region += Rect(0, t, cx, cy - bottomHeight);
    region += Rect(l, 0, cx - rightWidth, cy);
    return std::make_unique<CRgn>(region);
  }
  const CRect top(l, 0, r + 1, t), bottom(l, b + 1, r + 1, H), left(0, t, l, b + 1), right(r + 1, t, W, b + 1);
  if (!top.IsRectEmpty())
    region += Repeat(SliceRegion(texture, top), int(top.Width()), int(cx), true) & Rect(l, 0, cx - rightWidth, t);
  if (!bottom.IsRectEmpty())
    region +=
        Repeat(SliceRegion(texture, bottom).translated(0, int(cy - bottomHeight)), int(bottom.Width()), int(cx), true) &
        Rect(l, cy - bottomHeight, cx - rightWidth, cy);
  if (!left.IsRectEmpty())
    region += Repeat(SliceRegion(texture, left), int(left.Height()), int(cy), false) & Rect(0, t, l, cy - bottomHeight);
  if (!right.IsRectEmpty())
    region +=
        Repeat(SliceRegion(texture, right).translated(int(cx - rightWidth), 0), int(right.Height()), int(cy), false) &
        Rect(cx - rightWidth, t, cx, cy - bottomHeight);
  region += Rect(l, t, cx - rightWidth, cy - bottomHeight);
  return std::make_unique<CRgn>(region);
}

}  // namespace Util::GUI
