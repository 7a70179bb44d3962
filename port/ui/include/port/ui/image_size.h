// The size of an image file read from its header alone, for windows that need a picture's
// size before they paint it: the pixels are decoded (through loadImage) when first drawn.
#pragma once

#include <QSize>
#include <QString>

#include "port/visibility.h"

namespace port::ui {

// The pixel size from the file's header, without decoding its pixels ('\' counts as '/',
// the format is told by the content); an empty size when the file is missing or no picture.
ZV_API QSize ImageFileSize(const QString& path);

}  // namespace port::ui
