// Writing a capture to a picture file: the format follows the file's extension, and the
// folder check of the save dialog's start folder.
#pragma once

#include <QImage>
#include <QString>

#include "port/visibility.h"

namespace camera {

enum class PictureFormat { kBmp, kJpeg, kGif };

// "bmp" BMP, "jpg"/"jpeg" JPEG, "gif" GIF, without regard to case; anything else BMP.
ZV_TEST_API PictureFormat FormatForExtension(const QString& extension);
// Creates or overwrites `path` with `image` encoded as `format`; false when encoding or
// writing failed.
ZV_TEST_API bool WritePicture(const QImage& image, const QString& path, PictureFormat format);
// True when the part of `path` before its last separator ('/' or '\') is an existing folder.
ZV_TEST_API bool FolderExists(const QString& path);

}  // namespace camera
