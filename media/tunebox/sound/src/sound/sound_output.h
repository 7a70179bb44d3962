// Plays decoded PCM on the default sound device in 50 ms periods, four to the device's buffer.
// Blocks queue until the ring holds about two seconds, then play; playing pauses when the ring
// runs down to one period and goes on once it holds more. A format change reopens the device.
// While the device cannot open, only the latest two seconds or so stay queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "port/sound.h"
#include "port/stoppable_thread.h"
#include "port/visibility.h"
#include "sound/pcm_ring.h"

namespace tunebox {

class ZV_TEST_API SoundOutput {
 public:
  static constexpr int kPeriods = 4;
  static constexpr int kStartPeriods = 40;
  static constexpr int kMovePeriods = 8;
  static constexpr std::size_t kRingBytes = 0x200000;

  SoundOutput();
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // A decoded block; any thread but one at a time.
  void Play(const port::PcmFormat& format, std::span<const std::uint8_t> pcm);
  bool Running() const { return m_running.load(); }
  void close();

  // The bytes waiting in the queue (not yet in the ring).
  std::size_t QueuedBytes() const;

 private:
  void SetFormat(const port::PcmFormat& format);
  void open();
  void CloseLocked();
  void PlayLoop(port::ThreadEvent& stop);
  void MovePcm();
  void FillPeriod();
  void EmptyAll();

  std::mutex m_openLock;  // opening and closing
  port::PcmFormat m_format;
  int m_periodBytes = 0;
  std::unique_ptr<port::PeriodStream> m_stream;
  port::StoppableThread m_playThread;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_closing{false};

  mutable std::mutex m_queueLock;
  std::deque<std::vector<std::uint8_t>> m_queue;
  std::size_t m_queuedBytes = 0;

  // The play thread's own.
  PcmRing m_ring{kRingBytes};
  std::uint8_t m_heldByte = 0;
  std::vector<std::uint8_t> m_period;
};

}  // namespace tunebox
