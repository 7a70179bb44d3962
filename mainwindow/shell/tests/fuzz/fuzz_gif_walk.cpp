// Feeds arbitrary bytes to the GIF block walk and cuts every frame it finds, as the animated
// picture control does with a file or memory it is given.
#include <cstddef>
#include <cstdint>

#include "widgets/gif_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<homedeck::gif::Layout> layout = homedeck::gif::Walk(bytes);
  if (!layout) return 0;
  for (const homedeck::gif::FrameBlocks& frame : layout->frames) {
    const QByteArray cut = homedeck::gif::CutFrame(bytes, *layout, frame);
    if (cut.isEmpty() || frame.end > size || frame.begin > frame.end) __builtin_trap();
    (void)homedeck::gif::FrameDelayMs(frame);
  }
  return 0;
}
