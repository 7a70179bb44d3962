// Sound devices: a device opens PCM streams (16-bit signed samples, interleaved, native byte
// order) for playing, and period streams for capture and playback in fixed-size periods; a
// playing stream applies its own software gain before the samples reach the device.
// One process-wide default device serves every player, the voice link and the event sounds;
// tests replace it with a recording one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QString>

#include "port/visibility.h"

struct GUID;

namespace port {

struct ZV_API PcmFormat {
  int sampleRate = 0;  // frames per second
  int channels = 0;

  friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// The formats a device is asked to open; anything outside is refused before it reaches one.
inline constexpr int kMaxSoundChannels = 8;
inline constexpr int kMaxSampleRate = 384000;
ZV_API bool IsPlayableFormat(const PcmFormat& format);

class ZV_API SoundStream {
 public:
  static constexpr float kMaxGain = 16.0f;

  ZV_LOCAL explicit SoundStream(const PcmFormat& format);
  // Closes the stream; samples not yet played are dropped.
  ZV_LOCAL virtual ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  const PcmFormat& Format() const { return m_format; }

  // Whole frames only, scaled by the gain (saturating). Blocks while the device is full.
  // False for a partial frame or when the device failed.
  [[nodiscard]] bool Write(std::span<const std::int16_t> samples);
  // Waits until everything written has been played.
  virtual void Drain() = 0;

  // 1 plays the samples as written; clamped to [0, kMaxGain]. May be set from any thread.
  void SetGain(float gain);
  float Gain() const { return m_gain.load(std::memory_order_relaxed); }

 protected:
  virtual bool WriteSamples(std::span<const std::int16_t> samples) = 0;

 private:
  PcmFormat m_format;
  std::atomic<float> m_gain{1.0f};
  std::vector<std::int16_t> m_scaled;
};

enum class SoundDirection { Playback, Capture };

struct ZV_API SoundDeviceEntry {
  QString name;         // what OpenPeriods takes
  QString description;  // what the user is shown

  friend bool operator==(const SoundDeviceEntry&, const SoundDeviceEntry&) = default;
};

// A period stream's buffer: `periodCount` periods of `periodBytes` bytes (whole frames).
struct PeriodLayout {
  int periodBytes = 0;
  int periodCount = 0;
};

enum class PeriodWait {
  Ready,    // a period can be read (capture) or written (playback)
  Stopped,  // the stream is not running, was stopped or woken
  Failed,   // the device failed and could not be recovered
};

// Moves sound in whole periods. One thread waits, reads and writes; any thread may stop or
// wake it.
class ZV_API PeriodStream {
 public:
  ZV_LOCAL PeriodStream(SoundDirection direction, const PcmFormat& format, const PeriodLayout& layout);
  ZV_LOCAL virtual ~PeriodStream();
  PeriodStream(const PeriodStream&) = delete;
  PeriodStream& operator=(const PeriodStream&) = delete;

  SoundDirection Direction() const { return m_direction; }
  const PcmFormat& Format() const { return m_format; }
  const PeriodLayout& Layout() const { return m_layout; }

  // Capture: starts recording into the buffer. Playback: starts playing what was written
  // before (a prefill), or the next period written. True when running afterwards.
  [[nodiscard]] virtual bool Start() = 0;
  // Stops; what the buffer holds is dropped. Wakes a waiter.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  // Lets a waiter return Stopped without stopping the stream (the owner's thread is stopping).
  virtual void Wake() = 0;
  // Waits until a period can be moved, the stream stops or is woken. A lost buffer (an overrun
  // or underrun) is restored here and the stream goes on.
  [[nodiscard]] virtual PeriodWait WaitPeriod() = 0;
  // Capture: reads one period (periodBytes) of what was recorded; false when none is ready.
  [[nodiscard]] virtual bool ReadPeriod(std::span<std::uint8_t> period) = 0;
  // Playback: writes one period, scaled by the gain (saturating); false when there is no
  // room or the size is not one period.
  [[nodiscard]] bool WritePeriod(std::span<const std::uint8_t> period);

  // 1 plays the samples as written; clamped to [0, SoundStream::kMaxGain]. Any thread.
  void SetGain(float gain);
  float Gain() const { return m_gain.load(std::memory_order_relaxed); }

 protected:
  virtual bool WriteSamples(std::span<const std::int16_t> samples) = 0;

 private:
  SoundDirection m_direction;
  PcmFormat m_format;
  PeriodLayout m_layout;
  std::atomic<float> m_gain{1.0f};
  std::vector<std::int16_t> m_samples;
  std::vector<std::int16_t> m_scaled;
};

class ZV_API SoundDevice {
 public:
  // The name that opens the device's default capture or playback device.
  static constexpr char16_t kDefaultName[] = u"default";

  ZV_LOCAL virtual ~SoundDevice();
  // A new stream, or null when the device cannot play the format (or is not there).
  virtual std::unique_ptr<SoundStream> open(const PcmFormat& format) = 0;

  // The devices that a period stream can be opened on in that direction, the default first.
  virtual std::vector<SoundDeviceEntry> Devices(SoundDirection direction) = 0;
  // A stopped stream on the named device (kDefaultName or empty: the default), or null when
  // the device is not there or refuses the format or the layout.
  virtual std::unique_ptr<PeriodStream> OpenPeriods(SoundDirection direction, const QString& name,
                                                    const PcmFormat& format, const PeriodLayout& layout) = 0;
};

// True when the layout holds whole frames of the format and at least two periods.
bool IsPeriodLayout(const PcmFormat& format, const PeriodLayout& layout);

// The ALSA devices. `defaultPcm` ("default" usually; "null", "file:FILE=...,FORMAT=raw" or a
// PCM of the ALSA configuration) is what players and the default name open; other names are
// ALSA PCM names, listed from ALSA's hints.
ZV_API std::shared_ptr<SoundDevice> MakeAlsaSoundDevice(const QString& defaultPcm);

// The device's identifier where callers keep one: a name-based GUID of the name, GUID_NULL for
// the default device.
ZV_API GUID SoundDeviceGuid(const QString& name);
// A volume in hundredths of a decibel (0 full, negative quieter) as a gain, 10^(v/2000), and back.
ZV_API float GainOfHundredthsDb(int hundredthsDb);
ZV_API int HundredthsDbOfGain(float gain);

// The device every player uses: ALSA's "default" until replaced.
ZV_API std::shared_ptr<SoundDevice> DefaultSoundDevice();
// Replaces the default device and returns the previous one; null restores ALSA's "default".
// Streams already open keep their device.
ZV_API std::shared_ptr<SoundDevice> SetDefaultSoundDevice(std::shared_ptr<SoundDevice> device);

}  // namespace port
