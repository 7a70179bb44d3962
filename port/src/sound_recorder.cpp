#include "port/sound_recorder.h"

#include <algorithm>

namespace port {

class RecordingSoundDevice::Stream final : public SoundStream {
 public:
  Stream(const PcmFormat& format, std::shared_ptr<RecordingSoundDevice> device, std::size_t index)
      : SoundStream(format), m_device(std::move(device)), m_index(index) {}
  ~Stream() override {
    const std::lock_guard guard(m_device->m_lock);
    m_device->m_streams[m_index].closed = true;
  }

  void drain() override {
    const std::lock_guard guard(m_device->m_lock);
    m_device->m_streams[m_index].drained = true;
  }

 protected:
  bool writeSamples(std::span<const std::int16_t> samples) override {
    const std::lock_guard guard(m_device->m_lock);
    RecordedStream& record = m_device->m_streams[m_index];
    const std::size_t room = kRecordedSamples - std::min(kRecordedSamples, record.samples.size());
    record.samples.insert(record.samples.end(), samples.begin(),
                          samples.begin() + std::ptrdiff_t(std::min(room, samples.size())));
    record.samplesWritten += samples.size();
    record.gain = gain();
    return true;
  }

 private:
  // The device outlives its streams even when the test has let it go.
  std::shared_ptr<RecordingSoundDevice> m_device;
  std::size_t m_index;
};

std::unique_ptr<SoundStream> RecordingSoundDevice::open(const PcmFormat& format) {
  if (!isPlayableFormat(format)) return nullptr;
  std::size_t index = 0;
  {
    const std::lock_guard guard(m_lock);
    index = m_streams.size();
    m_streams.push_back({.format = format});
  }
  return std::make_unique<Stream>(format, shared_from_this(), index);
}

std::vector<RecordedStream> RecordingSoundDevice::streams() const {
  const std::lock_guard guard(m_lock);
  return m_streams;
}

std::size_t RecordingSoundDevice::streamCount() const {
  const std::lock_guard guard(m_lock);
  return m_streams.size();
}

}  // namespace port
