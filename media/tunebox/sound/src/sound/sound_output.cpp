/*
 * Takes PCM blocks from a caller into a locked queue and plays them on a thread that moves them
 * through the ring to the device, one period at a time. One lock covers opening, closing and
 * format changes, the other the queue and its byte count. The ring and the period buffer need no
 * lock while the play loop runs, since it alone uses them then.
 */
#include "sound/sound_output.h"

#include <algorithm>

#include "port/thread_event.h"

namespace tunebox {
namespace {

constexpr int kCloseWaitMs = 3000;
constexpr int kQueueSeconds = 2;

int BytesPerSecond(const port::PcmFormat& format) { return format.sampleRate * format.channels * 2; }

}  // namespace

SoundOutput::SoundOutput() = default;

SoundOutput::~SoundOutput() { close(); }

void SoundOutput::Play(const port::PcmFormat& format, std::span<const std::uint8_t> pcm) {
  {
    const std::lock_guard guard(m_openLock);
    const bool changed = !(format == m_format);
    // The old stream is closed before the format changes, because the play loop reads
    // m_periodBytes without a lock.
    if (changed) CloseLocked();
    if (changed) SetFormat(format);
    if (!m_running.load()) open();
  }
  const std::lock_guard guard(m_queueLock);
  m_queue.emplace_back(pcm.begin(), pcm.end());
  m_queuedBytes += pcm.size();
  if (m_running.load()) return;
  // Nothing plays them: keep the latest seconds only.
  const std::size_t limit = std::size_t(BytesPerSecond(m_format)) * kQueueSeconds;
  // Whole blocks leave from the front. At 8000 Hz mono the limit is 32000 bytes, so forty blocks
  // of 800 may stay.
  while (m_queuedBytes > limit && !m_queue.empty()) {
    m_queuedBytes -= m_queue.front().size();
    m_queue.pop_front();
  }
}

// Dividing first drops a part frame: 22050 Hz mono gives 1102 frames, 2204 bytes. A rate below 20
// gives 0, which open() refuses.
void SoundOutput::SetFormat(const port::PcmFormat& format) {
  m_format = format;
  // 50 ms in whole frames, so that a period is whole samples of every channel.
  m_periodBytes = format.sampleRate / 20 * format.channels * 2;
}

void SoundOutput::open() {
  if (m_running.load() || !port::IsPlayableFormat(m_format) || m_periodBytes <= 0) return;
  m_stream = port::DefaultSoundDevice()->OpenPeriods(port::SoundDirection::Playback, QString(), m_format,
                                                     {m_periodBytes, kPeriods});
  if (!m_stream) return;
  m_period.assign(std::size_t(m_periodBytes), 0);
  // Cleared before the thread starts, as the play loop returns once it sees the flag.
  m_closing = false;
  m_running = true;
  (void)m_playThread.Start([this](port::ThreadEvent& stop) { PlayLoop(stop); });
}

void SoundOutput::close() {
  const std::lock_guard guard(m_openLock);
  CloseLocked();
}

void SoundOutput::CloseLocked() {
  // The exchange makes a second close do nothing, as when the destructor follows close().
  if (!m_running.exchange(false)) return;
  // Set before the wake, so that a loop coming out of WaitPeriod finds it. The stream is released
  // only after the thread's stop, since the loop uses it.
  m_closing = true;
  m_stream->Wake();
  (void)m_playThread.Stop(kCloseWaitMs);
  m_stream.reset();
}

std::size_t SoundOutput::QueuedBytes() const {
  const std::lock_guard guard(m_queueLock);
  return m_queuedBytes;
}

void SoundOutput::PlayLoop(port::ThreadEvent& stop) {
  std::size_t threshold = std::size_t(m_periodBytes) * kStartPeriods;
  const auto periodBytes = std::size_t(m_periodBytes);
  bool playing = false;
  for (;;) {
    if (m_closing.load() || stop.Wait(1)) {
      if (playing) m_stream->Stop();
      EmptyAll();
      return;
    }
    if (playing) {
      if (m_stream->WaitPeriod() == port::PeriodWait::Ready) FillPeriod();
    } else if (m_ring.size() > threshold) {
      // One period is written before the device starts. From then on a pause ends at more than one
      // period, not forty.
      FillPeriod();
      playing = m_stream->Start();
      threshold = periodBytes;
    }
    MovePcm();
    if (playing && m_ring.size() <= periodBytes) {
      m_stream->Stop();
      playing = false;
    }
  }
}

void SoundOutput::MovePcm() {
  const std::lock_guard guard(m_queueLock);
  const std::size_t most = std::size_t(m_periodBytes) * kMovePeriods;
  for (std::size_t moved = 0; moved < most && !m_queue.empty();) {
    std::vector<std::uint8_t>& block = m_queue.front();
    if (block.empty()) {
      m_queue.pop_front();
      return;
    }
    // A block that does not fit stays at the front whole, so the order of the sound is kept.
    if (!m_ring.Write(block)) return;  // waits for room
    moved += block.size();
    m_queuedBytes -= block.size();
    m_queue.pop_front();
  }
}

// One period from the ring; what the ring lacks is the last byte played, repeated.
void SoundOutput::FillPeriod() {
  const std::size_t got = m_ring.Read(m_period);
  if (got > 0) m_heldByte = m_period[got - 1];
  std::fill(m_period.begin() + std::ptrdiff_t(got), m_period.end(), m_heldByte);
  (void)m_stream->WritePeriod(m_period);
}

void SoundOutput::EmptyAll() {
  const std::lock_guard guard(m_queueLock);
  m_queue.clear();
  m_queuedBytes = 0;
  m_ring.clear();
}

}  // namespace tunebox
