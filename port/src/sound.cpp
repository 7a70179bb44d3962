#include "port/sound.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

using namespace Qt::StringLiterals;

namespace port {

bool isPlayableFormat(const PcmFormat& format) {
  return format.channels >= 1 && format.channels <= kMaxSoundChannels && format.sampleRate >= 1 &&
         format.sampleRate <= kMaxSampleRate;
}

SoundStream::SoundStream(const PcmFormat& format) : m_format(format) {}

SoundStream::~SoundStream() = default;

void SoundStream::setGain(float gain) {
  if (!(gain >= 0.0f)) gain = 0.0f;  // also NaN
  m_gain.store(std::min(gain, kMaxGain), std::memory_order_relaxed);
}

bool SoundStream::write(std::span<const std::int16_t> samples) {
  if (m_format.channels <= 0 || samples.size() % std::size_t(m_format.channels) != 0) return false;
  if (samples.empty()) return true;
  const float gain = this->gain();
  if (gain == 1.0f) return writeSamples(samples);
  m_scaled.resize(samples.size());
  std::transform(samples.begin(), samples.end(), m_scaled.begin(), [gain](std::int16_t sample) {
    constexpr float low = std::numeric_limits<std::int16_t>::min();
    constexpr float high = std::numeric_limits<std::int16_t>::max();
    return std::int16_t(std::lrint(std::clamp(float(sample) * gain, low, high)));
  });
  return writeSamples(m_scaled);
}

SoundDevice::~SoundDevice() = default;

namespace {

struct DefaultDevice {
  std::mutex lock;
  std::shared_ptr<SoundDevice> device;
};

DefaultDevice& defaultDevice() {
  static DefaultDevice instance;
  return instance;
}

}  // namespace

std::shared_ptr<SoundDevice> defaultSoundDevice() {
  DefaultDevice& slot = defaultDevice();
  const std::lock_guard guard(slot.lock);
  if (!slot.device) slot.device = makeAlsaSoundDevice(u"default"_s);
  return slot.device;
}

std::shared_ptr<SoundDevice> setDefaultSoundDevice(std::shared_ptr<SoundDevice> device) {
  DefaultDevice& slot = defaultDevice();
  const std::lock_guard guard(slot.lock);
  return std::exchange(slot.device, std::move(device));
}

}  // namespace port
