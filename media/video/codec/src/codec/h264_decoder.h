// H.264 decoding into 320x240 packed RGB pictures through libavcodec. Keeps the last
// picture, which a packet without a complete picture leaves as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/codec_handles.h"

namespace fauxcam {

class H264Decoder {
 public:
  // Opens a fresh decoder with no picture yet; false at the first step that fails.
  bool Open();
  void Close();
  [[nodiscard]] bool IsOpen() const { return m_codec.IsOpen(); }

  // Feeds one packet; the newest picture it completes replaces the kept one.
  void Decode(const std::uint8_t* data, std::size_t size);
  // The last picture, kRgbPictureBytes of packed RGB; empty before the first.
  [[nodiscard]] const std::vector<std::uint8_t>& Picture() const { return m_picture; }

 private:
  void KeepPicture();

  CodecHandles m_codec;
  std::vector<std::uint8_t> m_input;  // the packet with the padding the decoder may read past its end
  std::vector<std::uint8_t> m_picture;
};

}  // namespace fauxcam
