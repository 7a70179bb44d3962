/*
 * Stands in for sound hardware: it keeps the samples that pass through its streams, and moves
 * period streams by a clock that runs only when Advance is called. Each opened stream adds a
 * record to m_streams and finds it again by index; records are not removed, so they outlast their
 * streams. All streams share the device's lock, and m_changed wakes threads in WaitPeriod. Advance
 * turns milliseconds into frames, which leave the playback buffers or enter the capture ones.
 */
#include "port/sound_recorder.h"

#include <algorithm>
#include <cstring>
#include <deque>

using namespace Qt::StringLiterals;

namespace port {

// Takes each write at once, without a clock, so Drain has nothing to wait for and only marks the
// record.
class RecordingSoundDevice::Stream final : public SoundStream {
 public:
  Stream(const PcmFormat& format, std::shared_ptr<RecordingSoundDevice> device, std::size_t index)
      : SoundStream(format), m_device(std::move(device)), m_index(index) {}
  ~Stream() override {
    const std::lock_guard guard(m_device->m_lock);
    m_device->m_streams[m_index].closed = true;
  }

  void Drain() override {
    const std::lock_guard guard(m_device->m_lock);
    m_device->m_streams[m_index].drained = true;
  }

 protected:
  bool WriteSamples(std::span<const std::int16_t> samples) override {
    const std::lock_guard guard(m_device->m_lock);
    RecordedStream& record = m_device->m_streams[m_index];
    m_device->Keep(record, samples);
    // The samples arrive already scaled; the record keeps the latest gain beside them.
    record.gain = Gain();
    return true;
  }

 private:
  // The device outlives its streams even when the test has let it go.
  std::shared_ptr<RecordingSoundDevice> m_device;
  // An index and not a pointer, because adding a record can move the others in memory.
  std::size_t m_index;
};

// A period stream on the device's clock. Its state is guarded by the device's lock.
class RecordingSoundDevice::Periods final : public PeriodStream {
 public:
  Periods(SoundDirection direction, const PcmFormat& format, const PeriodLayout& layout,
          std::shared_ptr<RecordingSoundDevice> device, std::size_t index)
      : PeriodStream(direction, format, layout),
        m_device(std::move(device)),
        m_index(index),
        m_periodSamples(std::size_t(layout.periodBytes) / sizeof(std::int16_t)),
        m_capacity(m_periodSamples * std::size_t(layout.periodCount)) {
    const std::lock_guard guard(m_device->m_lock);
    // The device holds a plain pointer, so the destructor must take it out under the same lock
    // before Advance could reach a dead stream.
    m_device->m_periodStreams.push_back(this);
  }

  ~Periods() override {
    const std::lock_guard guard(m_device->m_lock);
    std::erase(m_device->m_periodStreams, this);
    m_device->m_streams[m_index].closed = true;
  }

  bool Start() override {
    {
      const std::lock_guard guard(m_device->m_lock);
      m_running = true;
      // A wake from before the start is forgotten, and the clock begins at zero. The buffer is
      // kept, so sound written ahead of the start is played.
      m_woken = false;
      m_elapsedMs = 0;
      m_framesMoved = 0;
    }
    m_device->m_changed.notify_all();
    return true;
  }

  void Stop() override {
    {
      const std::lock_guard guard(m_device->m_lock);
      m_running = false;
      m_buffer.clear();
    }
    // Without this a thread in WaitPeriod would sleep on and miss the stop.
    m_device->m_changed.notify_all();
  }

  bool IsRunning() const override {
    const std::lock_guard guard(m_device->m_lock);
    return m_running;
  }

  void Wake() override {
    {
      const std::lock_guard guard(m_device->m_lock);
      m_woken = true;
    }
    m_device->m_changed.notify_all();
  }

