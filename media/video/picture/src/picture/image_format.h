// The images that travel through the video server: a zlib stream of one raw picture (RGB 5-5-5,
// rows bottom-up, of the size mode's size) or of the text "zorvik", which says the picture has
// not changed. Receivers know the picture's size from their own size mode only.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace fauxcam {

struct PictureSize {
  int width;
  int height;
  [[nodiscard]] constexpr std::size_t Bytes() const { return static_cast<std::size_t>(width) * height * 2; }
};

inline constexpr PictureSize kSmallPicture{394, 248};  // mode 1: 195,424 bytes
inline constexpr PictureSize kLargePicture{504, 376};  // mode 2 (and 3): 379,008 bytes

// Mode 1 for a width below 395, otherwise mode 2.
constexpr int SizeModeForWidth(int width) { return width < 395 ? 1 : 2; }
constexpr PictureSize PictureSizeOf(int mode) { return mode == 1 ? kSmallPicture : kLargePicture; }

// The bound of a compressed frame and of an inflated image.
inline constexpr std::size_t kCompressBufferSize = 400000;
inline constexpr std::size_t kInflateBufferSize = 500000;

// zlib's one-call compression at its default level into at most kCompressBufferSize bytes;
// false (and `out` empty) when it does not fit or fails, with zlib's result in `error`.
ZV_TEST_API bool CompressImage(std::span<const BYTE> raw, std::vector<BYTE>& out, int& error);
// The image of an unchanged picture.
ZV_TEST_API const std::vector<BYTE>& UnchangedImage();
// Inflates into at most kInflateBufferSize bytes; false when the image does not inflate there.
ZV_TEST_API bool InflateImage(std::span<const BYTE> image, std::vector<BYTE>& out);
// Whether an inflated image of `imageLength` compressed bytes is the unchanged marker.
ZV_TEST_API bool IsUnchangedMarker(std::size_t imageLength, std::span<const BYTE> inflated);

// A received image read for a receiver in `mode`: true when `picture` now holds a new picture
// of exactly the mode's size. The unchanged marker, an empty result, an image that does not
// inflate and a picture of any other size leave `picture` as it was.
ZV_TEST_API bool ReadReceivedImage(std::span<const BYTE> image, int mode, std::vector<BYTE>& picture);

}  // namespace fauxcam
