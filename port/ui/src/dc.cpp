/*
 * Draws in the manner of a GDI device context through a QPainter on a widget or an image. The
 * selected font, pen, brush, colours, origin and clip are kept in the object and applied when
 * needed, so they survive a change of device. Origin and clip reach the painter only through
 * ApplyClip, which has to follow each change to them. Blits and picture drawing meet in DrawPart,
 * which converts between drawing units and image pixels. Without a painter, drawing does nothing
 * or reports failure, while measuring text still works.
 */
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>

#include "drawn_text_recording.h"
#include "port/ui/gdi.h"

// One SaveDC level. The tools are plain pointers and must still exist at RestoreDC; the selected
// bitmap and the current line position are not part of it.
struct CDC::Saved {
  CFont* font;
  CPen* pen;
  CBrush* brush;
  COLORREF textColour;
  COLORREF bkColour;
  int bkMode;
  CPoint origin;
  // In device coordinates, without the origin. No value means unclipped, while an empty region
  // hides everything.
  std::optional<QRegion> clip;
};

namespace {

// RECT edges on the right and bottom are exclusive, so the differences are the size: {10, 5, 30,
// 15} becomes 20 by 10 at (10, 5).
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The size of an image in drawing coordinates.
QSize LogicalSizeOf(const QImage& image) {
  // A picture 300 pixels wide with ratio 1.5 counts as 200 units.
  const qreal ratio = image.devicePixelRatio();
  return ratio == 1 ? image.size() : QSize(qRound(image.width() / ratio), qRound(image.height() / ratio));
}

// A rectangle in drawing coordinates of an image, in its pixels.
QRect PixelsOf(const QImage& image, const QRect& r) {
  const qreal ratio = image.devicePixelRatio();
  if (ratio == 1) return r;
  // Rounds outward to whole pixels so that nothing is cut off: at ratio 1.5, unit 1 with width 1
  // covers 1.5 to 3 and becomes pixels 1 and 2.
  return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
}

QFont DefaultFont() {
  QFont font;
  font.setPixelSize(12);
  return font;
}

// Qt alignment and flags for DrawText's DT_* format.
int QtTextFlags(UINT format) {
  int flags = 0;
  if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  if (format & DT_SINGLELINE) {
    flags |= Qt::TextSingleLine;
    // As in GDI, vertical centring and bottom alignment count only together with DT_SINGLELINE;
    // other text starts at the top.
    if (format & DT_VCENTER)
      flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
      flags |= Qt::AlignBottom;
    else
      flags |= Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
  }
  if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  // Unless DT_NOPREFIX is given, an ampersand marks the next letter for underlining.
  if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  if (format & DT_NOCLIP) flags |= Qt::TextDontClip;
  return flags;
}

// Keeps a text drawn at `place()` (drawing coordinates) for readers of the window's paint; the
// place is measured only while texts are kept.
template <typename Place>
void KeepDrawnText(const QString& text, Place place, const CPoint& origin) {
  // Adding the origin turns drawing coordinates into device coordinates, so texts drawn under
  // different origins can be compared.
  if (auto* sink = port::ui::DrawnTextSink()) sink->push_back({text, place().translated(origin.x, origin.y)});
}

}  // namespace

CDC::CDC() = default;

CDC::CDC(QPaintDevice* device) { begin(device); }

CDC::~CDC() { end(); }

void CDC::begin(QPaintDevice* device) {
  // The former painter is finished first; a null device therefore leaves the context without one.
  end();
  if (!device) return;
  m_device = device;
  m_painter = std::make_unique<QPainter>(device);
  // Skin pictures are made for one device pixel per unit; on denser targets they are scaled.
  if (device->devicePixelRatioF() != 1) m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // A new painter starts with no transform or clip, so the kept ones are applied again.
  ApplyClip();
}

void CDC::end() {
  // The painter has to end while its device still exists, so the device must outlive this call.
  if (m_painter) m_painter->end();
  m_painter.reset();
  m_device = nullptr;
}

