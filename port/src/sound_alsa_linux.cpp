// ALSA playback streams and the ALSA device. Errors come back as refused opens and failed
// writes; ALSA's own messages on stderr are silenced once for the process.
#include <cerrno>

#include <alsa/asoundlib.h>

#include "port/sound.h"
#include "sound_alsa_periods_linux.h"

using namespace Qt::StringLiterals;

namespace port {

namespace {

// About a tenth of a second buffered: a stop is heard at once, and a drain is short.
constexpr unsigned kLatencyMicroseconds = 100000;

class AlsaStream final : public SoundStream {
 public:
  AlsaStream(const PcmFormat& format, snd_pcm_t* pcm) : SoundStream(format), m_pcm(pcm) {}
  ~AlsaStream() override { snd_pcm_close(m_pcm); }

  void Drain() override { snd_pcm_drain(m_pcm); }

 protected:
  bool WriteSamples(std::span<const std::int16_t> samples) override {
    const auto channels = std::size_t(Format().channels);
    const std::int16_t* next = samples.data();
    auto frames = snd_pcm_uframes_t(samples.size() / channels);
    while (frames > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, next, frames);
      if (written == -EAGAIN) continue;
      if (written < 0) {
        // An underrun or a suspend: recover once and try the same frames again.
        if (snd_pcm_recover(m_pcm, int(written), 1) < 0) return false;
        continue;
      }
      next += std::size_t(written) * channels;
      frames -= snd_pcm_uframes_t(written);
    }
    return true;
  }

 private:
  snd_pcm_t* m_pcm;
};

class AlsaDevice final : public SoundDevice {
 public:
  explicit AlsaDevice(const QString& defaultPcm) : m_name(defaultPcm.toUtf8()) {}

  std::unique_ptr<SoundStream> open(const PcmFormat& format) override {
    if (!IsPlayableFormat(format)) return nullptr;
    alsa::QuietErrors();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, m_name.constData(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(format.channels),
                           unsigned(format.sampleRate), 1, kLatencyMicroseconds) < 0) {
      snd_pcm_close(pcm);
      return nullptr;
    }
    return std::make_unique<AlsaStream>(format, pcm);
  }

  std::vector<SoundDeviceEntry> Devices(SoundDirection direction) override {
    std::vector<SoundDeviceEntry> entries{
        SoundDeviceEntry{QStringView(SoundDevice::kDefaultName).toString(), u"Default device"_s}};
    for (SoundDeviceEntry& entry : alsa::HintedDevices(direction))
      if (entry.name != entries.front().name) entries.push_back(std::move(entry));
    return entries;
  }

  std::unique_ptr<PeriodStream> OpenPeriods(SoundDirection direction, const QString& name, const PcmFormat& format,
                                            const PeriodLayout& layout) override {
    const bool isDefault = name.isEmpty() || name == QStringView(SoundDevice::kDefaultName);
    return alsa::OpenPeriodStream(isDefault ? m_name : name.toUtf8(), direction, format, layout);
  }

 private:
  QByteArray m_name;
};

}  // namespace

std::shared_ptr<SoundDevice> MakeAlsaSoundDevice(const QString& defaultPcm) {
  return std::make_shared<AlsaDevice>(defaultPcm);
}

}  // namespace port
