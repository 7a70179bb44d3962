// Drawing as the windows of the system describe it, over QPainter: a device context (CDC)
// on an image, a widget or a bitmap selected into a memory context, bitmaps whose key colour
// became alpha when they loaded, fonts by face name and pixel height, regions, pens, brushes
// and icons. Colours are COLORREF (0x00BBGGRR) at this edge.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>

#include "port/types.h"
#include "port/ui/winuser.h"
#include "port/visibility.h"

class QPainter;
class QPaintDevice;
class QColor;
class QWidget;

// The transparent key of skin images.
inline constexpr COLORREF kKeyColour = RGB(255, 0, 255);
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

ZV_API QColor ToQColor(COLORREF colour, int alpha = 255);
ZV_API COLORREF FromQColor(const QColor& colour);

namespace port::ui {

// Loads an image file (BMP, PNG, GIF, JPEG, ICO); '\' in the path counts as '/'. Pixels of
// `key` become fully transparent; the result is ARGB32_Premultiplied. Loaded images are
// cached by path, key, size and modification time, so the key is applied once per file.
// A missing or unreadable file gives a null image.
ZV_API QImage LoadImage(const QString& path, std::optional<COLORREF> key = kKeyColour);
// Makes every pixel of `key` (alpha ignored) transparent; converts to ARGB32_Premultiplied.
// Antialiased edges drawn over the key (pixels next to it that are a blend of the key and
// the picture's colour) get the matching alpha, so no tint of the key remains.
ZV_API void ApplyKeyColour(QImage& image, COLORREF key);
void ClearImageCache();
// A transparent ARGB32_Premultiplied picture of the widget's size at its device pixel ratio:
// drawing on it uses the widget's coordinates and stays sharp on scaled screens.
ZV_API QImage PaintBuffer(const QWidget* widget);

}  // namespace port::ui

// A bitmap: an ARGB32_Premultiplied image (implicitly shared).
class ZV_API CBitmap {
 public:
  CBitmap() = default;
  explicit CBitmap(QImage image) : m_image(std::move(image)) {}

  // Replaces the image with the file's, the key colour made transparent; FALSE (and the
  // bitmap unchanged) when the file does not load.
  BOOL LoadFromFile(const QString& path, std::optional<COLORREF> key = kKeyColour);
  // A new opaque bitmap of the size, filled with `fill`.
  BOOL CreateBitmap(int width, int height, COLORREF fill = RGB(0, 0, 0));
  // A bitmap of the size in `dc`'s coordinates, filled with `fill`, with the pixel density
  // of `dc`'s target: a drawing buffer that is copied back to `dc` keeps its sharpness.
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height, COLORREF fill = RGB(0, 0, 0));
  void Attach(QImage image) { m_image = std::move(image); }
  void DeleteObject() { m_image = QImage(); }

  bool IsNull() const { return m_image.isNull(); }
  // The size in drawing coordinates (pixels for loaded pictures).
  int Width() const;
  int Height() const;
  CSize GetSize() const { return {Width(), Height()}; }
  QImage& GetImage() { return m_image; }
  const QImage& GetImage() const { return m_image; }

 private:
  QImage m_image;
};

class ZV_API CFont {
 public:
  // Windows meaning of height: negative is the character height, positive the cell height;
  // both become a pixel size here. Weight 400 normal, 700 bold. The face is asked by name.
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, const QString& face);
  BOOL CreateFontIndirect(const LOGFONTW* description);
  // Size in tenths of a point, as the framework's point fonts.
  BOOL CreatePointFont(int tenthsOfPoint, const QString& face);
  int GetLogFont(LOGFONTW* description) const;
  void DeleteObject() { m_valid = false; }
  bool IsNull() const { return !m_valid; }
  const QFont& GetQFont() const { return m_font; }
  // Text direction in tenths of a degree, counter-clockwise (900 writes upward).
  int Escapement() const { return m_log.lfEscapement; }

 private:
  QFont m_font;
  LOGFONTW m_log;
  bool m_valid = false;
};

inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_ERROR = 0;

// A region of whole pixels.
class ZV_API CRgn {
 public:
  CRgn() = default;
  explicit CRgn(QRegion region) : m_region(std::move(region)), m_valid(true) {}
  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  ZV_LOCAL BOOL CreateRectRgnIndirect(const RECT* rect);
  // The pixels inside the polygon; ALTERNATE is even-odd, WINDING non-zero filling.
  BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
  // This region becomes a combined with b (b unused for RGN_COPY); returns the region kind.
  ZV_LOCAL int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  ZV_LOCAL int OffsetRgn(int dx, int dy);
  BOOL PtInRegion(int x, int y) const;
  ZV_LOCAL int GetRgnBox(RECT* box) const;
  void DeleteObject() {
    m_region = QRegion();
    m_valid = false;
  }
  bool IsNull() const { return !m_valid; }
  const QRegion& GetRegion() const { return m_region; }

 private:
  QRegion m_region;
  bool m_valid = false;
};

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;

class ZV_API CPen {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
  BOOL CreatePen(int style, int width, COLORREF colour);
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

class ZV_API CBrush {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
  BOOL CreateSolidBrush(COLORREF colour);
  void DeleteObject() { m_valid = false; }
  bool IsNull() const { return !m_valid; }
  COLORREF colour = 0;

 private:
  bool m_valid = false;
};

// An icon: an image with its hot spot at the centre, freed with DestroyIcon.
struct HICON__;
using HICON = HICON__*;
// Null when the file does not load; width/height 0 keep the image's own size.
ZV_API HICON LoadIconFromFile(const QString& path, int width = 0, int height = 0);
ZV_API HICON CreateIconFromImage(const QImage& image);
ZV_API HICON CopyIcon(HICON icon);
ZV_API BOOL DestroyIcon(HICON icon);
// The icon's image; null image for a null icon.
ZV_API QImage IconImage(HICON icon);
struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
};
ZV_API BOOL GetIconInfo(HICON icon, ICONINFO* info);

// Raster operations the Parts name.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD PATCOPY = 0x00F00021;

// A device context: drawing state (font, pen, brush, text and background colours, background
// mode, current position, origin, clipping) over a QPainter on its target. A memory context
// (CreateCompatibleDC) draws into the bitmap selected into it.
class ZV_API CDC {
 public:
  // No target until CreateCompatibleDC and SelectObject(CBitmap*).
  CDC();
  // Draws on `device` (an image or a widget being painted) while this object lives.
  explicit CDC(QPaintDevice* device);
  ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Handles travel as the object itself (DRAWITEMSTRUCT::hDC, message parameters).
  static CDC* FromHandle(CDC* dc) { return dc; }
  CDC* GetSafeHdc() { return this; }

  // Makes this a memory context; `reference` is not needed and may be null.
  BOOL CreateCompatibleDC(CDC* reference);
  void DeleteDC();
  // Selecting returns the previous selection (null when none).
  CBitmap* SelectObject(CBitmap* bitmap);
  CFont* SelectObject(CFont* font);
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CBitmap* GetCurrentBitmap() const { return m_bitmap; }
  CFont* GetCurrentFont() const { return m_font; }

