/*
 * Turns picture files into the forms the custom faces need. Both conversions decode only the first
 * frame and give up when there is none. The thumbnail is encoded in memory and goes out through
 * the store's file layer, while the JPEG goes straight to a temporary file on disk.
 */
#include "facestore/face_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

#include "facestore/store_file.h"
#include "objects/picture_frames.h"

using namespace Qt::StringLiterals;

namespace facestore {

QSize ThumbnailSize(QSize picture) {
  const int w = picture.width();
  const int h = picture.height();
  if (w <= kThumbnailSide && h <= kThumbnailSide) return picture;
  // 100 x 30 becomes 48 x 14, since 14.4 is truncated; the thumbnail then has 17 white rows above
  // it.
  if (w >= h) return {kThumbnailSide, int(double(h) * kThumbnailSide / w)};
  return {int(double(w) * kThumbnailSide / h), kThumbnailSide};
}

bool MakeThumbnail(const QString& source, const QString& target) {
  const QImage picture = pictures::DecodeFirstFrame(source);
  if (picture.isNull()) return false;
  const QSize size = ThumbnailSize(picture.size());
  QImage thumbnail(kThumbnailSide, kThumbnailSide, QImage::Format_RGB32);
  thumbnail.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&thumbnail);
    painter.drawImage(QPoint((kThumbnailSide - size.width()) / 2, (kThumbnailSide - size.height()) / 2),
                      picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  QByteArray bmp;
  QBuffer out(&bmp);
  // The target is touched only once the encoding has succeeded.
  return out.open(QIODevice::WriteOnly) && thumbnail.save(&out, "BMP") && WriteFileBytes(target, bmp);
}

QString BmpToTemporaryJpeg(const QString& source) {
  QImage picture = pictures::DecodeFirstFrame(source);
  if (picture.isNull()) return {};
  if (!picture.isGrayscale()) picture = picture.convertToFormat(QImage::Format_RGB888);
  QTemporaryFile file(QDir::tempPath() + u"/~_~XXXXXX.tmp"_s);
  // The file must outlive this function, so the caller has to delete it.
  file.setAutoRemove(false);
  if (!file.open()) return {};
  if (!picture.save(&file, "JPEG", kBmpToJpegQuality)) {
    // With automatic removal off, a failed file is removed by hand.
    file.remove();
    return {};
  }
  return file.fileName();
}

}  // namespace facestore
