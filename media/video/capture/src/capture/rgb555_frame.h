// Pictures as the camera delivers them: 16-bit RGB 5-5-5, rows bottom-up, no row padding.
#pragma once

#include <vector>

#include "port/types.h"
#include "port/visibility.h"

class QImage;

namespace fauxcam {

// The frame of `picture`, exactly width * height * 2 bytes.
ZV_TEST_API void ToRgb555BottomUp(const QImage& picture, std::vector<BYTE>& frame);

}  // namespace fauxcam