// Rebuilds the painter's transform and clip from m_origin and m_clip. The clip is kept in device
// coordinates but Qt reads it through the transform, so the origin is taken off again: with origin
// (10, 20), a clip at (10, 20) is passed as (0, 0). Moving the origin thus leaves the clipped area
// in place.
void CDC::ApplyClip() {
  if (!m_painter) return;
  m_painter->resetTransform();
  m_painter->setClipping(false);
  m_painter->translate(m_origin.x, m_origin.y);
  if (m_clip) m_painter->setClipRegion(m_clip->translated(-m_origin.x, -m_origin.y));
}

BOOL CDC::CreateCompatibleDC(CDC*) {
  end();
  // Marks the context as one that accepts a bitmap; nothing can be drawn until one is selected.
  m_memory = true;
  return TRUE;
}

void CDC::DeleteDC() {
  end();
  // Only the pointer is dropped; the bitmap stays with its owner.
  m_bitmap = nullptr;
  m_memory = false;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  CBitmap* previous = m_bitmap;
  // A context on a real device keeps its target and ignores the bitmap.
  if (!m_memory) return previous;
  // Painting on the old image must end before the target changes.
  end();
  m_bitmap = bitmap;
  if (bitmap && !bitmap->IsNull()) {
    // The bitmap's own image is replaced by the converted one, and this must come before begin(),
    // which keeps a pointer to that image.
    if (bitmap->GetImage().format() != QImage::Format_ARGB32_Premultiplied)
      bitmap->GetImage() = bitmap->GetImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    begin(&bitmap->GetImage());
  }
  return previous;
}

CFont* CDC::SelectObject(CFont* font) {
  CFont* previous = m_font;
  m_font = font;
  return previous;
}

CPen* CDC::SelectObject(CPen* pen) {
  CPen* previous = m_pen;
  m_pen = pen;
  return previous;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  CBrush* previous = m_brush;
  m_brush = brush;
  return previous;
}

COLORREF CDC::SetTextColor(COLORREF colour) { return std::exchange(m_textColour, colour); }
COLORREF CDC::SetBkColor(COLORREF colour) { return std::exchange(m_bkColour, colour); }
int CDC::SetBkMode(int mode) { return std::exchange(m_bkMode, mode); }

CPoint CDC::SetViewportOrg(int x, int y) {
  const CPoint previous = m_origin;
  m_origin = CPoint(x, y);
  ApplyClip();
  return previous;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) { return SetViewportOrg(m_origin.x + dx, m_origin.y + dy); }

int CDC::SaveDC() {
  m_saved.push_back(Saved{m_font, m_pen, m_brush, m_textColour, m_bkColour, m_bkMode, m_origin, m_clip});
  // The answer is the new depth, so the first save gives 1, the number RestoreDC takes.
  return int(m_saved.size());
}

BOOL CDC::RestoreDC(int saved) {
  const int count = int(m_saved.size());
  // Negative numbers count back from the latest save. With three saved, -1 gives index 2, and 1 or
  // -3 give index 0; 0 becomes index -1 and fails.
  const int index = saved < 0 ? count + saved : saved - 1;
  if (index < 0 || index >= count) return FALSE;
  // Copied, because the resize below drops this level together with those saved after it.
  const Saved s = m_saved[std::size_t(index)];
  m_saved.resize(std::size_t(index));
  m_font = s.font;
  m_pen = s.pen;
  m_brush = s.brush;
  m_textColour = s.textColour;
  m_bkColour = s.bkColour;
  m_bkMode = s.bkMode;
  m_origin = s.origin;
  m_clip = s.clip;
  ApplyClip();
  return TRUE;
}

int CDC::IntersectClipRect(const RECT& rect) {
  // The rectangle comes in drawing coordinates and is moved by the origin to match the stored
  // clip.
  const QRegion r(ToQRect(rect).translated(m_origin.x, m_origin.y));
  m_clip = m_clip ? (*m_clip & r) : r;
  ApplyClip();
  return m_clip->isEmpty() ? NULLREGION : SIMPLEREGION;
}

