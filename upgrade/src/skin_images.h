// The upgrade program's own pictures (backgrounds, buttons, progress bar, icon), built into
// the program, and the geometry rules its skinned windows draw by.
#pragma once

#include <vector>

#include <QImage>
#include <QRegion>

#include "port/types.h"

namespace renewkit {

inline constexpr COLORREF kRegionKey = RGB(255, 0, 228);  // outside the window / the bar
inline constexpr COLORREF kButtonKey = RGB(255, 0, 255);  // transparent on buttons

// Bitmap `id` (142 to 151, 194, 195) or icon 129 as stored: no key applied.
QImage SkinBitmap(int id);
QImage KeyedSkinBitmap(int id, COLORREF key);
// The window's rectangle less every pixel of `key` in `background`.
QRegion RegionOutsideKey(const QImage& background, COLORREF key, int width, int height);

// One piece of a three-slice drawing: `width` columns from `sourceX` drawn at `destX`.
struct Slice {
  int sourceX;
  int destX;
  int width;
};
// The bitmap's left and right 10 columns at the edges and its middle repeated between them.
std::vector<Slice> ThreeSlices(int bitmapWidth, int targetWidth);
// Pixels of a fill `fillWidth` wide that position `position` (0 to 100) shows.
int ProgressFillWidth(int position, int fillWidth);

}  // namespace renewkit
