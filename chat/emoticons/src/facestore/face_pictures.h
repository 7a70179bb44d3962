// The pictures of custom faces: the 48 × 48 thumbnail and the JPEG form of a BMP.
#pragma once

#include <QSize>
#include <QString>

#include "port/visibility.h"

namespace facestore {

inline constexpr int kThumbnailSide = 48;
inline constexpr int kBmpToJpegQuality = 91;

// The picture's size fitted into the thumbnail: unchanged when both sides fit, else the
// longer side 48 and the other in proportion (truncated).
ZV_TEST_API QSize ThumbnailSize(QSize picture);
// Decodes the plain file and writes the thumbnail (the picture centred on white) as a BMP to
// the aliased target.
bool MakeThumbnail(const QString& source, const QString& target);
// Writes the plain BMP file as a JPEG (grey-scale kept, else 24 bits) to a new "~_~" file of
// the temporary folder and answers its path; empty on failure.
QString BmpToTemporaryJpeg(const QString& source);

}  // namespace facestore