  COLORREF SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return m_textColour; }
  COLORREF SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return m_bkColour; }
  int SetBkMode(int mode);
  int GetBkMode() const { return m_bkMode; }

  // Origin of the coordinates (the viewport origin): drawing at (0, 0) lands at the origin.
  CPoint SetViewportOrg(int x, int y);
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint GetViewportOrg() const { return m_origin; }

  int SaveDC();
  BOOL RestoreDC(int saved);

  int IntersectClipRect(const RECT& rect);
  // Null removes clipping.
  int SelectClipRgn(const CRgn* region);
  ZV_LOCAL int ExcludeClipRect(const RECT& rect);
  int GetClipBox(RECT* box) const;

  void FillSolidRect(const RECT& rect, COLORREF colour);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
  void FillRect(const RECT& rect, const CBrush* brush);
  void FrameRect(const RECT& rect, const CBrush* brush);
  void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
  // Linear gradient from `from` to `to`, top to bottom when vertical, else left to right.
  void FillGradient(const RECT& rect, COLORREF from, COLORREF to, bool vertical);
  // Rectangle and polygon outlined with the pen and filled with the brush.
  BOOL Rectangle(int left, int top, int right, int bottom);
  ZV_LOCAL BOOL Polygon(const POINT* points, int count);
  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y);
  COLORREF GetPixel(int x, int y) const;
  ZV_LOCAL COLORREF SetPixel(int x, int y, COLORREF colour);
  BOOL FillRgn(const CRgn* region, const CBrush* brush);

  // Copies from the bitmap selected into `source`. Pixels that are transparent in the source
  // (a key colour already made alpha) stay see-through.
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop = SRCCOPY);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                  DWORD rop = SRCCOPY);
  // As StretchBlt, with every source pixel of `key` left out.
  BOOL TransparentBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, COLORREF key);
  // As StretchBlt, the source weighted by constantAlpha / 255.
  ZV_LOCAL BOOL AlphaBlend(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                           BYTE constantAlpha);
  // The same from a bitmap or image directly: `src` of the image stretched into `dest`;
  // an empty `src` means the whole image.
  void DrawBitmap(const RECT& dest, const CBitmap& bitmap, const RECT& src = {}, BYTE alpha = 255);
  void DrawImage(const RECT& dest, const QImage& image, const RECT& src = {}, BYTE alpha = 255);
  void DrawBitmapKeyed(const RECT& dest, const CBitmap& bitmap, const RECT& src, COLORREF key);
  BOOL DrawIcon(int x, int y, HICON icon);
  BOOL DrawIconEx(int x, int y, HICON icon, int width, int height);

  // Text in a rectangle with DT_* flags; with DT_CALCRECT only measures and writes the
  // rectangle's right and bottom. Returns the text height.
  int DrawText(const QString& text, RECT* rect, UINT format);
  int DrawText(const QString& text, const RECT& rect, UINT format);
  BOOL TextOut(int x, int y, const QString& text);
  CSize GetTextExtent(const QString& text) const;
  ZV_LOCAL QFont CurrentQFont() const;
  // Device pixels per drawing unit of the target (1 without a target).
  ZV_LOCAL qreal DevicePixelRatio() const;

  // The painter, for drawing that has no GDI form here; null without a target.
  QPainter* GetPainter();

 private:
  struct Saved;
  ZV_LOCAL void begin(QPaintDevice* device);
  ZV_LOCAL void end();
  ZV_LOCAL void ApplyClip();
  ZV_LOCAL QImage SourceImage(CDC* source) const;
  ZV_LOCAL QSize LogicalSize() const;
  // Draws the `source` part (drawing coordinates of the image) into `target`; on a scaled
  // target the part is scaled smoothly, without bleeding in pixels around it.
  ZV_LOCAL void DrawPart(const QRect& target, const QImage& image, const QRect& source);

  std::unique_ptr<QPainter> m_painter;
  QPaintDevice* m_device = nullptr;
  bool m_memory = false;
  CBitmap* m_bitmap = nullptr;
  CFont* m_font = nullptr;
  CPen* m_pen = nullptr;
  CBrush* m_brush = nullptr;
  COLORREF m_textColour = RGB(0, 0, 0);
  COLORREF m_bkColour = RGB(255, 255, 255);
  int m_bkMode = OPAQUE;
  CPoint m_origin;
  CPoint m_position;
  std::optional<QRegion> m_clip;  // in device coordinates
  std::vector<Saved> m_saved;
};
