// libmad's decoder over the MP3 data queue: one run decodes what the queue brings, waiting for
// more while it is empty, until the player stops; each decoded frame goes to the sound output
// as 16-bit samples.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "port/visibility.h"

struct mad_stream;
struct mad_pcm;

namespace tunebox {

class DataQueue;
class SoundOutput;

class ZV_TEST_API Mp3Decoder {
 public:
  static constexpr std::size_t kInputBytes = 40960;
  static constexpr std::size_t kOutputBytes = 8192;

  Mp3Decoder(DataQueue& data, const std::atomic<bool>& stopped, SoundOutput& output);
  // Returns when the player stops.
  void Run();

  // libmad's input and output: false asks the decoder to stop.
  bool Feed(mad_stream* stream);
  void Deliver(const mad_pcm* pcm);

 private:
  DataQueue& m_data;
  const std::atomic<bool>& m_stopped;
  SoundOutput& m_output;
  std::vector<std::uint8_t> m_input;
  std::vector<std::uint8_t> m_pcm;
};

}  // namespace tunebox