QSize CDC::LogicalSize() const {
  if (!m_device) return {};
  const qreal ratio = m_device->devicePixelRatioF();
  return QSize(qRound(m_device->width() / ratio), qRound(m_device->height() / ratio));
}

qreal CDC::DevicePixelRatio() const { return m_device ? m_device->devicePixelRatioF() : 1; }

int CDC::ExcludeClipRect(const RECT& rect) {
  // With no clip set there is nothing to subtract from, so the whole device area is the start.
  QRegion base = m_clip ? *m_clip : QRegion(QRect(QPoint(), LogicalSize()));
  m_clip = base - QRegion(ToQRect(rect).translated(m_origin.x, m_origin.y));
  ApplyClip();
  return m_clip->isEmpty() ? NULLREGION : COMPLEXREGION;
}

int CDC::SelectClipRgn(const CRgn* region) {
  // The region is taken as device coordinates, without adding the origin, unlike the rectangle
  // calls. Null removes the clip.
  if (region)
    m_clip = region->GetRegion();
  else
    m_clip.reset();
  ApplyClip();
  return SIMPLEREGION;
}

int CDC::GetClipBox(RECT* box) const {
  if (!box) return RGN_ERROR;
  QRect r(QPoint(), LogicalSize());
  if (m_clip) r = m_clip->boundingRect();
  // The answer is in drawing coordinates: with origin (10, 0), a clip from 10 to 50 is reported as
  // 0 to 40. QRect's right and bottom are the last pixels inside, hence the added 1 below.
  r.translate(-m_origin.x, -m_origin.y);
  *box = r.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  return SIMPLEREGION;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF colour) {
  if (m_painter) m_painter->fillRect(ToQRect(rect), ToQColor(colour));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  FillSolidRect(RECT{x, y, x + cx, y + cy}, colour);
}

void CDC::FillRect(const RECT& rect, const CBrush* brush) {
  if (brush && !brush->IsNull()) FillSolidRect(rect, brush->colour);
}

void CDC::FrameRect(const RECT& rect, const CBrush* brush) {
  if (!brush || brush->IsNull()) return;
  const CRect r(rect);
  if (r.IsRectEmpty()) return;
  // The four strips lie inside the rectangle: for {0, 0, 10, 5} the bottom one is row 4 and the
  // right one column 9.
  FillSolidRect(r.left, r.top, r.Width(), 1, brush->colour);
  FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, brush->colour);
  FillSolidRect(r.left, r.top, 1, r.Height(), brush->colour);
  FillSolidRect(r.right - 1, r.top, 1, r.Height(), brush->colour);
}

void CDC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
  const CRect r(rect);
  // The top and left strips stop one pixel short, so the top right and bottom left corners belong
  // to the second colour.
  FillSolidRect(r.left, r.top, r.Width() - 1, 1, topLeft);
  FillSolidRect(r.left, r.top, 1, r.Height() - 1, topLeft);
  FillSolidRect(r.right - 1, r.top, 1, r.Height(), bottomRight);
  FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
}

void CDC::FillGradient(const RECT& rect, COLORREF from, COLORREF to, bool vertical) {
  if (!m_painter) return;
  const QRect r = ToQRect(rect);
  // QRect's right() and bottom() name the last pixel, so 1 is added to end the gradient at the
  // outer edge.
  QLinearGradient gradient(r.topLeft(), vertical ? QPointF(r.left(), r.bottom() + 1) : QPointF(r.right() + 1, r.top()));
  gradient.setColorAt(0, ToQColor(from));
  gradient.setColorAt(1, ToQColor(to));
  m_painter->fillRect(r, gradient);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  if (!m_painter) return FALSE;
  const CRect r(left, top, right, bottom);
  // Without a brush the inside stays as it was; without a pen the outline is black.
  if (m_brush && !m_brush->IsNull()) FillSolidRect(r, m_brush->colour);
  if (!m_pen || m_pen->style != PS_NULL) {
    const CBrush outline(m_pen ? m_pen->colour : RGB(0, 0, 0));
    FrameRect(r, &outline);
  }
  return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
  if (!m_painter || !points || count < 2) return FALSE;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  m_painter->save();
  m_painter->setPen(m_pen && m_pen->style == PS_NULL
                        ? QPen(Qt::NoPen)
                        : QPen(ToQColor(m_pen ? m_pen->colour : 0), m_pen ? m_pen->width : 1));
  m_painter->setBrush(m_brush && !m_brush->IsNull() ? QBrush(ToQColor(m_brush->colour)) : QBrush(Qt::NoBrush));
  m_painter->drawPolygon(polygon);
  m_painter->restore();
  return TRUE;
}

