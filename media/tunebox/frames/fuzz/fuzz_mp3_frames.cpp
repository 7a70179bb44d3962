// MP3 data from a lecture room or a user's file: the sync search with the input's first byte
// as the run length, then the playing-time walk over the rest.
#include <cstddef>
#include <cstdint>
#include <span>

#include "frames/frame_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  (void)tunebox::FindSync(rest, data[0] % 8);
  (void)tunebox::MeasureMp3(rest);
  return 0;
}
