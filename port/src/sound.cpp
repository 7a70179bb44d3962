/*
 * Holds the sound code shared by the back ends: gain, format checks, device identifiers, volume
 * conversion and the process's default device. Write and WritePeriod check the size of their
 * input, apply the gain and pass the result to the subclass's WriteSamples. The scratch buffers
 * belong to the stream and are reused by each write, while the gain is atomic and can be set from
 * another thread.
 */
#include "port/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include <QUuid>

#include "port/guid.h"

using namespace Qt::StringLiterals;

namespace port {

namespace {

float ClampedGain(float gain) {
  if (!(gain >= 0.0f)) gain = 0.0f;  // also NaN
  return std::min(gain, SoundStream::kMaxGain);
}

// The samples scaled by the gain, saturating; `samples` itself when the gain is 1.
std::span<const std::int16_t> Scaled(std::span<const std::int16_t> samples, float gain,
                                     std::vector<std::int16_t>& buffer) {
  if (gain == 1.0f) return samples;
  buffer.resize(samples.size());
  std::transform(samples.begin(), samples.end(), buffer.begin(), [gain](std::int16_t sample) {
    constexpr float low = std::numeric_limits<std::int16_t>::min();
    constexpr float high = std::numeric_limits<std::int16_t>::max();
    // 20000 scaled by 2 gives 40000, which is clamped to 32767 before the narrowing could wrap it.
    return std::int16_t(std::lrint(std::clamp(float(sample) * gain, low, high)));
  });
  return buffer;
}

// The namespace of the name-based device identifiers.
constexpr QUuid kSoundDeviceNamespace{0x5b0c7a52, 0x3f1e, 0x4d8a, 0x9e, 0x21, 0x6c, 0x4b, 0x0d, 0x93, 0x17, 0xa8};

}  // namespace

bool IsPlayableFormat(const PcmFormat& format) {
  return format.channels >= 1 && format.channels <= kMaxSoundChannels && format.sampleRate >= 1 &&
         format.sampleRate <= kMaxSampleRate;
}

SoundStream::SoundStream(const PcmFormat& format) : m_format(format) {}

SoundStream::~SoundStream() = default;

void SoundStream::SetGain(float gain) { m_gain.store(ClampedGain(gain), std::memory_order_relaxed); }

bool SoundStream::Write(std::span<const std::int16_t> samples) {
  // A partial frame would shift later samples into the wrong channel: 5 samples are refused for 2
  // channels. The channel test comes first to avoid a division by zero.
  if (m_format.channels <= 0 || samples.size() % std::size_t(m_format.channels) != 0) return false;
  if (samples.empty()) return true;
  return WriteSamples(Scaled(samples, Gain(), m_scaled));
}

bool IsPeriodLayout(const PcmFormat& format, const PeriodLayout& layout) {
  const int frameBytes = format.channels * int(sizeof(std::int16_t));
  // The format test must come first, as zero channels would make `frameBytes` a zero divisor. With
  // 2 channels a frame is 4 bytes, so a period of 1000 bytes fits and 1002 does not.
  return IsPlayableFormat(format) && layout.periodBytes > 0 && layout.periodBytes % frameBytes == 0 &&
         layout.periodCount >= 2 && layout.periodCount <= 64;
}

PeriodStream::PeriodStream(SoundDirection direction, const PcmFormat& format, const PeriodLayout& layout)
    : m_direction(direction), m_format(format), m_layout(layout) {}

PeriodStream::~PeriodStream() = default;

void PeriodStream::SetGain(float gain) { m_gain.store(ClampedGain(gain), std::memory_order_relaxed); }

bool PeriodStream::WritePeriod(std::span<const std::uint8_t> period) {
  if (m_direction != SoundDirection::Playback || period.size() != std::size_t(m_layout.periodBytes)) return false;
  m_samples.resize(period.size() / sizeof(std::int16_t));
  // Copied because the bytes need not be aligned for 16-bit samples.
  std::memcpy(m_samples.data(), period.data(), period.size());
  return WriteSamples(Scaled(m_samples, Gain(), m_scaled));
}

SoundDevice::~SoundDevice() = default;

GUID SoundDeviceGuid(const QString& name) {
  if (name.isEmpty() || name == QStringView(SoundDevice::kDefaultName)) return GUID_NULL;
  // A version 5 UUID is a hash of the namespace and the name, so a device keeps its identifier
  // from run to run as long as both stay the same.
  const QUuid id = QUuid::createUuidV5(kSoundDeviceNamespace, name);
  GUID guid;
  guid.Data1 = id.data1;
  guid.Data2 = id.data2;
  guid.Data3 = id.data3;
  std::copy(std::begin(id.data4), std::end(id.data4), std::begin(guid.Data4));
  return guid;
}

// For example, -2000 is -20 dB and gives 10^-1, a gain of 0.1.
float GainOfHundredthsDb(int hundredthsDb) { return std::pow(10.0f, float(hundredthsDb) / 2000.0f); }

int HundredthsDbOfGain(float gain) {
  constexpr int kSilence = -10000;  // the quietest volume a buffer takes
  // Zero, negative and NaN gains have no usable logarithm. A gain of 0.5 goes on to give -602.
  if (!(gain > 0.0f)) return kSilence;
  return std::max(kSilence, int(std::lround(2000.0f * std::log10(gain))));
}

namespace {

struct DefaultDevice {
  std::mutex lock;
  std::shared_ptr<SoundDevice> device;
};

DefaultDevice& DefaultDeviceSlot() {
  static DefaultDevice instance;
  return instance;
}

}  // namespace

std::shared_ptr<SoundDevice> DefaultSoundDevice() {
  DefaultDevice& slot = DefaultDeviceSlot();
  const std::lock_guard guard(slot.lock);
  // Made under the lock, so that two first callers share one device; this also runs again after
  // the slot was set to null.
  if (!slot.device) slot.device = MakeAlsaSoundDevice(u"default"_s);
  return slot.device;
}

std::shared_ptr<SoundDevice> SetDefaultSoundDevice(std::shared_ptr<SoundDevice> device) {
  DefaultDevice& slot = DefaultDeviceSlot();
  const std::lock_guard guard(slot.lock);
  // The old device goes back to the caller, so it is not destroyed under the lock.
  return std::exchange(slot.device, std::move(device));
}

}  // namespace port
