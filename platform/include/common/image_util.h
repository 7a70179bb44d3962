// Picture types and their file extensions, recognised from a picture's leading bytes.
// Modules also know the buffer form as DetectImageExt or GetImageTypeByExt, and the
// open-file probe as GetFileImageType.
#pragma once

#include <cstddef>

#include "port/types.h"
#include "port/visibility.h"

class QIODevice;
class QSize;
class QString;
struct IBuffer;

namespace ImageUtil {

// Picture type numbers.
inline constexpr DWORD IMAGE_TYPE_UNKNOWN = 0;
inline constexpr DWORD IMAGE_TYPE_BMP = 1;
inline constexpr DWORD IMAGE_TYPE_GIF = 2;
inline constexpr DWORD IMAGE_TYPE_JPG = 3;
inline constexpr DWORD IMAGE_TYPE_PNG = 4;
inline constexpr DWORD IMAGE_TYPE_ICO = 5;

// The bytes a probe looks at; shorter data is no picture.
inline constexpr std::size_t kImageProbeSize = 11;

// The type the leading bytes show: "BM", "GIF87a" or "GIF89a", FF D8 FF, 89 "PNG" 0D, or the
// icon header 00 00 01 00; IMAGE_TYPE_UNKNOWN otherwise.
ZV_API DWORD DetectImageType(const BYTE* data, std::size_t size);

// ".bmp", ".gif", ".jpg", ".png" or ".ico". Any other type is logged as an assertion,
// empties `ext` and gives false.
ZV_API bool GetImageExtByType(DWORD type, QString& ext);
// The extension of the picture in the buffer (null or empty: no picture), as above.
ZV_API bool GetImageExtByData(IBuffer* buffer, QString& ext);

// The size a GIF's frames are decoded on: its logical screen, made wider or higher by any
// frame that reaches past it (a screen of 0 by 0 takes its frames' extent). An invalid size
// for data that is no GIF.
ZV_API QSize GifCanvasSize(const BYTE* data, std::size_t size);

// Probes an open, readable file from its current position, which it leaves unchanged.
// `count`, when given, receives the number of frames of a GIF or of images in an icon
// (0 for other types).
ZV_API DWORD GetPictureType(QIODevice* file, DWORD* count = nullptr);

}  // namespace ImageUtil
