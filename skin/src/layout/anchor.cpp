/*
 * Works out an element's rectangle from named points tied to points of a reference rectangle.
 * CFrameAnchorHelper keeps up to four point codes packed in one number and replays them into a
 * fresh CAnchor for each result. AddAnchor pins edges or centre lines, with kUnsetCoordinate
 * marking those still open, and RectExToRect asks the supplier for a size to settle the rest.
 */
#include "lookkit/anchor.h"

#include <iterator>

#include <QString>

#include "port/hresult.h"

namespace {

struct AnchorPoint {
  LONG x;
  LONG y;
};

constexpr bool IsSet(LONG v) { return v != kUnsetCoordinate; }

// The index is the code, and kPlaces must list its rows in the same order. Entry 0 is null, so
// lookups by name start at 1.
const char16_t* const kNames[] = {nullptr,      u"TOPLEFT",      u"TOPRIGHT",   u"BOTTOMLEFT",  u"BOTTOMRIGHT",
                                  u"TOPCENTER", u"BOTTOMCENTER", u"LEFTCENTER", u"RIGHTCENTER", u"CENTER",
                                  u"TOP",       u"BOTTOM",       u"LEFT",       u"RIGHT"};
constexpr BYTE kLastCode = 13;

// Where an anchor point lies along one axis of a rectangle.
enum AxisPlace { kNoPlace, kStart, kMiddle, kEnd };

struct AnchorPlaces {
  AxisPlace x;
  AxisPlace y;
};

// By code: 0 names no point, then TOPLEFT to RIGHT.
constexpr AnchorPlaces kPlaces[] = {
    {kNoPlace, kNoPlace}, {kStart, kStart}, {kEnd, kStart},     {kStart, kEnd},   {kEnd, kEnd},
    {kMiddle, kStart},    {kMiddle, kEnd},  {kStart, kMiddle},  {kEnd, kMiddle},  {kMiddle, kMiddle},
    {kNoPlace, kStart},   {kNoPlace, kEnd}, {kStart, kNoPlace}, {kEnd, kNoPlace},
};

// Catches a row missing from kPlaces; kNames has to be kept in step by hand.
static_assert(std::size(kPlaces) == kLastCode + 1);

// A code outside the table gets row 0, which places nothing on either axis.
AnchorPlaces PlacesOf(BYTE code) { return code < std::size(kPlaces) ? kPlaces[code] : kPlaces[0]; }

LONG CoordinateAt(AxisPlace place, LONG start, LONG end) {
  switch (place) {
    case kStart:
      return start;
    case kMiddle:
      return start + (end - start) / 2;
    case kEnd:
      return end;
    default:
      return kUnsetCoordinate;
  }
}

AnchorPoint PointOf(BYTE code, const CRect& r) {
  const AnchorPlaces places = PlacesOf(code);
  return {CoordinateAt(places.x, r.left, r.right), CoordinateAt(places.y, r.top, r.bottom)};
}

// Gives the field an anchor pins along one axis, or null when it leaves that axis alone, as TOP
// does for x.
LONG* FieldAt(AxisPlace place, LONG& start, LONG& middle, LONG& end) {
  switch (place) {
    case kStart:
      return &start;
    case kMiddle:
      return &middle;
    case kEnd:
      return &end;
    default:
      return nullptr;
  }
}

// The first anchor to set a coordinate wins; later ones don't move it.
void Fill(LONG& target, LONG value) {
  if (IsSet(value) && !IsSet(target)) target = value;
}

// Codes outside the table name no code (0).
BYTE CodeOf(const QString& name) {
  for (BYTE code = 1; code <= kLastCode; ++code)
    if (name == QString::fromUtf16(kNames[code])) return code;
  return 0;
}

}  // namespace

void CAnchor::AddAnchor(BYTE elementPoint, BYTE referencePoint, const CRect& reference, CPoint offset) {
  AnchorPoint p = PointOf(referencePoint, reference);
  // The offset is added to set coordinates alone, since adding it to the unset marker would make
  // that look like a real position.
  if (IsSet(p.x)) p.x += offset.x;
  if (IsSet(p.y)) p.y += offset.y;
  // An element code outside the table places the top-left corner.
  const bool known = elementPoint >= ANCHOR_TOPLEFT && elementPoint <= kLastCode;
  const AnchorPlaces places = PlacesOf(known ? elementPoint : BYTE(ANCHOR_TOPLEFT));
  if (LONG* x = FieldAt(places.x, m_rect.left, m_rect.centerX, m_rect.right)) Fill(*x, p.x);
  if (LONG* y = FieldAt(places.y, m_rect.top, m_rect.centerY, m_rect.bottom)) Fill(*y, p.y);

  CRectEx& r = m_rect;
  // An edge and the centre line fix the opposite edge by mirroring: left 10 and centre 50 give
  // right 90. This runs after each anchor, so a derived edge also counts as set for the next one.
  if (!IsSet(r.left) && IsSet(r.right) && IsSet(r.centerX)) r.left = 2 * r.centerX - r.right;
  if (!IsSet(r.right) && IsSet(r.left) && IsSet(r.centerX)) r.right = 2 * r.centerX - r.left;
  if (!IsSet(r.top) && IsSet(r.bottom) && IsSet(r.centerY)) r.top = 2 * r.centerY - r.bottom;
  if (!IsSet(r.bottom) && IsSet(r.top) && IsSet(r.centerY)) r.bottom = 2 * r.centerY - r.top;
}

