/*
 * Draws a skin image stretched, tiled or as a nine-part grid, from a file through the shared cache
 * or from a memory buffer. Setters that change which image is needed just mark the texture dirty;
 * Reacquire, called by Draw and GetNaturalSize, then fetches it. CurrentImage decides which source
 * counts, the buffer coming first. Draw maps the texture coordinates to a source rectangle in
 * pixels and hands it to the method for the draw mode.
 */
#include "lookkit/texture.h"

#include <QImageReader>
#include <QPainter>

#include "lookkit/image_cache.h"
#include "shared/buffer.h"
#include "texture_image.h"

using namespace Qt::StringLiterals;

CTexture::CTexture() { m_shown = 0; }

CTexture::~CTexture() {
  // Goes through ReleaseCachedImage, which also copes with a shared cache that has already been
  // destroyed.
  if (m_image) lookkit::ReleaseCachedImage(m_image);
}

HRESULT CTexture::put_file(const QString& path) {
  m_file = path;
  m_dirty = true;
  return S_OK;
}

HRESULT CTexture::get_file(QString* path) const {
  if (path) *path = m_file;
  return S_OK;
}

HRESULT CTexture::put_trans(BOOL transparent) {
  m_trans = transparent ? TRUE : FALSE;
  // In nine-tile mode the cached image keeps its mask colour, and TileFill applies it to the
  // finished tiles instead. The mode in force at this call decides, since put_drawMode leaves
  // m_transparent as it is.
  if (m_drawMode != TextureDrawNineTile) {
    m_transparent = m_trans ? 1 : 0;
    m_dirty = true;
  }
  return S_OK;
}

HRESULT CTexture::put_drawMode(EGFTextureDrawMode mode) {
  m_drawMode = mode;
  return S_OK;
}

HRESULT CTexture::put_coordMode(EGFTextureCoordMode mode) {
  m_coordMode = mode;
  return S_OK;
}

HRESULT CTexture::put_texCoord(const RECT& rect) {
  m_texCoord = CRect(rect);
  return S_OK;
}

HRESULT CTexture::put_internalMargins(int left, int top, int right, int bottom) {
  m_internalMargins = CRect(left, top, right, bottom);
  return S_OK;
}

HRESULT CTexture::put_shown(BOOL shown) {
  m_shown = shown ? 1 : 0;
  m_shownCopy = m_shown;
  m_dirty = true;
  return S_OK;
}

HRESULT CTexture::Reload() {
  m_dirty = true;
  return S_OK;
}

// The key holds whatever changes the loaded pixels. The mask is part of it just when transparency
// or grey is on; otherwise it is written as 0, so textures differing in an unused mask share one
// image.
QString CTexture::CacheKey() const {
  const bool keyed = m_transparent || m_gray;
  return u"Ig:%1:%2:%3:%4:"_s.arg(m_file, QString::number(m_transparent ? 1 : 0), QString::number(m_gray ? 1 : 0),
                                  keyed ? QString::number(m_mask, 16) : u"0"_s);
}

void CTexture::Reacquire() {
  if (!m_dirty) return;
  m_dirty = false;
  bool created = false;
  std::shared_ptr<CCachedImage> image = lookkit::SharedImageCache().Acquire(CacheKey(), &created);
  if (image != m_image) {
    // Releasing the old image may evict idle ones, but Acquire has already taken the new one out
    // of the idle list, so it survives until AddRef.
    if (m_image) lookkit::ReleaseCachedImage(m_image);
    m_image = image;
    m_image->AddRef();
  }
  // The first user of a key fills in the pixels, and later ones find them loaded. A file that does
  // not load leaves a null image under its key.
  if (created && !m_file.isEmpty())
    m_image->GetImage() = lookkit::LoadTextureImage(m_file, m_transparent != 0, m_gray != 0, m_mask);
}

const QImage* CTexture::CurrentImage() const {
  if (m_bufferImage) return &*m_bufferImage;
  return m_image ? &m_image->GetImage() : nullptr;
}

