// Sound output: a device opens PCM streams (16-bit signed samples, interleaved, native byte
// order); each stream applies its own software gain before the samples reach the device.
// One process-wide default device serves every player; tests replace it with a recording one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QString>

namespace port {

struct PcmFormat {
  int sampleRate = 0;  // frames per second
  int channels = 0;

  friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// The formats a device is asked to open; anything outside is refused before it reaches one.
inline constexpr int kMaxSoundChannels = 8;
inline constexpr int kMaxSampleRate = 384000;
bool isPlayableFormat(const PcmFormat& format);

class SoundStream {
 public:
  static constexpr float kMaxGain = 16.0f;

  explicit SoundStream(const PcmFormat& format);
  // Closes the stream; samples not yet played are dropped.
  virtual ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  const PcmFormat& format() const { return m_format; }

  // Whole frames only, scaled by the gain (saturating). Blocks while the device is full.
  // False for a partial frame or when the device failed.
  [[nodiscard]] bool write(std::span<const std::int16_t> samples);
  // Waits until everything written has been played.
  virtual void drain() = 0;

  // 1 plays the samples as written; clamped to [0, kMaxGain]. May be set from any thread.
  void setGain(float gain);
  float gain() const { return m_gain.load(std::memory_order_relaxed); }

 protected:
  virtual bool writeSamples(std::span<const std::int16_t> samples) = 0;

 private:
  PcmFormat m_format;
  std::atomic<float> m_gain{1.0f};
  std::vector<std::int16_t> m_scaled;
};

class SoundDevice {
 public:
  virtual ~SoundDevice();
  // A new stream, or null when the device cannot play the format (or is not there).
  virtual std::unique_ptr<SoundStream> open(const PcmFormat& format) = 0;
};

// An ALSA playback device by its PCM name ("default", "null", "file:FILE=...,FORMAT=raw").
std::shared_ptr<SoundDevice> makeAlsaSoundDevice(const QString& pcmName);

// The device every player uses: ALSA's "default" until replaced.
std::shared_ptr<SoundDevice> defaultSoundDevice();
// Replaces the default device and returns the previous one; null restores ALSA's "default".
// Streams already open keep their device.
std::shared_ptr<SoundDevice> setDefaultSoundDevice(std::shared_ptr<SoundDevice> device);

}  // namespace port
