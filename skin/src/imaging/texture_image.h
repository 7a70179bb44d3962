// Image work behind textures: loading a skin file with its options, tiling, opaque regions.
#pragma once

#include <QImage>
#include <QRegion>
#include <QString>

#include "port/types.h"

namespace lookkit {

// Loads the file (format detected from its content; '\' counts as '/'); with `transparent`
// the mask colour becomes see-through, with `gray` the colours become grey. A file that does
// not load gives a null image.
QImage LoadTextureImage(const QString& path, bool transparent, bool gray, COLORREF mask);
// The image as ARGB32 in greys, each pixel's level (0 to 255) given by `level`; alpha kept.
QImage ImageInGreys(const QImage& image, int (*level)(QRgb pixel));
// The colours as grey (0.299 R + 0.587 G + 0.114 B), alpha kept.
QImage GrayImage(const QImage& image);
// `size` filled with copies of `source` of the image from the top-left, by doubling copies.
QImage TileImage(const QImage& image, const CRect& source, const CSize& size);
// The pixels of `area` of the image that are not fully transparent, relative to the area's
// top-left; pixels outside the image count as transparent.
QRegion OpaqueRegion(const QImage& image, const CRect& area);

}  // namespace lookkit