// A null buffer brings the file's image back. With a buffer, the decoded image replaces the file's
// one in CurrentImage, even when decoding gives a null image. QByteArray copies the bytes, so the
// buffer is not needed afterwards.
HRESULT CTexture::SetTextureBuf(IBuffer* buffer) {
  m_bufferImage.reset();
  if (!buffer) return S_OK;
  BYTE* data = nullptr;
  DWORD size = 0;
  QImage image;
  if (SUCCEEDED(buffer->GetData(&data)) && SUCCEEDED(buffer->GetSize(&size)) && data && size)
    image = QImage::fromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!image.isNull()) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  m_bufferImage = std::move(image);
  return S_OK;
}

namespace {

// A rectangle property of a texture: the one put, else its default for the coordinate mode
// (`fromImage` of the image's size when absolute, `relative` when relative); E_FAIL in the
// absolute mode without an image.
template <typename CurrentImage>
HRESULT RectOrDefault(RECT* rect, const std::optional<CRect>& put, EGFTextureCoordMode mode, CurrentImage currentImage,
                      RECT (*fromImage)(int width, int height), const RECT& relative) {
  if (!rect) return E_POINTER;
  if (put) {
    *rect = *put;
    return S_OK;
  }
  const QImage* image = currentImage();
  if (mode == TextureCoordAbsolute && image) {
    *rect = fromImage(image->width(), image->height());
    return S_OK;
  }
  if (mode == TextureCoordRelative) {
    *rect = relative;
    return S_OK;
  }
  return E_FAIL;
}

}  // namespace

HRESULT CTexture::get_texCoord(RECT* rect) {
  return RectOrDefault(
      rect, m_texCoord, m_coordMode, [this] { return CurrentImage(); },
      [](int width, int height) {
        return RECT{0, 0, width, height};
      },
      RECT{0, 0, 1, 1});
}

// The default margins leave the middle half of the image in each direction.
HRESULT CTexture::get_internalMargins(RECT* rect) {
  return RectOrDefault(
      rect, m_internalMargins, m_coordMode, [this] { return CurrentImage(); },
      [](int width, int height) {
        // The margins are an inner rectangle in image coordinates, not border widths: an image of
        // 100 x 40 gives 25, 10, 75, 30.
        return RECT{LONG(width * 0.25), LONG(height * 0.25), LONG(width * 0.75), LONG(height * 0.75)};
      },
      RECT{});
}

// Absolute coordinates are cut to the bounds: 10 to 50 within 0 to 32 becomes 10 to 32. Relative
// ones are whole multiples of the bounds' size, so 0, 0, 1, 1 is the full area. An unknown mode
// gives an empty rectangle.
CRect CTexture::MapRect(const RECT& rect, const CRect& bounds) const {
  switch (m_coordMode) {
    case TextureCoordAbsolute:
      return {std::max(rect.left, bounds.left), std::max(rect.top, bounds.top), std::min(rect.right, bounds.right),
              std::min(rect.bottom, bounds.bottom)};
    case TextureCoordRelative:
      return {rect.left * bounds.Width() + bounds.left, rect.top * bounds.Height() + bounds.top,
              rect.right * bounds.Width() + bounds.left, rect.bottom * bounds.Height() + bounds.top};
    default:
      return {};
  }
}

HRESULT CTexture::GetNaturalSize(SIZE* size, int, int) {
  Reacquire();
  const QImage* image = CurrentImage();
  if (!size || !image || image->isNull()) return E_FAIL;
  *size = SIZE{image->width(), image->height()};
  return S_OK;
}

HRESULT CTexture::GetRegion(QRegion* region, const RECT* clip) {
  if (!region) return E_FAIL;
  const QImage* image = CurrentImage();
  // Having no image is not an error; the caller's region is then left as it was.
  if (!image) return S_OK;
  const CRect area = clip ? CRect(*clip) : CRect(0, 0, image->width(), image->height());
  *region = lookkit::OpaqueRegion(*image, area);
  return S_OK;
}

void CTexture::DrawPart(CDC* dc, const CRect& target, const CRect& source) const {
  const QImage* image = CurrentImage();
  QPainter* painter = dc->GetPainter();
  if (!image || image->isNull() || !painter || target.IsRectEmpty() || source.IsRectEmpty()) return;
  // Save and restore keep the smoothing hint from affecting what the caller paints next with the
  // same painter.
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smooth != 0);
  painter->drawImage(QRect(target.left, target.top, target.Width(), target.Height()), *image,
                     QRect(source.left, source.top, source.Width(), source.Height()));
  painter->restore();
}

