// Conversions between the capture's Windows rectangles and Qt's.
#pragma once

#include <algorithm>

#include <QRect>

#include "port/types.h"

namespace camera {

inline QRect ToQRect(const CRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }
inline CRect FromQRect(const QRect& rect) {
  return CRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
}
// `rect` with left ≤ right and top ≤ bottom.
inline CRect Normalized(const CRect& rect) {
  return CRect(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
               std::max(rect.top, rect.bottom));
}
// `rect` clipped to the screen of `width` × `height` from (0, 0).
inline CRect ClippedToScreen(CRect rect, int width, int height) {
  rect.left = std::max<LONG>(rect.left, 0);
  rect.top = std::max<LONG>(rect.top, 0);
  rect.right = std::min<LONG>(rect.right, width);
  rect.bottom = std::min<LONG>(rect.bottom, height);
  return rect;
}

}  // namespace camera
