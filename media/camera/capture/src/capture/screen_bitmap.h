// An off-screen copy of an area of a picture: the capture keeps the screen in three of these
// and cuts the final selection into one, which goes to the clipboard.
#pragma once

#include <QImage>

#include "port/visibility.h"

namespace camera {

class ZV_TEST_API CScreenBitmap {
 public:
  CScreenBitmap() = default;
  // The area of `source` from (x, y), width × height; -1 takes the source's whole width or
  // height. Parts outside the source are black; an empty area gives no picture.
  CScreenBitmap(const QImage& source, int x, int y, int width, int height);
  virtual ~CScreenBitmap() = default;

  QImage& Image() { return m_image; }
  const QImage& Image() const { return m_image; }
  bool IsNull() const { return m_image.isNull(); }

  // Puts the picture on the clipboard as an image; false when the clipboard did not take it.
  bool CopyToClipboard() const;

 private:
  QImage m_image;
};

}  // namespace camera
