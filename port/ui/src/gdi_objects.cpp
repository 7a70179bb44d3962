/*
 * Gives bitmaps, fonts, regions, pens, brushes and icons a GDI-style interface on top of Qt
 * values. The bitmap, font and region creators check their input first and return FALSE on bad
 * input, leaving the object as it was. Icons differ from the rest: they are heap objects passed by
 * handle, and the holder of a handle releases it with DestroyIcon.
 */
#include <cmath>

#include <QPainterPath>
#include <QPolygon>

#include "port/ui/fonts.h"
#include "port/ui/gdi.h"

BOOL CBitmap::LoadFromFile(const QString& path, std::optional<COLORREF> key) {
  QImage image = port::ui::LoadImage(path, key);
  if (image.isNull()) return FALSE;
  m_image = std::move(image);
  return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, COLORREF fill) {
  if (width <= 0 || height <= 0) return FALSE;
  m_image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it must be filled before use.
  m_image.fill(ToQColor(fill));
  return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height, COLORREF fill) {
  if (width <= 0 || height <= 0) return FALSE;
  const qreal ratio = dc ? dc->DevicePixelRatio() : 1;
  m_image =
      QImage(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))), QImage::Format_ARGB32_Premultiplied);
  m_image.setDevicePixelRatio(ratio);
  m_image.fill(ToQColor(fill));
  return TRUE;
}

int CBitmap::Width() const {
  const qreal ratio = m_image.devicePixelRatio();
  return ratio == 1 ? m_image.width() : qRound(m_image.width() / ratio);
}

int CBitmap::Height() const {
  const qreal ratio = m_image.devicePixelRatio();
  return ratio == 1 ? m_image.height() : qRound(m_image.height() / ratio);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, const QString& face) {
  LOGFONTW log;
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  log.lfItalic = italic;
  log.lfUnderline = underline;
  log.lfStrikeOut = strikeOut;
  log.lfCharSet = charSet;
  log.lfOutPrecision = outPrecision;
  log.lfClipPrecision = clipPrecision;
  log.lfQuality = quality;
  log.lfPitchAndFamily = pitchAndFamily;
  // At most 31 UTF-16 units are copied, which leaves room for the terminating zero. Longer names
  // are cut.
  const auto count = std::min<qsizetype>(face.size(), 31);
  std::copy_n(face.utf16(), count, log.lfFaceName);
  log.lfFaceName[count] = 0;
  return CreateFontIndirect(&log);
}

// The whole description is kept for GetLogFont, but only face, height, weight, italic, underline
// and strike-out shape the QFont. Width, escapement, orientation, character set and the rest have
// no effect on it.
BOOL CFont::CreateFontIndirect(const LOGFONTW* description) {
  if (!description) return FALSE;
  m_log = *description;
  const QString face = QString::fromUtf16(m_log.lfFaceName);
  port::ui::AddChineseFallback(face);
  QFont font(face);
  // The sign is dropped, so -16 and 16 both give 16 pixels. Zero becomes 12.
  const int height = m_log.lfHeight == 0 ? 12 : std::abs(m_log.lfHeight);
  font.setPixelSize(height);
  // Zero or less means normal weight, 400. Other values are held to 1 to 1000, the range QFont
  // accepts.
  const int weight = m_log.lfWeight <= 0 ? 400 : std::clamp<int>(m_log.lfWeight, 1, 1000);
  font.setWeight(QFont::Weight(weight));
  font.setItalic(m_log.lfItalic != 0);
  font.setUnderline(m_log.lfUnderline != 0);
  font.setStrikeOut(m_log.lfStrikeOut != 0);
  m_font = font;
  m_valid = true;
  return TRUE;
}

