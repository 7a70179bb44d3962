/*
 * Decodes the 32-bit header of an MPEG audio frame into rates, length and duration. HeaderWordAt
 * assembles the word, ReadFrameHeader checks and decodes it, and ConsistentHeaders compares two
 * raw words. The rate tables are indexed by layer minus one and then by the header's rate index,
 * where 0 means free format.
 */
#include "frames/frame_header.h"

namespace tunebox {
namespace {

// Bit rates in kbit/s by bit-rate index, per version and layer.
constexpr int kMpeg1Rates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
constexpr int kMpeg2Rates[3][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr int kMpeg1SampleRates[3] = {44100, 48000, 32000};
constexpr int kMpeg2SampleRates[3] = {22050, 24000, 16000};

// Sync, versions, layer and protection; sample rate; flag bits and emphasis; channel mode.
constexpr std::uint32_t kStreamBits = 0xFFFF0000u | 0x0C00u | 0x000Fu | 0x00C0u;

}  // namespace

std::optional<std::uint32_t> HeaderWordAt(std::span<const std::uint8_t> data, std::size_t pos) {
  // The first test keeps the unsigned subtraction from wrapping when `pos` lies beyond the end.
  if (pos >= data.size() || data.size() - pos < 4) return std::nullopt;
  return (std::uint32_t(data[pos]) << 24) | (std::uint32_t(data[pos + 1]) << 16) | (std::uint32_t(data[pos + 2]) << 8) |
         std::uint32_t(data[pos + 3]);
}

std::optional<FrameHeader> ReadFrameHeader(std::uint32_t word) {
  const std::uint32_t layerBits = (word >> 17) & 3;
  const std::uint32_t rateIndex = (word >> 12) & 15;
  const std::uint32_t sampleIndex = (word >> 10) & 3;
  // The mask covers 12 bits, the sync and the upper version bit, so MPEG-2.5 headers are refused
  // too. The other tests turn away reserved values, and they also keep the table indices below in
  // range.
  if ((word & 0xFFF00000u) != 0xFFF00000u || layerBits == 0 || rateIndex == 15 || sampleIndex == 3 || (word & 3) == 2)
    return std::nullopt;
  FrameHeader header;
  header.mpeg1 = ((word >> 19) & 1) != 0;
  // The bits count backwards: 3 is layer I, 2 is layer II and 1 is layer III.
  header.layer = int(4 - layerBits);
  header.bitRateKbps = (header.mpeg1 ? kMpeg1Rates : kMpeg2Rates)[header.layer - 1][rateIndex];
  header.sampleRate = (header.mpeg1 ? kMpeg1SampleRates : kMpeg2SampleRates)[sampleIndex];
  const int padding = int((word >> 9) & 1);
  const int rate = header.bitRateKbps;
  if (header.layer == 1)
    header.lengthBytes = (12000 * rate / header.sampleRate + padding) * 4;
  else if (header.layer == 3 && !header.mpeg1)
    header.lengthBytes = 72000 * rate / header.sampleRate + padding;
  else
    header.lengthBytes = 144000 * rate / header.sampleRate + padding;
  // Kilobits per second are bits per millisecond, so 417 bytes at 128 kbit/s last 417 x 8 / 128 =
  // 26.0625 ms. The test avoids a division by zero for free format.
  if (rate > 0) header.durationMs = double(header.lengthBytes) * 8 / rate;
  return header;
}

bool ConsistentHeaders(std::uint32_t first, std::uint32_t second) {
  // The bit rate is left out of the mask, so the frames of a variable-rate stream still count as
  // one stream.
  return (first & kStreamBits) == (second & kStreamBits);
}

}  // namespace tunebox
