// H.264 encoding of 320x240 packed RGB pictures through libavcodec: library defaults, apart
// from the time base the send/receive interface needs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/codec_handles.h"

namespace fauxcam {

class H264Encoder {
 public:
  // Opens a fresh encoder; false at the first step that fails, leaving it closed.
  bool Open();
  void Close();
  [[nodiscard]] bool IsOpen() const { return m_codec.IsOpen(); }

  // Encodes one picture of kRgbPictureBytes into `out`; the length of the packet the encoder
  // gives back, 0 while it holds pictures back, on failure, or for a packet above `capacity`.
  std::size_t Encode(const std::uint8_t* rgb, std::uint8_t* out, std::size_t capacity);

 private:
  CodecHandles m_codec;  // its frame holds the picture in YUV
  std::int64_t m_nextPts = 0;
};

}  // namespace fauxcam