// The size is in tenths of a point: 90 gives 90 * 4 / 30 = 12 pixels, passed as -12. Integer
// division drops the fraction, so 100 gives 13.
BOOL CFont::CreatePointFont(int tenthsOfPoint, const QString& face) {
  // 96 dots per inch: a point is 4/3 pixels.
  return CreateFont(-(tenthsOfPoint * 4 / 30), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// Returns 0 until a font has been created, otherwise the size of the structure copied.
int CFont::GetLogFont(LOGFONTW* description) const {
  if (!description || !m_valid) return 0;
  *description = m_log;
  return int(sizeof(LOGFONTW));
}

namespace {
int RegionKind(const QRegion& region) {
  if (region.isEmpty()) return NULLREGION;
  return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  // Right and bottom are exclusive here, while QRect's corners are inclusive, hence the - 1: left
  // 2 and right 5 cover columns 2 to 4.
  m_region = QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized());
  // normalized() would turn reversed edges into a real area, so empty and reversed rectangles are
  // cleared here.
  if (right <= left || bottom <= top) m_region = QRegion();
  m_valid = true;
  return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

// Tests each pixel centre of the bounding box row by row and adds each horizontal run of inside
// pixels as a rectangle one pixel high. Fill modes other than WINDING are treated as alternate
// filling.
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 3) return FALSE;
  // The pixels whose centres lie inside the polygon, as GDI fills polygon regions.
  QPainterPath path;
  path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  path.moveTo(points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) path.lineTo(points[i].x, points[i].y);
  path.closeSubpath();
  const QRect box = path.boundingRect().toAlignedRect();
  QRegion region;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    int runStart = -1;
    // Goes one column past the box, where inside is false, so that a run touching the right edge
    // is closed and added.
    for (int x = box.left(); x <= box.right() + 1; ++x) {
      const bool inside = x <= box.right() && path.contains(QPointF(x + 0.5, y + 0.5));
      if (inside && runStart < 0) runStart = x;
      if (!inside && runStart >= 0) {
        // x is the first column after the run: a run over columns 3 to 7 ends at x = 8 and is 8 -
        // 3 = 5 wide.
        region += QRect(runStart, y, x - runStart, 1);
        runStart = -1;
      }
    }
  }
  m_region = region;
  m_valid = true;
  return TRUE;
}

// b may be null only for RGN_COPY, which does not read it. On RGN_ERROR this region keeps its old
// value. The result is computed before it is assigned, so a or b may be this same object.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  if (!a || (mode != RGN_COPY && !b)) return RGN_ERROR;
  switch (mode) {
    case RGN_AND:
      m_region = a->m_region & b->m_region;
      break;
    case RGN_OR:
      m_region = a->m_region | b->m_region;
      break;
    case RGN_XOR:
      m_region = a->m_region ^ b->m_region;
      break;
    case RGN_DIFF:
      m_region = a->m_region - b->m_region;
      break;
    case RGN_COPY:
      m_region = a->m_region;
      break;
    default:
      return RGN_ERROR;
  }
  m_valid = true;
  return RegionKind(m_region);
}

int CRgn::OffsetRgn(int dx, int dy) {
  m_region.translate(dx, dy);
  return RegionKind(m_region);
}

BOOL CRgn::PtInRegion(int x, int y) const { return m_region.contains(QPoint(x, y)) ? TRUE : FALSE; }

int CRgn::GetRgnBox(RECT* box) const {
  if (!box) return RGN_ERROR;
  // The + 1 below turns QRect's inclusive edges back into exclusive ones. An empty region gives an
  // all-zero box.
  const QRect r = m_region.boundingRect();
  *box = r.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  return RegionKind(m_region);
}

BOOL CPen::CreatePen(int penStyle, int penWidth, COLORREF penColour) {
  style = penStyle;
  // A width of zero or less becomes one pixel.
  width = std::max(penWidth, 1);
  colour = penColour;
  return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF brushColour) {
  colour = brushColour;
  m_valid = true;
  return TRUE;
}

// What an icon handle points to; the image is the icon's whole state.
struct HICON__ {
  QImage image;
};

// Scales only when both sizes are positive, and then to exactly that size without keeping the
// proportions. Otherwise the file's own size stays. Returns null if the image cannot be loaded.
HICON LoadIconFromFile(const QString& path, int width, int height) {
  QImage image = port::ui::LoadImage(path, std::nullopt);
  if (image.isNull()) return nullptr;
  if (width > 0 && height > 0) image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return new HICON__{image};
}

HICON CreateIconFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  return new HICON__{image.convertToFormat(QImage::Format_ARGB32_Premultiplied)};
}

// The copy is a separate handle and needs its own DestroyIcon.
HICON CopyIcon(HICON icon) { return icon ? new HICON__{icon->image} : nullptr; }

BOOL DestroyIcon(HICON icon) {
  if (!icon) return FALSE;
  delete icon;
  return TRUE;
}

QImage IconImage(HICON icon) { return icon ? icon->image : QImage(); }

// Icons store no hotspot, so the centre is reported: a 32 by 32 image gives 16, 16. Fields other
// than these three are left untouched.
BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  if (!icon || !info) return FALSE;
  info->fIcon = TRUE;
  info->xHotspot = DWORD(icon->image.width() / 2);
  info->yHotspot = DWORD(icon->image.height() / 2);
  return TRUE;
}
