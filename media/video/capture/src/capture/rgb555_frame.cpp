/*
 * Turns a picture into the camera's frame by converting its pixels and copying its rows in reverse
 * order.
 */
#include "capture/rgb555_frame.h"

#include <cstring>

#include <QImage>

namespace fauxcam {

void ToRgb555BottomUp(const QImage& picture, std::vector<BYTE>& frame) {
  const QImage rgb555 = picture.convertToFormat(QImage::Format_RGB555);
  const std::size_t rowBytes = static_cast<std::size_t>(rgb555.width()) * 2;
  const int height = rgb555.height();
  frame.resize(rowBytes * static_cast<std::size_t>(height));
  // Row by row, because QImage pads its lines to 4 bytes: 3 pixels take 8 bytes there, 6 here.
  for (int row = 0; row < height; ++row)
    std::memcpy(frame.data() + rowBytes * static_cast<std::size_t>(height - 1 - row), rgb555.constScanLine(row),
                rowBytes);
}

}  // namespace fauxcam
