// Feeds arbitrary bytes to the bitmap reader and walks every pixel of what it accepts.
#include <cstddef>
#include <cstdint>

#include "lookkit/dib_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = lookkit::ParseDib(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!image) return 0;
  DWORD sum = 0;
  for (int y = 0; y < image->info.Rows(); ++y)
    for (int x = 0; x < image->info.width; ++x) sum += lookkit::DibPixel(image->info, image->bits, x, y);
  const QByteArray again = lookkit::SerializeDib(image->info, image->palette, image->bits);
  return (sum == 0xFFFFFFFF && again.isEmpty()) ? 1 : 0;
}
