// The anchor calculator: a rectangle placed by attaching points of it (corners, edge centres,
// centre) to points of a reference rectangle, completed from the size a supplier gives.
#pragma once

#include "port/bstr.h"
#include "port/types.h"
#include "port/visibility.h"

// A coordinate not known yet.
inline constexpr LONG kUnsetCoordinate = LONG(0x80000000);

// Anchor codes: the point of a rectangle that anchors name.
enum : BYTE {
  ANCHOR_NONE = 0,
  ANCHOR_TOPLEFT = 1,
  ANCHOR_TOPRIGHT = 2,
  ANCHOR_BOTTOMLEFT = 3,
  ANCHOR_BOTTOMRIGHT = 4,
  ANCHOR_TOPCENTER = 5,
  ANCHOR_BOTTOMCENTER = 6,
  ANCHOR_LEFTCENTER = 7,
  ANCHOR_RIGHTCENTER = 8,
  ANCHOR_CENTER = 9,
  ANCHOR_TOP = 10,
  ANCHOR_BOTTOM = 11,
  ANCHOR_LEFT = 12,
  ANCHOR_RIGHT = 13,
};

// Left, top, right, bottom, centre x and centre y; any may be unset.
struct CRectEx {
  LONG left = kUnsetCoordinate;
  LONG top = kUnsetCoordinate;
  LONG right = kUnsetCoordinate;
  LONG bottom = kUnsetCoordinate;
  LONG centerX = kUnsetCoordinate;
  LONG centerY = kUnsetCoordinate;
};

// Gives the size of the rectangle being placed; a fixed extent is passed, -1 for an open one.
class ZV_TEST_API VCalcSizeSupporter {
 public:
  virtual SIZE CalcSize(LONG fixedWidth, LONG fixedHeight) = 0;

 protected:
  ~VCalcSizeSupporter() = default;
};

class ZV_TEST_API CAnchor {
 public:
  // Attaches `elementPoint` of the rectangle being placed to `referencePoint` of `reference`
  // moved by `offset`; coordinates already set keep their value.
  void AddAnchor(BYTE elementPoint, BYTE referencePoint, const CRect& reference, CPoint offset);
  // Completes the coordinates (asking the supplier for what the anchors left open) and
  // returns the rectangle; a side that stays open is kUnsetCoordinate.
  CRect GetAnchorResult(VCalcSizeSupporter* supplier);
  const CRectEx& Coordinates() const { return m_rect; }

 protected:
  static CRect RectExToRect(CRectEx& rect, VCalcSizeSupporter* supplier);

 private:
  CRectEx m_rect;
};

// Up to four anchor codes, one per byte from the lowest, read from and printed as names
// ("TOPLEFT", "RIGHTCENTER", …) separated by commas.
class ZV_TEST_API CFrameAnchorHelper {
 public:
  HRESULT SetAnchor(LPCWSTR text);
  // A new string (the caller frees it with SysFreeString) of the names, each followed by a
  // comma; E_POINTER for a null argument, E_OUTOFMEMORY when it cannot be allocated.
  HRESULT GetAnchor(BSTR* text) const;
  // The rectangle anchored by the stored codes inside `container` less `margin`.
  CRect GetAnchorResult(const CRect& container, const CRect& margin, VCalcSizeSupporter* supplier) const;
  DWORD Codes() const { return m_codes; }

 private:
  DWORD m_codes = 0;
};
