/*
 * Runs zlib's one-call functions on vectors sized to a fixed bound and then trimmed to the length
 * zlib reports. ReadReceivedImage builds on this: it inflates, sorts out the unchanged marker and
 * checks the size before it touches the caller's picture.
 */
#include "picture/image_format.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>

namespace fauxcam {
namespace {

constexpr std::string_view kUnchangedText = "zorvik";
// A 2-byte zlib header, 8 bytes of deflate data for the six letters (3 + 48 + 7 = 58 bits) and a
// 4-byte checksum.
constexpr std::size_t kUnchangedImageLength = 14;

}  // namespace

bool CompressImage(std::span<const BYTE> raw, std::vector<BYTE>& out, int& error) {
  out.resize(kCompressBufferSize);
  // Goes in as the capacity and comes back as the number of bytes written.
  uLongf length = static_cast<uLongf>(out.size());
  error = compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION);
  if (error != Z_OK) {
    out.clear();
    return false;
  }
  out.resize(length);
  return true;
}

const std::vector<BYTE>& UnchangedImage() {
  // Built on the first call and shared by later ones.
  static const std::vector<BYTE> image = [] {
    std::vector<BYTE> out;
    int error = Z_OK;
    CompressImage({reinterpret_cast<const BYTE*>(kUnchangedText.data()), kUnchangedText.size()}, out, error);
    return out;
  }();
  return image;
}

bool InflateImage(std::span<const BYTE> image, std::vector<BYTE>& out) {
  out.resize(kInflateBufferSize);
  uLongf length = static_cast<uLongf>(out.size());
  const int result = uncompress(out.data(), &length, image.data(), static_cast<uLong>(image.size()));
  if (result != Z_OK) {
    out.clear();
    return false;
  }
  out.resize(length);
  return true;
}

bool IsUnchangedMarker(std::size_t imageLength, std::span<const BYTE> inflated) {
  // The four-iterator comparison also requires equal lengths, so a longer text beginning with the
  // marker does not match.
  return imageLength == kUnchangedImageLength &&
         std::equal(inflated.begin(), inflated.end(), kUnchangedText.begin(), kUnchangedText.end());
}

bool ReadReceivedImage(std::span<const BYTE> image, int mode, std::vector<BYTE>& picture) {
  std::vector<BYTE> inflated;
  if (!InflateImage(image, inflated) || IsUnchangedMarker(image.size(), inflated)) return false;
  // The stream carries no dimensions, so the byte count is the only check: mode 1 takes 195,424
  // bytes and refuses 379,008.
  if (inflated.size() != PictureSizeOf(mode).Bytes()) return false;
  picture = std::move(inflated);
  return true;
}

}  // namespace fauxcam
