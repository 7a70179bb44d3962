// A sound device that keeps what reaches it instead of playing it, so that tests (and anyone
// checking what the program would play) can read back every stream: its format, the samples
// after the stream's gain, the gain of the last write, and whether it was drained and closed.
#pragma once

#include <memory>
#include <mutex>

#include "port/sound.h"

namespace port {

struct RecordedStream {
  PcmFormat format;
  std::vector<std::int16_t> samples;  // the first kRecordedSamples samples written
  std::size_t samplesWritten = 0;     // every sample written, also those not kept
  float gain = 1.0f;                  // the gain of the latest write
  bool drained = false;
  bool closed = false;
};

// Made with std::make_shared: its streams hold on to it.
class RecordingSoundDevice final : public SoundDevice, public std::enable_shared_from_this<RecordingSoundDevice> {
 public:
  // A looping player writes without end: only this many samples per stream are kept.
  static constexpr std::size_t kRecordedSamples = std::size_t(1) << 20;

  std::unique_ptr<SoundStream> open(const PcmFormat& format) override;

  // Copies of every stream opened so far, in the order they were opened.
  std::vector<RecordedStream> streams() const;
  std::size_t streamCount() const;

 private:
  class Stream;
  friend class Stream;

  mutable std::mutex m_lock;
  std::vector<RecordedStream> m_streams;
};

}  // namespace port