CRect CAnchor::GetAnchorResult(VCalcSizeSupporter* supplier) { return RectExToRect(m_rect, supplier); }

// Edges found here are written back into `r`, so a later call finds them already set. An axis with
// no anchor at all keeps the unset marker in the result.
CRect CAnchor::RectExToRect(CRectEx& r, VCalcSizeSupporter* supplier) {
  if (IsSet(r.left) && IsSet(r.top) && IsSet(r.right) && IsSet(r.bottom))
    return CRect(r.left, r.top, r.right, r.bottom);
  // A side of -1 tells the supplier that this length is open, while a known width or height is
  // handed over for it to work with.
  const LONG fixedWidth = IsSet(r.left) && IsSet(r.right) ? r.right - r.left : -1;
  const LONG fixedHeight = IsSet(r.top) && IsSet(r.bottom) ? r.bottom - r.top : -1;
  // Without a supplier nothing more can be fixed.
  if (!supplier) return CRect(r.left, r.top, r.right, r.bottom);
  const SIZE size = supplier->CalcSize(fixedWidth, fixedHeight);
  const LONG w = size.cx;
  const LONG h = size.cy;
  if (!IsSet(r.left) && IsSet(r.right)) r.left = r.right - w;
  if (!IsSet(r.right) && IsSet(r.left)) r.right = r.left + w;
  // Reached with just the centre known. The odd pixel goes to the far side: width 15 around 50
  // gives 43 to 58, still 15 wide.
  if (!IsSet(r.left) && IsSet(r.centerX)) r.left = r.centerX - w / 2;
  if (!IsSet(r.right) && IsSet(r.centerX)) r.right = r.centerX + w - w / 2;
  if (!IsSet(r.top) && IsSet(r.bottom)) r.top = r.bottom - h;
  if (!IsSet(r.bottom) && IsSet(r.top)) r.bottom = r.top + h;
  if (!IsSet(r.top) && IsSet(r.centerY)) r.top = r.centerY - h / 2;
  if (!IsSet(r.bottom) && IsSet(r.centerY)) r.bottom = r.centerY + h - h / 2;
  return CRect(r.left, r.top, r.right, r.bottom);
}

HRESULT CFrameAnchorHelper::SetAnchor(LPCWSTR text) {
  m_codes = 0;
  if (!text) return S_OK;
  // Upper case and removed spaces let "Top Left" match TOPLEFT.
  QString rest = QString::fromUtf16(text).toUpper();
  rest.remove(QLatin1Char(' '));
  int stored = 0;
  const auto add = [&](const QString& token) {
    // An unknown name takes up no slot: "TOPLEFT,FOO,BOTTOM" stores 1 in the low byte and 11 in
    // the next, 0x0B01.
    if (const BYTE code = CodeOf(token)) m_codes |= DWORD(code) << (8 * stored++);
  };
  for (qsizetype comma = rest.indexOf(QLatin1Char(',')); comma >= 0; comma = rest.indexOf(QLatin1Char(','))) {
    // Four codes fill the 32 bits; further names are ignored.
    if (stored == 4) return S_OK;
    add(rest.left(comma));
    rest = rest.mid(comma + 1);
  }
  // The last name has no comma after it. If the text ended in a comma, the empty rest matches no
  // name.
  if (stored < 4) add(rest);
  return S_OK;
}

// Writes a comma after each name, which SetAnchor accepts back. The caller owns the string and
// frees it with SysFreeString.
HRESULT CFrameAnchorHelper::GetAnchor(BSTR* text) const {
  if (!text) return E_POINTER;
  QString names;
  if (m_codes == 0) names = QStringLiteral("TOPLEFT,");
  for (int i = 0; i < 4; ++i) {
    const BYTE code = BYTE(m_codes >> (8 * i));
    if (code == 0) continue;
    // Only codes of the table are ever stored.
    names += QString::fromUtf16(kNames[code <= kLastCode ? code : 1]) + QLatin1Char(',');
  }
  *text = SysAllocStringLen(reinterpret_cast<const char16_t*>(names.utf16()), UINT(names.size()));
  return *text ? S_OK : E_OUTOFMEMORY;
}

// Ties each stored point to the same point of the container less its margins. TOPLEFT with
// BOTTOMRIGHT in 0, 0, 100, 50 and margins of 5 gives 5, 5, 95, 45 without asking the supplier.
// With no codes stored, the top-left corner is used.
CRect CFrameAnchorHelper::GetAnchorResult(const CRect& container, const CRect& margin,
                                          VCalcSizeSupporter* supplier) const {
  const CRect reference(container.left + margin.left, container.top + margin.top, container.right - margin.right,
                        container.bottom - margin.bottom);
  CAnchor anchor;
  if (m_codes == 0) anchor.AddAnchor(ANCHOR_TOPLEFT, ANCHOR_TOPLEFT, reference, CPoint());
  for (int i = 0; i < 4; ++i)
    if (const BYTE code = BYTE(m_codes >> (8 * i))) anchor.AddAnchor(code, code, reference, CPoint());
  return anchor.GetAnchorResult(supplier);
}
