/*
 * Holds the frame geometry as functions of sizes and points, without access to a window: caption
 * button places, hit zones, corner outlines and the content rectangle. For cut corners, WalkCorner
 * steps along one corner, CornerShapePoints joins four such walks clockwise, and CornerShapeRegion
 * turns the outline into a region.
 */
#include "lookkit/dialog_frame.h"

#include <algorithm>

#include <QPolygon>

#include "port/ui/winuser.h"

namespace lookkit {

CaptionButtonPlaces PlaceCaptionButtons(const CRect& client, bool enableMax) {
  CaptionButtonPlaces places;
  CRect rc(client.right - 4 - kCloseButtonWidth, client.top + 1, client.right - 4,
           client.top + 1 + kCaptionButtonHeight);
  places.close = rc;
  rc.right = rc.left;
  rc.left -= kMaxButtonWidth;
  places.max = rc;
  // Without a maximize button, minimize moves up against the close button; places.max is still
  // filled in but then overlaps it.
  if (!enableMax) rc = places.close;
  rc.right = rc.left;
  rc.left -= kMinButtonWidth;
  places.min = rc;
  return places;
}

LRESULT BaseDlgHitTest(const CRect& w, CPoint pt, bool sizeGrip, bool maximized, LRESULT defaultResult) {
  struct Zone {
    CRect rect;
    bool active;
    LRESULT result;
  };
  // The first active zone that holds the point wins, so order decides overlaps. In a window at the
  // origin, (5, 1) is HTTOP although it also lies in the left top zone, while (5, 5) is HTTOPLEFT.
  const Zone zones[] = {
      {{w.right - 10, w.bottom - 10, w.right, w.bottom}, sizeGrip && !maximized, HTBOTTOMRIGHT},
      {{w.right - 5, w.top + 10, w.right, w.bottom - 10}, !maximized, HTRIGHT},
      {{w.right - 10, w.top, w.right, w.top + 10}, true, HTTOPRIGHT},
      {{w.left, w.top, w.right, w.top + 3}, !maximized, HTTOP},
      {{w.left, w.top, w.left + 10, w.top + 10}, true, HTTOPLEFT},
      {{w.left, w.top, w.left + 5, w.bottom - 10}, !maximized, HTLEFT},
      {{w.left, w.bottom - 10, w.left + 10, w.bottom}, true, HTBOTTOMLEFT},
  };
  for (const Zone& zone : zones)
    if (zone.active && zone.rect.PtInRect(pt)) return zone.result;
  if (!maximized && pt.y >= w.bottom - 3) return HTBOTTOM;
  return defaultResult == HTCLIENT ? HTCAPTION : defaultResult;
}

namespace {

// One corner of the stepped outline: where it starts, the direction of its first moves with
// their target, and the direction of its second moves with the near and edge values.
struct CornerWalk {
  POINT start;
  bool firstHorizontal;
  int firstStep;
  int firstTarget;
  int secondStep;
  int secondNear;
  int secondEdge;
};

// Alternates moves along the two axes until both counters run out. For a left top corner of 2 by 2
// the points are (0,2), (1,2), (1,1), (2,1), (2,0). A corner without width or height yields just
// the window's own corner point.
std::vector<POINT> WalkCorner(const CornerWalk& walk, int w, int h, POINT windowCorner) {
  const int m = std::min(w, h);
  if (m <= 0) return {windowCorner};
  std::vector<POINT> points{walk.start};
  int cx = w;
  int cy = h;
  POINT p = walk.start;
  for (int move = 0; move < 2 * m; ++move) {
    const bool first = move % 2 == 0;
    const bool horizontal = first ? walk.firstHorizontal : !walk.firstHorizontal;
    int& counter = horizontal ? cx : cy;
    LONG& coordinate = horizontal ? p.x : p.y;
    const int least = std::min(cx, cy);
    if (first) {
      if (least >= 2) {
        coordinate += walk.firstStep;
        --counter;
      } else {
        coordinate = walk.firstTarget;
        counter = 0;
      }
    } else if (least >= 2) {
      coordinate += walk.secondStep;
      --counter;
    } else if (least == 1) {
      coordinate = walk.secondNear;
      counter = 1;
    } else {
      coordinate = walk.secondEdge;
      counter = 0;
    }
    points.push_back(p);
  }
  return points;
}

}  // namespace

std::vector<POINT> CornerShapePoints(const tagCornerShape& s, int W, int H) {
  const CornerWalk leftTop{{0, s.nLeftTopHeight}, true, 1, s.nLeftTopWidth, -1, 1, 0};
  const CornerWalk rightTop{{W - s.nRightTopWidth, 0}, false, 1, s.nRightTopHeight, 1, W - 1, W};
  const CornerWalk rightBottom{{W, H - s.nRightBottomHeight}, true, -1, W - s.nRightBottomWidth, 1, H - 1, H};
  const CornerWalk leftBottom{{s.nLeftBottomWidth, H}, false, -1, H - s.nLeftBottomHeight, -1, 1, 0};
  std::vector<POINT> all;
  for (const auto& part : {WalkCorner(leftTop, s.nLeftTopWidth, s.nLeftTopHeight, {0, 0}),
                           WalkCorner(rightTop, s.nRightTopWidth, s.nRightTopHeight, {W, 0}),
                           WalkCorner(rightBottom, s.nRightBottomWidth, s.nRightBottomHeight, {W, H}),
                           WalkCorner(leftBottom, s.nLeftBottomWidth, s.nLeftBottomHeight, {0, H})})
    all.insert(all.end(), part.begin(), part.end());
  // A corner whose smaller side is m gives 2m + 1 points: four corners of 12 make exactly 100 and
  // pass, four of 13 make 108 and give no outline, which CornerShapeRegion turns into the plain
  // rectangle.
  if (all.empty() || all.size() > 100) return {};
  return all;
}

QRegion CornerShapeRegion(const tagCornerShape& shape, int width, int height) {
  const std::vector<POINT> points = CornerShapePoints(shape, width, height);
  if (points.empty()) return QRegion(0, 0, width, height);
  QPolygon polygon;
  for (const POINT& p : points) polygon << QPoint(p.x, p.y);
  return QRegion(polygon, Qt::WindingFill);
}

// The top corners lose two pixels in the first row and one in the second; the bottom corners lose
// a 2 by 2 block.
QRegion SmallCornerRegion(int W, int H) {
  QRegion region(0, 0, W, H);
  region -= QRegion(0, 0, 2, 1);
  region -= QRegion(W - 2, 0, 2, 1);
  region -= QRegion(0, 1, 1, 1);
  region -= QRegion(W - 1, 1, 1, 1);
  region -= QRegion(0, H - 2, 2, 2);
  region -= QRegion(W - 2, H - 2, 2, 2);
  return region;
}

// Leaves 3 pixels at the sides and bottom and 28 at the top: 400 by 300 gives 3 to 397 and 28 to
// 297. Smaller windows give an empty rectangle, never an inverted one.
CRect ContentRect(int cx, int cy) { return {3, 28, 3 + std::max(cx - 6, 0), 28 + std::max(cy - 31, 0)}; }

}  // namespace lookkit
