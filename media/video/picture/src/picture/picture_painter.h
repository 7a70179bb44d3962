// Drawing a picture of the video windows: the background colour, and the raw picture of the
// size mode (RGB 5-5-5, rows bottom-up) turned upright and scaled smoothly into its rectangle.
#pragma once

#include <span>

#include "port/types.h"
#include "port/visibility.h"

class QPainter;
class QRect;
class QColor;

namespace fauxcam {

ZV_TEST_API QColor VideoBackground();
// The mode's picture size centred in `client`.
ZV_TEST_API QRect CentredVideoRect(const QRect& client, int mode);
// Draws `raw` into `target` when it is exactly the mode's picture; false (nothing drawn) for
// any other length.
ZV_TEST_API bool PaintPicture(QPainter& painter, const QRect& target, std::span<const BYTE> raw, int mode);

}  // namespace fauxcam
