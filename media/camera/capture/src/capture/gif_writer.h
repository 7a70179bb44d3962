// GIF files through giflib: Qt writes no GIF.
#pragma once

#include <QImage>
#include <QString>

namespace camera {

// Writes `image` as a single-frame GIF reduced to a palette of at most 256 colours (exact
// when the picture has no more colours than that); false on any failure.
bool WriteGif(const QImage& image, const QString& path);

}  // namespace camera
