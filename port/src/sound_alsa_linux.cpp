// ALSA playback streams. Errors come back as refused opens and failed writes; ALSA's own
// messages on stderr are silenced once for the process.
#include <cerrno>
#include <mutex>

#include <alsa/asoundlib.h>

#include "port/sound.h"

namespace port {

namespace {

// About a tenth of a second buffered: a stop is heard at once, and a drain is short.
constexpr unsigned kLatencyMicroseconds = 100000;

void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

class AlsaStream final : public SoundStream {
 public:
  AlsaStream(const PcmFormat& format, snd_pcm_t* pcm) : SoundStream(format), m_pcm(pcm) {}
  ~AlsaStream() override { snd_pcm_close(m_pcm); }

  void drain() override { snd_pcm_drain(m_pcm); }

 protected:
  bool writeSamples(std::span<const std::int16_t> samples) override {
    const auto channels = std::size_t(format().channels);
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
  explicit AlsaDevice(const QString& name) : m_name(name.toUtf8()) {}

  std::unique_ptr<SoundStream> open(const PcmFormat& format) override {
    if (!isPlayableFormat(format)) return nullptr;
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(quietAlsaErrors); });
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, m_name.constData(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(format.channels),
                           unsigned(format.sampleRate), 1, kLatencyMicroseconds) < 0) {
      snd_pcm_close(pcm);
      return nullptr;
    }
    return std::make_unique<AlsaStream>(format, pcm);
  }

 private:
  QByteArray m_name;
};

}  // namespace

std::shared_ptr<SoundDevice> makeAlsaSoundDevice(const QString& pcmName) {
  return std::make_shared<AlsaDevice>(pcmName);
}

}  // namespace port
