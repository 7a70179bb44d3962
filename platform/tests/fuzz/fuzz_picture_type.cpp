// The picture-type probes from arbitrary bytes: the open-file probe agrees with the buffer
// probe, leaves the file where it was, and counts no more frames than the bytes can hold.
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>

#include "common/image_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer file(&bytes);
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  DWORD frames = 0;
  const DWORD type = ImageUtil::GetPictureType(&file, &frames);
  if (type != ImageUtil::DetectImageType(data, size) || file.pos() != 0) std::abort();
  if (type == ImageUtil::IMAGE_TYPE_GIF && frames > size / 10) std::abort();  // a descriptor takes 10 bytes
  return 0;
}
