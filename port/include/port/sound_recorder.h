// A sound device that keeps what reaches it instead of playing it, so that tests (and anyone
// checking what the program would play) can read back every stream: its format, the samples
// after the stream's gain, the gain of the last write, and whether it was drained and closed.
// Its capture streams record from a source the test gives (silence, a tone, a clip), and its
// period streams move only when the test advances the device's clock.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "port/sound.h"
#include "port/visibility.h"

namespace port {

struct PcmClip;

struct RecordedStream {
  PcmFormat format;
  SoundDirection direction = SoundDirection::Playback;
  QString deviceName;                 // the name a period stream was opened with
  std::vector<std::int16_t> samples;  // the first kRecordedSamples samples written (or read)
  std::size_t samplesWritten = 0;     // every sample written (or read), also those not kept
  float gain = 1.0f;                  // the gain of the latest write
  bool drained = false;
  bool closed = false;
};

// What a capture stream records: whole frames of the stream's format, on demand.
class ZV_API PcmSource {
 public:
  ZV_LOCAL virtual ~PcmSource();
  virtual void Fill(std::span<std::int16_t> samples, const PcmFormat& format) = 0;
};

std::shared_ptr<PcmSource> SilenceSource();
// A sine of that frequency and peak on every channel, its phase going on from Fill to Fill.
ZV_API std::shared_ptr<PcmSource> ToneSource(double frequencyHz, std::int16_t peak);
// The clip's samples once (channels as they come), then silence.
ZV_API std::shared_ptr<PcmSource> ClipSource(std::shared_ptr<const PcmClip> clip);
// A WAVE file's clip, or null when the file cannot be read.
std::shared_ptr<PcmSource> FileSource(const QString& path);

// Made with std::make_shared: its streams hold on to it.
class ZV_API RecordingSoundDevice final : public SoundDevice,
                                          public std::enable_shared_from_this<RecordingSoundDevice> {
 public:
  // A looping player writes without end: only this many samples per stream are kept.
  static constexpr std::size_t kRecordedSamples = std::size_t(1) << 20;

  RecordingSoundDevice();
  ~RecordingSoundDevice() override;

  std::unique_ptr<SoundStream> open(const PcmFormat& format) override;

  // One default entry in each direction until set; an empty list makes every open fail.
  std::vector<SoundDeviceEntry> Devices(SoundDirection direction) override;
  void SetDevices(SoundDirection direction, std::vector<SoundDeviceEntry> entries);
  std::unique_ptr<PeriodStream> OpenPeriods(SoundDirection direction, const QString& name, const PcmFormat& format,
                                            const PeriodLayout& layout) override;

  // What capture streams record from now on (silence until set).
  void SetCaptureSource(std::shared_ptr<PcmSource> source);
  // Moves the clock of every running period stream: capture streams record that much of the
  // source (a full buffer loses its oldest sound), playback streams play that much of what
  // was written (running dry plays nothing).
  void Advance(int milliseconds);

  // Copies of every stream opened so far, in the order they were opened.
  std::vector<RecordedStream> Streams() const;
  std::size_t StreamCount() const;

 private:
  class Stream;
  class Periods;
  friend class Stream;
  friend class Periods;

  ZV_LOCAL std::size_t AddRecord(RecordedStream record);
  ZV_LOCAL void Keep(RecordedStream& record, std::span<const std::int16_t> samples);

  mutable std::mutex m_lock;
  std::condition_variable m_changed;  // a period stream's state changed
  std::vector<RecordedStream> m_streams;
  std::vector<Periods*> m_periodStreams;  // the open ones
  std::vector<SoundDeviceEntry> m_playbackDevices;
  std::vector<SoundDeviceEntry> m_captureDevices;
  std::shared_ptr<PcmSource> m_source;
};

}  // namespace port
