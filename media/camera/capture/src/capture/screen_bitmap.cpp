#include "capture/screen_bitmap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace camera {

CScreenBitmap::CScreenBitmap(const QImage& source, int x, int y, int width, int height)
    : m_image(source.copy(x, y, width < 0 ? source.width() : width, height < 0 ? source.height() : height)) {}

bool CScreenBitmap::CopyToClipboard() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard || m_image.isNull()) return false;
  clipboard->setImage(m_image);
  const QMimeData* data = clipboard->mimeData();
  return data && data->hasImage();
}

}  // namespace camera
