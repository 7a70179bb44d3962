// MPEG audio frame headers (MPEG-1 and MPEG-2, layers I to III): the four bytes at a frame's
// start, read big-endian, and what the walker needs of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "port/visibility.h"

namespace tunebox {

struct FrameHeader {
  bool mpeg1 = false;
  int layer = 0;        // 1 to 3
  int bitRateKbps = 0;  // 0 for a free-format frame
  int sampleRate = 0;
  int lengthBytes = 0;
  double durationMs = 0;  // length x 8 / bit rate; 0 for a free-format frame
};

// The header word at `pos`, or nothing when fewer than four bytes are left there.
ZV_TEST_API std::optional<std::uint32_t> HeaderWordAt(std::span<const std::uint8_t> data, std::size_t pos);
// The header's fields, or nothing when the word is no valid header.
ZV_TEST_API std::optional<FrameHeader> ReadFrameHeader(std::uint32_t word);
// The same stream: sync, versions, layer, protection, sample rate, emphasis, the flag bits and
// the channel mode agree.
ZV_TEST_API bool ConsistentHeaders(std::uint32_t first, std::uint32_t second);

}  // namespace tunebox
