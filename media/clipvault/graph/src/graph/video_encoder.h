// The recording's video encoder: bottom-up 24-bit BGR pictures in, H.264 packets out, one
// picture a frame period, stamped by its frame number.
#pragma once

#include <cstdint>

#include "graph/packet_sink.h"
#include "shared/libav_types.h"

namespace clipvault {

class VideoEncoder {
 public:
  explicit VideoEncoder(const AVCodec* codec) : m_codec(codec) {}
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Opens for pictures of this size, `framesPerSecond` a second; false leaves it closed.
  bool Open(int width, int height, int framesPerSecond);
  [[nodiscard]] const AVCodecContext* Context() const { return m_context; }
  // Encodes picture number `frame` (`bytes` of at least the picture's size).
  void Encode(const std::uint8_t* bgrBottomUp, std::int64_t frame, const PacketSink& sink);
  // Hands out what the encoder still holds.
  void Flush(const PacketSink& sink);

 private:
  void Drain(const PacketSink& sink);

  const AVCodec* m_codec;
  AVCodecContext* m_context = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  SwsContext* m_scaler = nullptr;
  std::int64_t m_lastFrame = -1;
};

}  // namespace clipvault
