/*
 * Places and draws the raw picture of a size mode. The rectangle and the accepted byte count both
 * come from PictureSizeOf, so callers pass both functions the same mode.
 */
#include "picture/picture_painter.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "picture/image_format.h"

namespace fauxcam {

QColor VideoBackground() { return {227, 242, 246}; }

QRect CentredVideoRect(const QRect& client, int mode) {
  const PictureSize size = PictureSizeOf(mode);
  QRect rect(0, 0, size.width, size.height);
  rect.moveCenter(client.center());
  return rect;
}

bool PaintPicture(QPainter& painter, const QRect& target, std::span<const BYTE> raw, int mode) {
  const PictureSize size = PictureSizeOf(mode);
  if (raw.size() != size.Bytes()) return false;
  // Wraps the bytes without copying them; the stride is explicit, 394 * 2 = 788 bytes in mode 1.
  const QImage bottomUp(raw.data(), size.width, size.height, size.width * 2, QImage::Format_RGB555);
  // Keeps the smoothing hint from staying on the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The vertical flip yields a new image with the top row first.
  painter.drawImage(target, bottomUp.mirrored(false, true));
  painter.restore();
  return true;
}

}  // namespace fauxcam
