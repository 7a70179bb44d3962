// Geometry of the skinned dialog frames as pure functions: hit zones of the frame, the
// places of the caption buttons, stepped corners and the small-corner window shape. The
// dialog classes call them; tests check them as tables.
#pragma once

#include <vector>

#include <QRegion>

#include "port/types.h"
#include "port/visibility.h"

// The corner cut sizes of one window, with a switch that keeps the window rectangular.
struct tagCornerShape {
  int nLeftTopWidth = 0;
  int nLeftTopHeight = 0;
  int nRightTopWidth = 0;
  int nRightTopHeight = 0;
  int nLeftBottomWidth = 0;
  int nLeftBottomHeight = 0;
  int nRightBottomWidth = 0;
  int nRightBottomHeight = 0;
  BOOL bNoRegion = FALSE;
  HWND hWnd = nullptr;
};

namespace lookkit {

// Caption button identifiers and sizes of the skinned dialog base.
inline constexpr UINT kIdCaptionClose = 3305;
inline constexpr UINT kIdCaptionMax = 3306;
inline constexpr UINT kIdCaptionMin = 3307;
inline constexpr int kCloseButtonWidth = 45;
inline constexpr int kMaxButtonWidth = 32;
inline constexpr int kMinButtonWidth = 32;
inline constexpr int kCaptionButtonHeight = 20;

struct CaptionButtonPlaces {
  CRect close;
  CRect max;
  CRect min;
};

// Places of the close, maximize and minimize buttons for a client rectangle: the close
// button's place is fixed; the maximize button sits left of it, and the minimize button
// left of the last place taken (the maximize place only when that button exists).
ZV_TEST_API CaptionButtonPlaces PlaceCaptionButtons(const CRect& client, bool enableMax);

// Frame hit test of the skinned dialog base: (L, T, R, B) the window in client coordinates,
// `defaultResult` what the window would answer without the frame (HTCLIENT becomes
// HTCAPTION, so every free point moves the dialog).
ZV_TEST_API LRESULT BaseDlgHitTest(const CRect& window, CPoint point, bool sizeGrip, bool maximized,
                                   LRESULT defaultResult);

// The polygon of stepped corners for a client area of W x H; empty when the shape would
// have no points or more than 100.
ZV_TEST_API std::vector<POINT> CornerShapePoints(const tagCornerShape& shape, int width, int height);
// The region of that polygon (winding fill); the full rectangle for an empty polygon.
ZV_TEST_API QRegion CornerShapeRegion(const tagCornerShape& shape, int width, int height);

// The fixed small-corner shape: rows 0 and 1 lose 2 and 1 pixels at both ends, the bottom
// corners a 2 x 2 square each.
ZV_API QRegion SmallCornerRegion(int width, int height);

// Content area inside the frame for a client size.
ZV_TEST_API CRect ContentRect(int cx, int cy);

}  // namespace lookkit