CPoint CDC::MoveTo(int x, int y) { return std::exchange(m_position, CPoint(x, y)); }

BOOL CDC::LineTo(int x, int y) {
  const CPoint from = m_position;
  // The position moves even when nothing is drawn, so a chain of calls continues from the right
  // point.
  m_position = CPoint(x, y);
  // A PS_NULL pen counts as success; only a missing painter gives FALSE.
  if (!m_painter || (m_pen && m_pen->style == PS_NULL)) return m_painter != nullptr;
  QPen pen(ToQColor(m_pen ? m_pen->colour : 0), m_pen ? m_pen->width : 1);
  if (m_pen && m_pen->style == PS_DASH) pen.setStyle(Qt::DashLine);
  if (m_pen && m_pen->style == PS_DOT) pen.setStyle(Qt::DotLine);
  m_painter->save();
  // Straight lines are shortened by one in their own direction: from x = 0 to 10 covers 0 to 9,
  // from 10 to 0 covers 10 to 1. Equal start and end draw nothing.
  m_painter->setPen(pen);
  // The end point is not drawn, as in GDI.
  if (from.y == y && from.x != x)
    m_painter->drawLine(from.x, y, x > from.x ? x - 1 : x + 1, y);
  else if (from.x == x && from.y != y)
    m_painter->drawLine(x, from.y, x, y > from.y ? y - 1 : y + 1);
  else if (!(from == CPoint(x, y)))
    m_painter->drawLine(from.x, from.y, x, y);
  m_painter->restore();
  return TRUE;
}

COLORREF CDC::GetPixel(int x, int y) const {
  // Only images can be read back. The check also makes the cast below valid.
  if (!m_device || m_device->devType() != QInternal::Image) return CLR_INVALID;
  const auto* image = static_cast<const QImage*>(m_device);
  // On a denser image one unit covers several pixels; the top left one is read.
  const QPoint p = PixelsOf(*image, QRect(x + m_origin.x, y + m_origin.y, 1, 1)).topLeft();
  if (!image->rect().contains(p)) return CLR_INVALID;
  return FromQColor(QColor::fromRgba(image->pixel(p)));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
  if (!m_painter) return CLR_INVALID;
  // A filled unit square covers all pixels of the unit on dense targets and does not depend on a
  // pen.
  m_painter->fillRect(QRect(x, y, 1, 1), ToQColor(colour));
  return colour;
}

BOOL CDC::FillRgn(const CRgn* region, const CBrush* brush) {
  if (!m_painter || !region || !brush || brush->IsNull()) return FALSE;
  for (const QRect& r : region->GetRegion()) m_painter->fillRect(r, ToQColor(brush->colour));
  return TRUE;
}