  PeriodWait WaitPeriod() override {
    std::unique_lock guard(m_device->m_lock);
    m_device->m_changed.wait(guard, [this] { return !m_running || m_woken || PeriodReady(); });
    // The exchange uses up the wake, so it ends one wait. A wake also answers Stopped while the
    // stream still runs; IsRunning tells the two apart.
    if (!m_running || std::exchange(m_woken, false)) return PeriodWait::Stopped;
    return PeriodWait::Ready;
  }

  bool ReadPeriod(std::span<std::uint8_t> period) override {
    if (Direction() != SoundDirection::Capture || period.size() != std::size_t(Layout().periodBytes)) return false;
    const std::lock_guard guard(m_device->m_lock);
    // Less than a full period is left in the buffer for a later read.
    if (m_buffer.size() < m_periodSamples) return false;
    std::vector<std::int16_t> samples(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_periodSamples));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_periodSamples));
    std::memcpy(period.data(), samples.data(), period.size());
    // A capture record holds what was read, so sound lost to an overrun or never fetched is not in
    // it.
    m_device->Keep(m_device->m_streams[m_index], samples);
    return true;
  }

  // Under the device's lock: the clock moved.
  void Advance(int milliseconds, PcmSource* source) {
    if (!m_running) return;
    m_elapsedMs += milliseconds;
    // Counted from the total time, so that rounding does not add up: at 11025 Hz, steps of 10 ms
    // move 110, 110, 110 and then 111 frames, which makes the exact 441 after 40 ms.
    const std::int64_t due = m_elapsedMs * Format().sampleRate / 1000 - m_framesMoved;
    m_framesMoved += due;
    const auto samples = std::size_t(due) * std::size_t(Format().channels);
    if (Direction() == SoundDirection::Playback) {
      // When less is buffered than is due, the buffer just empties; the missing frames still count
      // as moved and are not taken from later writes.
      m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(std::min(samples, m_buffer.size())));
      return;
    }
    // Starts as zeros, which is silence if there is no source.
    std::vector<std::int16_t> recorded(samples);
    if (source) source->Fill(recorded, Format());
    m_buffer.insert(m_buffer.end(), recorded.begin(), recorded.end());
    if (m_buffer.size() > m_capacity)  // an overrun: the oldest sound is lost
      m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_buffer.size() - m_capacity));
  }

 protected:
  bool WriteSamples(std::span<const std::int16_t> samples) override {
    const std::lock_guard guard(m_device->m_lock);
    // A write goes in whole or not at all, and a refused one leaves no trace in the record. The
    // subtraction cannot wrap, as the buffer stays within the capacity.
    if (m_capacity - m_buffer.size() < samples.size()) return false;
    m_buffer.insert(m_buffer.end(), samples.begin(), samples.end());
    RecordedStream& record = m_device->m_streams[m_index];
    m_device->Keep(record, samples);
    record.gain = Gain();
    return true;
  }

 private:
  // Capture needs a full period recorded, playback needs room for one. A running playback stream
  // with an empty buffer is therefore ready before the clock has moved.
  bool PeriodReady() const {
    if (Direction() == SoundDirection::Capture) return m_buffer.size() >= m_periodSamples;
    return m_capacity - m_buffer.size() >= m_periodSamples;
  }

  std::shared_ptr<RecordingSoundDevice> m_device;
  std::size_t m_index;
  // In samples over all channels: periods of 1600 bytes hold 800 samples, and 4 of them make a
  // capacity of 3200.
  const std::size_t m_periodSamples;
  const std::size_t m_capacity;
  bool m_running = false;
  bool m_woken = false;
  std::int64_t m_elapsedMs = 0;
  std::int64_t m_framesMoved = 0;
  std::deque<std::int16_t> m_buffer;  // capture: recorded, not read; playback: written, not played
};

RecordingSoundDevice::RecordingSoundDevice()
    : m_playbackDevices{SoundDeviceEntry{QStringView(kDefaultName).toString(), u"Default device"_s}},
      m_captureDevices{SoundDeviceEntry{QStringView(kDefaultName).toString(), u"Default device"_s}},
      m_source(SilenceSource()) {}

