// Drawers of the library: textures (an image file drawn stretched, tiled or in nine parts), text
// drawers, and the small state machine of the check button.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QString>

#include "port/hresult.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

// The base of every drawable: a flag kept in the drawable, a reload request and a draw.
class ZV_TEST_API CGFDraw {
 public:
  virtual ~CGFDraw() = default;
  virtual HRESULT put_shown(BOOL shown) {
    m_shown = shown ? 1 : 0;
    return S_OK;
  }
  virtual HRESULT get_shown(BOOL* shown) const {
    if (shown) *shown = m_shown;
    return S_OK;
  }
  virtual HRESULT Reload() { return E_NOTIMPL; }
  virtual HRESULT Draw(CDC* dc, CRect rect) { return E_NOTIMPL; }

 protected:
  BYTE m_shown = 1;
};

// How a texture fills its target; other values draw nothing.
enum EGFTextureDrawMode : INT {
  TextureDrawStretch = 0,
  TextureDrawNinePart = 1,  // nine cells, each stretched
  TextureDrawNineTile = 2,  // nine cells, each tiled; the centre opaque
  TextureDrawTile = 5,
  TextureDrawStretchToo = 6,
};
// Rectangles in image pixels, or as whole multiples of the image size.
enum EGFTextureCoordMode : INT { TextureCoordAbsolute = 0, TextureCoordRelative = 1 };

class CCachedImage;
struct IBuffer;

// An image file of the skin (or an image made from bytes) drawn into a rectangle: a part of
// it, stretched, tiled or as a nine-grid, optionally colour-keyed or grey. Decoded images
// are shared through the library's image cache.
class ZV_TEST_API CTexture : public CGFDraw {
 public:
  CTexture();
  ~CTexture() override;
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;

  HRESULT put_file(const QString& path);
  HRESULT get_file(QString* path) const;
  // The transparency switch as the owners set it: the tile copy leaves the mask colour out,
  // and unless the draw mode is TextureDrawNineTile the image loads with the mask as its
  // transparent colour.
  HRESULT put_trans(BOOL transparent);
  BOOL get_trans() const { return m_trans; }
  HRESULT put_drawMode(EGFTextureDrawMode mode);
  EGFTextureDrawMode get_drawMode() const { return m_drawMode; }
  HRESULT put_coordMode(EGFTextureCoordMode mode);
  EGFTextureCoordMode get_coordMode() const { return m_coordMode; }
  HRESULT put_texCoord(const RECT& rect);
  // The stored part, else the whole image (pixels) or (0, 0, 1, 1) (relative); E_FAIL in
  // pixel mode without an image and for unknown modes.
  HRESULT get_texCoord(RECT* rect);
  HRESULT put_internalMargins(int left, int top, int right, int bottom);
  // The stored margins, else the middle half of the image (pixels) or none (relative).
  HRESULT get_internalMargins(RECT* rect);
  // Load options; changing mask, transparent or gray takes effect after SetDirty().
  void put_mask(COLORREF mask) { m_mask = mask; }
  COLORREF get_mask() const { return m_mask; }
  void SetTransparent(BOOL transparent) { m_transparent = transparent ? 1 : 0; }
  BOOL GetTransparent() const { return m_transparent; }
  void put_gray(BOOL gray) { m_gray = gray ? 1 : 0; }
  BOOL get_gray() const { return m_gray; }
  void put_smooth(BOOL smooth) { m_smooth = smooth ? 1 : 0; }
  BOOL get_smooth() const { return m_smooth; }
  void SetDirty() { m_dirty = true; }
  // An encoded image used instead of the file everywhere (null removes it); not cached.
  HRESULT SetTextureBuf(IBuffer* buffer);

  // The image's size; E_FAIL without an image (the size untouched).
  HRESULT GetNaturalSize(SIZE* size, int widthHint = -1, int heightHint = -1);
  // The opaque pixels (within `clip` when given), placed relative to the clip's top-left;
  // S_OK and nothing written without an image.
  HRESULT GetRegion(QRegion* region, const RECT* clip = nullptr);
  // The cache key of the file image and its options.
  QString CacheKey() const;

  HRESULT put_shown(BOOL shown) override;
  HRESULT Reload() override;
  HRESULT Draw(CDC* dc, CRect rect) override;

 private:
  void Reacquire();
  const QImage* CurrentImage() const;
  CRect MapRect(const RECT& rect, const CRect& bounds) const;
  void DrawPart(CDC* dc, const CRect& target, const CRect& source) const;
  void TileFill(CDC* dc, const CRect& source, const CRect& target, bool opaque) const;
  void DrawTiled(CDC* dc, const CRect& target, const CRect& source) const;
  void DrawNineGrid(CDC* dc, const CRect& target, const CRect& source);

  std::optional<CRect> m_texCoord;
  std::optional<CRect> m_internalMargins;
  EGFTextureDrawMode m_drawMode = TextureDrawStretch;
  EGFTextureCoordMode m_coordMode = TextureCoordRelative;
  BYTE m_smooth = 0;
  bool m_dirty = true;
  BOOL m_trans = FALSE;
  std::optional<QImage> m_bufferImage;
  // The image descriptor: what selects the cached image.
  BYTE m_shownCopy = 0;
  COLORREF m_mask = 0xFF00FF;
  BYTE m_transparent = 0;
  BYTE m_gray = 0;
  QString m_file;
  std::shared_ptr<CCachedImage> m_image;
};

class ZV_TEST_API CGFTextDraw : public CGFDraw {
 public:
  CGFTextDraw();
  HRESULT put_text(const QString& text);
  void put_font(CFont* font) { m_font = font; }
  void SetColor(COLORREF colour) { m_colour = colour; }
  COLORREF GetColor() const { return m_colour; }
  const QString& Text() const { return m_text; }
  HRESULT Draw(CDC* dc, CRect rect) override;
  // The text's size for a negative width or height (within `width`, or the screen width when
  // it is 0 or less); else the given size.
  HRESULT Measure(SIZE* size, int width, int height) const;

 private:
  QString m_text;
  UINT m_format = DT_NOPREFIX | DT_SINGLELINE;
  COLORREF m_colour = 0;
  CFont* m_font;
};

class ZV_TEST_API CFiniteStateMachine {
 public:
  void AddState(BYTE state) { m_states.insert(state); }
  // A key already present keeps its first target.
  void AddTransition(BYTE from, BYTE to, BYTE event) { m_transitions.emplace(std::make_pair(from, event), to); }
  bool HasState(BYTE state) const { return m_states.count(state) != 0; }
  HRESULT SetState(BYTE state);
  BYTE GetState() const { return m_current; }
  // found 1 and the target for (current, event), else found 0 and next 0.
  HRESULT Fire(BYTE event, int* found, BYTE* next) const;

 private:
  std::set<BYTE> m_states;
  std::map<std::pair<BYTE, BYTE>, BYTE> m_transitions;
  BYTE m_current = 0;
};