void CTexture::TileFill(CDC* dc, const CRect& source, const CRect& target, bool opaque) const {
  const QImage* image = CurrentImage();
  if (source.Width() < 0 || source.Height() < 0 || target.Width() < 0 || target.Height() < 0) return;
  if (!image || image->isNull() || source.Width() < 1 || source.Height() < 1 || target.IsRectEmpty()) return;
  QImage tiles = lookkit::TileImage(*image, source, target.Size());
  // Applies the mask after tiling, on the private copy, so the shared cached image stays
  // unchanged. `opaque` skips this and keeps the mask colour visible.
  if (!opaque && m_trans) port::ui::ApplyKeyColour(tiles, m_mask);
  dc->DrawImage(target, tiles);
}

void CTexture::DrawTiled(CDC* dc, const CRect& target, const CRect& source) const {
  if (!m_smooth) {
    TileFill(dc, source, target, false);
    return;
  }
  const QImage* image = CurrentImage();
  // Besides having nothing to draw, a source of zero width or height would keep the loops below
  // from advancing.
  if (!image || image->isNull() || source.Width() <= 0 || source.Height() <= 0) return;
  // Smoothed tiling draws the whole image at each step, unclipped.
  for (LONG x = target.left; x < target.right; x += source.Width())
    for (LONG y = target.top; y < target.bottom; y += source.Height())
      DrawPart(dc, CRect(x, y, x + image->width(), y + image->height()), CRect(0, 0, image->width(), image->height()));
}

// Splits source and target into three by three cells. Corners keep their size, edges grow along
// one axis and the centre along both. With a source of 100 x 40, inner rectangle 25, 10, 75, 30
// and a target of 200 x 60 at the origin, the inner target is 25, 10, 175, 50, so the 50 x 20
// centre fills 150 x 40.
void CTexture::DrawNineGrid(CDC* dc, const CRect& target, const CRect& source) {
  // At equal size the cells would land where they came from, so one copy is enough.
  if (source.Size() == target.Size()) {
    DrawPart(dc, target, source);
    return;
  }
  RECT margins{};
  if (FAILED(get_internalMargins(&margins))) margins = RECT{};
  const CRect inner = MapRect(margins, source);
  const CRect innerTarget(target.left + (inner.left - source.left), target.top + (inner.top - source.top),
                          target.right + (inner.right - source.right), target.bottom + (inner.bottom - source.bottom));
  const LONG sx[4] = {source.left, inner.left, inner.right, source.right};
  const LONG sy[4] = {source.top, inner.top, inner.bottom, source.bottom};
  const LONG tx[4] = {target.left, innerTarget.left, innerTarget.right, target.right};
  const LONG ty[4] = {target.top, innerTarget.top, innerTarget.bottom, target.bottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const CRect from(sx[col], sy[row], sx[col + 1], sy[row + 1]);
      const CRect to(tx[col], ty[row], tx[col + 1], ty[row + 1]);
      if (m_drawMode == TextureDrawNinePart)
        DrawPart(dc, to, from);
      else
        TileFill(dc, from, to, row == 1 && col == 1);
    }
}

HRESULT CTexture::Draw(CDC* dc, CRect rect) {
  Reacquire();
  const QImage* image = CurrentImage();
  if (!image) return E_FAIL;
  // A file that could not be loaded is a null image, not a missing one: drawing then succeeds and
  // paints nothing.
  if (!dc || image->isNull()) return S_OK;
  RECT coord{};
  const CRect bounds(0, 0, image->width(), image->height());
  const CRect source = SUCCEEDED(get_texCoord(&coord)) ? MapRect(coord, bounds) : CRect();
  switch (m_drawMode) {
    case TextureDrawStretch:
    case TextureDrawStretchToo:
      DrawPart(dc, rect, source);
      break;
    case TextureDrawTile:
      DrawTiled(dc, rect, source);
      break;
    case TextureDrawNinePart:
    case TextureDrawNineTile:
      DrawNineGrid(dc, rect, source);
      break;
    default:
      break;
  }
  return S_OK;
}
