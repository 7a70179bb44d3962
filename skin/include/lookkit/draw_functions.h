// The library's free drawing functions: gradients, pictures from files (fitted, stretched,
// grey, colour-keyed), small rounded corners and frames, and window regions made from a
// bitmap or a nine-grid texture. None keeps state between calls. Colours are COLORREF.
#pragma once

#include <optional>

#include <QRegion>
#include <QString>

#include "lookkit/drawing.h"
#include "lookkit/rgn_dialog.h"
#include "port/types.h"
#include "port/visibility.h"

class CBitmap;
class CDC;
class CTexture;
struct HBITMAP__;

// The key colour of colour-keyed bitmap files (not magenta).
inline constexpr COLORREF kBitmapKeyColour = RGB(255, 0, 228);

// A vertical linear gradient from `top` to `bottom`.
ZV_API void DrawGrid(COLORREF top, COLORREF bottom, CDC* dc, int x, int y, int width, int height);
// The whole picture stretched to the box.
ZV_API void DrawZoomPicture(const QString& path, CDC* dc, int x, int y, int width, int height);
// The picture in grey at its own size with its top-left at (x, y); `unused` is not read.
ZV_TEST_API void DrawPictureEx(const QString& path, CDC* dc, int x, int y, COLORREF unused);
// The whole picture in grey, stretched to the box.
ZV_API void DrawGlowPictureEx(const QString& path, CDC* dc, int x, int y, int width, int height);
// A BMP file with RGB(255, 0, 228) left out; -1 for the width or height means the bitmap's.
ZV_API void DrawTransparentBmp(const QString& path, CDC* dc, int x, int y, int width, int height);
// A new 16 × 16 bitmap made from the picture file; null when it does not load. The caller
// deletes it.
ZV_API CBitmap* loadPicture(const QString& path);

// Sets one pixel.
void DrawDot(CDC* dc, int x, int y, COLORREF colour);
// A 2 × 2 rounded corner: 1 top-left, 2 bottom-right, 4 top-right, 8 bottom-left.
ZV_TEST_API void DrawSmallCorner(CDC* dc, int x, int y, int corner, COLORREF edge, COLORREF inner, COLORREF outer);
// A larger rounded corner of `size`: 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right.
ZV_TEST_API void DrawCorner(CDC* dc, int x, int y, COLORREF edge, int corner, COLORREF inner, COLORREF outer, int size);
// A frame of the sides (1 top, 2 left, 4 right, 8 bottom) and rounded corners (1 top-left,
// 2 top-right, 4 bottom-left, 8 bottom-right) of the low bytes of the masks.
void DrawRoundDC(CDC* dc, const CRect& rect, COLORREF edge, COLORREF inner, COLORREF outer, int sides, int corners,
                 BOOL fill);

namespace Util::GUI {

// The pixels of the bitmap that differ from the key colour (fully transparent pixels, where
// a key already became alpha, count as key), one rectangle per run of a row.
ZV_API QRegion CreateRgnFromFile(const CBitmap& bitmap, COLORREF key);
// GetTextureRgn (declared with the texture dialog, lookkit/rgn_dialog.h): the region of a
// nine-grid texture (draw mode 1 or 2) laid out at `size`; corners keep the shape of their
// opaque pixels, edges are solid or repeated from their slices, the centre is solid. Null
// for a null texture or another draw mode.

}  // namespace Util::GUI
