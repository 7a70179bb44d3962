#include "capture/screen_bitmap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace camera {

CScreenBitmap::CScreenBitmap(const QImage& source, int x, int y, int width, int height) {
  if (width == -1) width = source.width();
  if (height == -1) height = source.height();
  // An empty area is no picture (Qt would copy the whole source for it).
  if (width > 0 && height > 0) m_image = source.copy(x, y, width, height);
}

bool CScreenBitmap::CopyToClipboard() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard || m_image.isNull()) return false;
  clipboard->setImage(m_image);
  const QMimeData* data = clipboard->mimeData();
  return data && data->hasImage();
}

}  // namespace camera
