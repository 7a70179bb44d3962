// The recording's audio path to the multiplexer: interleaved 16-bit PCM in, packets out,
// through an MP3 encoder when libavcodec has one, else as PCM. Packets are stamped by the
// count of samples taken in, so the sound's own length times the file.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/packet_sink.h"
#include "shared/libav_types.h"

namespace clipvault {

class AudioEncoder {
 public:
  explicit AudioEncoder(const AVCodec* codec) : m_codec(codec) {}
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  // Allocates the encoder; false when it cannot be had.
  bool Bind();
  // Opens it for 16-bit PCM of this rate and channel count; false leaves it closed.
  bool Open(int sampleRate, int channels);
  [[nodiscard]] const AVCodecContext* Context() const { return m_context; }
  void Encode(const std::uint8_t* pcm, std::size_t length, const PacketSink& sink);
  // Encodes what waits for a whole frame and hands out what the encoder still holds.
  void Flush(const PacketSink& sink);

 private:
  void SendFrame(std::size_t samples, const PacketSink& sink);
  void Drain(const PacketSink& sink);

  const AVCodec* m_codec;
  AVCodecContext* m_context = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  bool m_open = false;
  std::vector<std::int16_t> m_waiting;  // interleaved samples short of a frame
  std::int64_t m_samplesSent = 0;       // per channel
};

}  // namespace clipvault