QImage CDC::SourceImage(CDC* source) const {
  if (!source) return {};
  // A selected bitmap comes first, then an image the source draws on. Other sources give a null
  // image, which the callers report as FALSE.
  if (source->m_bitmap) return source->m_bitmap->GetImage();
  if (source->m_device && source->m_device->devType() == QInternal::Image)
    return *static_cast<QImage*>(source->m_device);
  return {};
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
  return StretchBlt(x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop) {
  const QImage image = SourceImage(source);
  if (!m_painter || image.isNull()) return FALSE;
  // The source's viewport origin counts for the part to read, as the target's does for where it
  // lands.
  const QPoint so = source ? QPoint(source->m_origin.x, source->m_origin.y) : QPoint();
  m_painter->save();
  // These two modes combine the colour bits of source and target; other codes draw normally with
  // the picture's alpha. The restore below ends the mode.
  if (rop == SRCAND) m_painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  if (rop == SRCPAINT) m_painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  DrawPart(QRect(x, y, width, height), image, QRect(QPoint(sx, sy) + so, QSize(sw, sh)));
  m_painter->restore();
  return TRUE;
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                         COLORREF key) {
  const QImage image = SourceImage(source);
  if (!m_painter || image.isNull()) return FALSE;
  // Works on a copy so that the source keeps its pixels. The key is applied before any scaling,
  // since blending would change key-coloured pixels at the edges so that they no longer match.
  QImage part = image.copy(PixelsOf(image, QRect(sx + source->m_origin.x, sy + source->m_origin.y, sw, sh)));
  port::ui::ApplyKeyColour(part, key);
  DrawPart(QRect(x, y, width, height), part, QRect(QPoint(), LogicalSizeOf(part)));
  return TRUE;
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                     BYTE constantAlpha) {
  const QImage image = SourceImage(source);
  if (!m_painter || image.isNull()) return FALSE;
  // The constant alpha multiplies the picture's own per-pixel alpha.
  DrawImage(RECT{x, y, x + width, y + height}, image,
            RECT{sx + source->m_origin.x, sy + source->m_origin.y, sx + source->m_origin.x + sw,
                 sy + source->m_origin.y + sh},
            constantAlpha);
  return TRUE;
}

void CDC::DrawBitmap(const RECT& dest, const CBitmap& bitmap, const RECT& src, BYTE alpha) {
  DrawImage(dest, bitmap.GetImage(), src, alpha);
}

void CDC::DrawImage(const RECT& dest, const QImage& image, const RECT& src, BYTE alpha) {
  if (!m_painter || image.isNull()) return;
  const CRect s(src);
  // An empty source rectangle stands for the whole picture.
  const QRect source = s.IsRectEmpty() ? QRect(QPoint(), LogicalSizeOf(image)) : ToQRect(src);
  m_painter->save();
  if (alpha != 255) m_painter->setOpacity(alpha / 255.0);
  DrawPart(ToQRect(dest), image, source);
  m_painter->restore();
}

void CDC::DrawPart(const QRect& target, const QImage& image, const QRect& source) {
  const QRect pixels = PixelsOf(image, source);
  // Sizes are compared in drawing units, ratios separately: a picture of ratio 1 on a target of
  // ratio 2 is scaled even when the sizes agree.
  const bool scaled = image.devicePixelRatio() != m_device->devicePixelRatioF() || target.size() != source.size();
  if (!scaled || m_device->devicePixelRatioF() == 1 || pixels == image.rect()) {
    m_painter->drawImage(QRectF(target), image, QRectF(pixels));
    return;
  }
  // Smooth scaling samples around the part's edges: draw a copy of the part alone.
  const QImage part = image.copy(pixels);
  m_painter->drawImage(QRectF(target), part, QRectF(part.rect()));
}

void CDC::DrawBitmapKeyed(const RECT& dest, const CBitmap& bitmap, const RECT& src, COLORREF key) {
  if (!m_painter || bitmap.IsNull()) return;
  const CRect s(src);
  // The copy holds just the wanted part, so DrawPart below takes it from its own origin.
  QImage part = s.IsRectEmpty() ? bitmap.GetImage() : bitmap.GetImage().copy(PixelsOf(bitmap.GetImage(), ToQRect(src)));
  port::ui::ApplyKeyColour(part, key);
  DrawPart(ToQRect(dest), part, QRect(QPoint(), LogicalSizeOf(part)));
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  const QImage image = IconImage(icon);
  if (!m_painter || image.isNull()) return FALSE;
  m_painter->drawImage(QPoint(x, y), image);
  return TRUE;
}

BOOL CDC::DrawIconEx(int x, int y, HICON icon, int width, int height) {
  const QImage image = IconImage(icon);
  if (!m_painter || image.isNull()) return FALSE;
  // A width or height of zero or less takes the icon's own.
  const int w = width > 0 ? width : image.width();
  const int h = height > 0 ? height : image.height();
  m_painter->drawImage(QRect(x, y, w, h), image);
  return TRUE;
}

QFont CDC::CurrentQFont() const { return m_font && !m_font->IsNull() ? m_font->GetQFont() : DefaultFont(); }

int CDC::DrawText(const QString& text, RECT* rect, UINT format) {
  if (!rect) return 0;
  const QFont font = CurrentQFont();
  const QFontMetrics metrics(font);
  QString shown = text;
  if (format & DT_SINGLELINE) shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const int flags = QtTextFlags(format);
  CRect r(*rect);
  if (format & DT_CALCRECT) {
    // Only wrapped text is held to the given width; otherwise 1 << 20 serves as no limit. Left and
    // top of the caller's rectangle stay, right and bottom take the measured size.
    const int width = (format & DT_WORDBREAK) && r.Width() > 0 ? r.Width() : 1 << 20;
    const QRect box =
        metrics.boundingRect(QRect(0, 0, width, 1 << 20), flags & ~int(Qt::AlignVCenter | Qt::AlignBottom), shown);
    rect->right = rect->left + box.width();
    rect->bottom = rect->top + box.height();
    return box.height();
  }
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    shown = metrics.elidedText(shown, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, r.Width(),
                               flags & Qt::TextShowMnemonic);
  // Measuring has returned before this point, so only texts really drawn are kept, in their
  // shortened form.
  if (!m_painter) return 0;
  KeepDrawnText(
      shown, [&] { return ToQRect(r); }, m_origin);
  m_painter->save();
  m_painter->setFont(font);
  m_painter->setPen(ToQColor(m_textColour));
  QRect bounding;
  if (m_bkMode == OPAQUE) {
    // The background covers just the text's own box, cut to the rectangle, and goes down before
    // the letters.
    bounding = metrics.boundingRect(ToQRect(r), flags, shown);
    m_painter->fillRect(bounding & ToQRect(r), ToQColor(m_bkColour));
  }
  m_painter->drawText(ToQRect(r), flags, shown, &bounding);
  m_painter->restore();
  return bounding.height();
}

int CDC::DrawText(const QString& text, const RECT& rect, UINT format) {
  // The caller's rectangle cannot change, so DT_CALCRECT is masked out: its result would be lost
  // with the copy.
  RECT copy = rect;
  return DrawText(text, &copy, format & ~DT_CALCRECT);
}

BOOL CDC::TextOut(int x, int y, const QString& text) {
  if (!m_painter) return FALSE;
  const QFont font = CurrentQFont();
  const QFontMetrics metrics(font);
  KeepDrawnText(
      text, [&] { return QRect(x, y, metrics.horizontalAdvance(text), metrics.height()); }, m_origin);
  m_painter->save();
  m_painter->setFont(font);
  m_painter->setPen(ToQColor(m_textColour));
  // With the start moved to the origin, the rotation turns about (x, y). Qt's positive angles run
  // clockwise, so an escapement of 900 becomes -90 degrees.
  m_painter->translate(x, y);
  // Escapement turns the text counter-clockwise around its start, in tenths of a degree.
  if (m_font && m_font->Escapement() != 0) m_painter->rotate(-m_font->Escapement() / 10.0);
  if (m_bkMode == OPAQUE)
    m_painter->fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), ToQColor(m_bkColour));
  // Qt places text by its baseline; adding the ascent makes y the top of the line.
  m_painter->drawText(0, metrics.ascent(), text);
  m_painter->restore();
  return TRUE;
}

CSize CDC::GetTextExtent(const QString& text) const {
  // Needs no painter, so a context without a device can measure, as CButton::GetIdealSize does.
  const QFontMetrics metrics(CurrentQFont());
  return CSize(metrics.horizontalAdvance(text), metrics.height());
}

// Null without a device, and valid only until the next begin() or end(). Callers that change its
// state must restore it, since later drawing relies on the transform and clip set here.
QPainter* CDC::GetPainter() { return m_painter.get(); }
