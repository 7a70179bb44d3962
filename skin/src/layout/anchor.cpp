#include "lookkit/anchor.h"

#include <QString>

#include "port/hresult.h"

namespace {

struct AnchorPoint {
  LONG x;
  LONG y;
};

constexpr bool IsSet(LONG v) { return v != kUnsetCoordinate; }

const char16_t* const kNames[] = {nullptr,      u"TOPLEFT",      u"TOPRIGHT",   u"BOTTOMLEFT",  u"BOTTOMRIGHT",
                                  u"TOPCENTER", u"BOTTOMCENTER", u"LEFTCENTER", u"RIGHTCENTER", u"CENTER",
                                  u"TOP",       u"BOTTOM",       u"LEFT",       u"RIGHT"};
constexpr BYTE kLastCode = 13;

AnchorPoint PointOf(BYTE code, const CRect& r) {
  const LONG cx = r.left + (r.right - r.left) / 2;
  const LONG cy = r.top + (r.bottom - r.top) / 2;
  switch (code) {
    case ANCHOR_TOPLEFT:
      return {r.left, r.top};
    case ANCHOR_TOPRIGHT:
      return {r.right, r.top};
    case ANCHOR_BOTTOMLEFT:
      return {r.left, r.bottom};
    case ANCHOR_BOTTOMRIGHT:
      return {r.right, r.bottom};
    case ANCHOR_TOPCENTER:
      return {cx, r.top};
    case ANCHOR_BOTTOMCENTER:
      return {cx, r.bottom};
    case ANCHOR_LEFTCENTER:
      return {r.left, cy};
    case ANCHOR_RIGHTCENTER:
      return {r.right, cy};
    case ANCHOR_CENTER:
      return {cx, cy};
    case ANCHOR_TOP:
      return {kUnsetCoordinate, r.top};
    case ANCHOR_BOTTOM:
      return {kUnsetCoordinate, r.bottom};
    case ANCHOR_LEFT:
      return {r.left, kUnsetCoordinate};
    case ANCHOR_RIGHT:
      return {r.right, kUnsetCoordinate};
    default:
      return {kUnsetCoordinate, kUnsetCoordinate};
  }
}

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
  if (IsSet(p.x)) p.x += offset.x;
  if (IsSet(p.y)) p.y += offset.y;
  LONG* x = &m_rect.left;
  LONG* y = &m_rect.top;
  switch (elementPoint) {
    case ANCHOR_TOPRIGHT:
      x = &m_rect.right;
      break;
    case ANCHOR_BOTTOMLEFT:
      y = &m_rect.bottom;
      break;
    case ANCHOR_BOTTOMRIGHT:
      x = &m_rect.right;
      y = &m_rect.bottom;
      break;
    case ANCHOR_TOPCENTER:
      x = &m_rect.centerX;
      break;
    case ANCHOR_BOTTOMCENTER:
      x = &m_rect.centerX;
      y = &m_rect.bottom;
      break;
    case ANCHOR_LEFTCENTER:
      y = &m_rect.centerY;
      break;
    case ANCHOR_RIGHTCENTER:
      x = &m_rect.right;
      y = &m_rect.centerY;
      break;
    case ANCHOR_CENTER:
      x = &m_rect.centerX;
      y = &m_rect.centerY;
      break;
    case ANCHOR_TOP:
      x = nullptr;
      break;
    case ANCHOR_BOTTOM:
      x = nullptr;
      y = &m_rect.bottom;
      break;
    case ANCHOR_LEFT:
      y = nullptr;
      break;
    case ANCHOR_RIGHT:
      x = &m_rect.right;
      y = nullptr;
      break;
    default:
      break;  // 1 and codes outside the table: the top-left corner
  }
  if (x) Fill(*x, p.x);
  if (y) Fill(*y, p.y);

  CRectEx& r = m_rect;
  if (!IsSet(r.left) && IsSet(r.right) && IsSet(r.centerX)) r.left = 2 * r.centerX - r.right;
  if (!IsSet(r.right) && IsSet(r.left) && IsSet(r.centerX)) r.right = 2 * r.centerX - r.left;
  if (!IsSet(r.top) && IsSet(r.bottom) && IsSet(r.centerY)) r.top = 2 * r.centerY - r.bottom;
  if (!IsSet(r.bottom) && IsSet(r.top) && IsSet(r.centerY)) r.bottom = 2 * r.centerY - r.top;
}

CRect CAnchor::GetAnchorResult(VCalcSizeSupporter* supplier) { return RectExToRect(m_rect, supplier); }

CRect CAnchor::RectExToRect(CRectEx& r, VCalcSizeSupporter* supplier) {
  if (IsSet(r.left) && IsSet(r.top) && IsSet(r.right) && IsSet(r.bottom))
    return CRect(r.left, r.top, r.right, r.bottom);
  const LONG fixedWidth = IsSet(r.left) && IsSet(r.right) ? r.right - r.left : -1;
  const LONG fixedHeight = IsSet(r.top) && IsSet(r.bottom) ? r.bottom - r.top : -1;
  // Without a supplier nothing more can be fixed.
  if (!supplier) return CRect(r.left, r.top, r.right, r.bottom);
  const SIZE size = supplier->CalcSize(fixedWidth, fixedHeight);
  const LONG w = size.cx;
  const LONG h = size.cy;
  if (!IsSet(r.left) && IsSet(r.right)) r.left = r.right - w;
  if (!IsSet(r.right) && IsSet(r.left)) r.right = r.left + w;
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
  QString rest = QString::fromUtf16(text).toUpper();
  rest.remove(QLatin1Char(' '));
  int stored = 0;
  const auto add = [&](const QString& token) {
    if (const BYTE code = CodeOf(token)) m_codes |= DWORD(code) << (8 * stored++);
  };
  for (qsizetype comma = rest.indexOf(QLatin1Char(',')); comma >= 0; comma = rest.indexOf(QLatin1Char(','))) {
    if (stored == 4) return S_OK;
    add(rest.left(comma));
    rest = rest.mid(comma + 1);
  }
  if (stored < 4) add(rest);
  return S_OK;
}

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
