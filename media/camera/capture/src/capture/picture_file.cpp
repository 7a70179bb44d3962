/*
 * Chooses a picture format from an extension and writes the image, through WriteGif for GIF and
 * through Qt for the rest.
 */
#include "capture/picture_file.h"

#include <algorithm>

#include <QFileInfo>
#include <QImageWriter>

#include "capture/gif_writer.h"

using namespace Qt::StringLiterals;

namespace camera {

// Expects the extension without its dot: ".jpg" would give BMP.
PictureFormat FormatForExtension(const QString& extension) {
  const QString lower = extension.toLower();
  if (lower == u"jpg"_s || lower == u"jpeg"_s) return PictureFormat::kJpeg;
  if (lower == u"gif"_s) return PictureFormat::kGif;
  return PictureFormat::kBmp;
}

bool WritePicture(const QImage& image, const QString& path, PictureFormat format) {
  if (image.isNull()) return false;
  if (format == PictureFormat::kGif) return WriteGif(image, path);
  // The encoders' own defaults: Qt's JPEG quality (75) and uncompressed 24-bit BMP.
  QImageWriter writer(path, format == PictureFormat::kJpeg ? "jpeg" : "bmp");
  return writer.write(image.convertToFormat(QImage::Format_RGB32));
}

bool FolderExists(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  if (cut < 0) return false;
  const QString folder = path.left(cut);
  // "/a.bmp" leaves an empty folder part, which stands for the root. A name without a separator
  // has already returned false.
  const QFileInfo info(folder.isEmpty() ? u"/"_s : folder);
  return info.exists() && info.isDir();
}

}  // namespace camera