RecordingSoundDevice::~RecordingSoundDevice() = default;

std::size_t RecordingSoundDevice::AddRecord(RecordedStream record) {
  const std::lock_guard guard(m_lock);
  m_streams.push_back(std::move(record));
  return m_streams.size() - 1;
}

// Takes no lock, so the caller must hold the device's.
void RecordingSoundDevice::Keep(RecordedStream& record, std::span<const std::int16_t> samples) {
  // The inner minimum keeps the unsigned subtraction from wrapping. With room for 100 samples, a
  // write of 300 keeps the first 100, while samplesWritten still grows by 300.
  const std::size_t room = kRecordedSamples - std::min(kRecordedSamples, record.samples.size());
  record.samples.insert(record.samples.end(), samples.begin(),
                        samples.begin() + std::ptrdiff_t(std::min(room, samples.size())));
  record.samplesWritten += samples.size();
}

std::unique_ptr<SoundStream> RecordingSoundDevice::open(const PcmFormat& format) {
  if (!IsPlayableFormat(format)) return nullptr;
  const std::size_t index = AddRecord({.format = format});
  // The stream shares ownership of the device, so the device itself must be held by a shared_ptr.
  return std::make_unique<Stream>(format, shared_from_this(), index);
}

std::vector<SoundDeviceEntry> RecordingSoundDevice::Devices(SoundDirection direction) {
  const std::lock_guard guard(m_lock);
  return direction == SoundDirection::Capture ? m_captureDevices : m_playbackDevices;
}

void RecordingSoundDevice::SetDevices(SoundDirection direction, std::vector<SoundDeviceEntry> entries) {
  const std::lock_guard guard(m_lock);
  (direction == SoundDirection::Capture ? m_captureDevices : m_playbackDevices) = std::move(entries);
}

std::unique_ptr<PeriodStream> RecordingSoundDevice::OpenPeriods(SoundDirection direction, const QString& name,
                                                                const PcmFormat& format, const PeriodLayout& layout) {
  if (!IsPeriodLayout(format, layout)) return nullptr;
  // Devices, AddRecord and the Periods constructor each take the lock themselves, so it must not
  // be held across them.
  const std::vector<SoundDeviceEntry> listed = Devices(direction);
  const bool isDefault = name.isEmpty() || name == QStringView(kDefaultName);
  // The default name matches any entry, so it is refused only when the list for that direction is
  // empty.
  const bool known = std::any_of(listed.begin(), listed.end(),
                                 [&](const SoundDeviceEntry& entry) { return isDefault || entry.name == name; });
  if (!known) return nullptr;
  const std::size_t index = AddRecord({.format = format,
                                       .direction = direction,
                                       .deviceName = isDefault ? QStringView(kDefaultName).toString() : name});
  return std::make_unique<Periods>(direction, format, layout, shared_from_this(), index);
}

void RecordingSoundDevice::SetCaptureSource(std::shared_ptr<PcmSource> source) {
  const std::lock_guard guard(m_lock);
  // Null brings silence back, so the source is not left empty.
  m_source = source ? std::move(source) : SilenceSource();
}

void RecordingSoundDevice::Advance(int milliseconds) {
  {
    const std::lock_guard guard(m_lock);
    // The streams' own Advance takes no lock and relies on this one, which also keeps them from
    // being destroyed during the loop.
    for (Periods* stream : m_periodStreams) stream->Advance(milliseconds, m_source.get());
  }
  // One step can make several streams ready, so all waiters check again.
  m_changed.notify_all();
}

std::vector<RecordedStream> RecordingSoundDevice::Streams() const {
  const std::lock_guard guard(m_lock);
  // A copy, so the caller can look through it while streams go on writing.
  return m_streams;
}

std::size_t RecordingSoundDevice::StreamCount() const {
  const std::lock_guard guard(m_lock);
  return m_streams.size();
}

}  // namespace port
