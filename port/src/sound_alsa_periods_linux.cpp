// ALSA period streams: non-blocking PCMs waited on with poll beside an eventfd that wakes the
// waiter; a lost buffer (overrun, underrun, suspend) is recovered with snd_pcm_recover.
// Periods move no faster than their sound lasts, whatever the device's own pace.
#include "sound_alsa_periods_linux.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <alsa/asoundlib.h>

#include "period_pacer.h"

namespace port::alsa {

namespace {

void DiscardMessage(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_stream_t AlsaDirection(SoundDirection direction) {
  return direction == SoundDirection::Capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
}

bool Configure(snd_pcm_t* pcm, SoundDirection direction, const PcmFormat& format, snd_pcm_uframes_t periodFrames,
               unsigned periods) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm, hw) < 0) return false;
  if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
  if (snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0) return false;
  if (snd_pcm_hw_params_set_channels(pcm, hw, unsigned(format.channels)) < 0) return false;
  if (snd_pcm_hw_params_set_rate(pcm, hw, unsigned(format.sampleRate), 0) < 0) return false;
  snd_pcm_uframes_t period = periodFrames;
  if (snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr) < 0) return false;
  snd_pcm_uframes_t buffer = periodFrames * periods;
  if (snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) < 0) return false;
  if (snd_pcm_hw_params(pcm, hw) < 0) return false;

  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) < 0) return false;
  if (snd_pcm_sw_params_set_avail_min(pcm, sw, periodFrames) < 0) return false;
  // Playback starts only when asked, after its prefill.
  snd_pcm_uframes_t boundary = 0;
  if (snd_pcm_sw_params_get_boundary(sw, &boundary) < 0) return false;
  if (direction == SoundDirection::Playback && snd_pcm_sw_params_set_start_threshold(pcm, sw, boundary) < 0)
    return false;
  return snd_pcm_sw_params(pcm, sw) >= 0;
}

class AlsaPeriodStream final : public PeriodStream {
 public:
  AlsaPeriodStream(SoundDirection direction, const PcmFormat& format, const PeriodLayout& layout, snd_pcm_t* pcm,
                   int wakeFd)
      : PeriodStream(direction, format, layout),
        m_pcm(pcm),
        m_wakeFd(wakeFd),
        m_periodFrames(snd_pcm_uframes_t(layout.periodBytes / (format.channels * 2))),
        m_pacer(std::chrono::nanoseconds(std::int64_t(m_periodFrames) * 1'000'000'000 / format.sampleRate),
                layout.periodCount) {}

  ~AlsaPeriodStream() override {
    snd_pcm_close(m_pcm);
    ::close(m_wakeFd);
  }

  bool Start() override {
    const std::lock_guard guard(m_lock);
    ClearWake();
    const snd_pcm_state_t state = snd_pcm_state(m_pcm);
    if (state == SND_PCM_STATE_RUNNING) return m_running = true;
    if (state != SND_PCM_STATE_PREPARED && snd_pcm_prepare(m_pcm) < 0) return false;
    // A playback stream with nothing written starts at its first period.
    if (Direction() == SoundDirection::Capture || QueuedFrames() > 0) {
      if (snd_pcm_start(m_pcm) < 0) return false;
    }
    return m_running = true;
  }

  void Stop() override {
    {
      const std::lock_guard guard(m_lock);
      m_running = false;
      // Prepared again at once, so that a playback stream takes a prefill before its next start.
      snd_pcm_drop(m_pcm);
      snd_pcm_prepare(m_pcm);
      m_pacer.reset();
    }
    Wake();
  }

  bool IsRunning() const override { return m_running; }

  void Wake() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
  }

  PeriodWait WaitPeriod() override {
    for (;;) {
      if (!m_running) return PeriodWait::Stopped;
      PeriodPacer::Clock::duration ahead{};
      {
        const std::lock_guard guard(m_lock);
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(m_pcm);
        if (avail < 0) {
          if (!Recover(int(avail))) return PeriodWait::Failed;
          continue;
        }
        if (snd_pcm_uframes_t(avail) >= m_periodFrames) {
          ahead = m_pacer.Delay(PeriodPacer::Clock::now());
          if (ahead == PeriodPacer::Clock::duration::zero()) return PeriodWait::Ready;
        }
      }
      // A device ahead of its sound is not waited on: it would answer at once.
      if (ahead > PeriodPacer::Clock::duration::zero() ? !WaitWake(ahead) : !PollDevice()) return PeriodWait::Failed;
      if (ClearWake()) return PeriodWait::Stopped;
    }
  }

  bool ReadPeriod(std::span<std::uint8_t> period) override {
    if (Direction() != SoundDirection::Capture || period.size() != std::size_t(Layout().periodBytes)) return false;
    // The "null" device reports frames read without writing them: it records silence.
    std::fill(period.begin(), period.end(), std::uint8_t(0));
    const std::lock_guard guard(m_lock);
    const auto now = PeriodPacer::Clock::now();
    if (m_pacer.Delay(now) > PeriodPacer::Clock::duration::zero()) return false;
    const snd_pcm_sframes_t read = snd_pcm_readi(m_pcm, period.data(), m_periodFrames);
    if (read < 0) {
      Recover(int(read));
      return false;
    }
    m_pacer.Moved(now);
    return snd_pcm_uframes_t(read) == m_periodFrames;
  }

 protected:
  bool WriteSamples(std::span<const std::int16_t> samples) override {
    const std::lock_guard guard(m_lock);
    snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, samples.data(), m_periodFrames);
    if (written < 0 && written != -EAGAIN && Recover(int(written)))
      written = snd_pcm_writei(m_pcm, samples.data(), m_periodFrames);
    if (written < 0) return false;
    m_pacer.Moved(PeriodPacer::Clock::now());
    if (m_running && snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(m_pcm);
    return snd_pcm_uframes_t(written) == m_periodFrames;
  }

 private:
  snd_pcm_sframes_t QueuedFrames() {
    snd_pcm_sframes_t delay = 0;
    return snd_pcm_delay(m_pcm, &delay) < 0 ? 0 : delay;
  }

  // Restores a lost buffer; a capture stream records again at once, a playback stream at its
  // next period.
  bool Recover(int error) {
    if (snd_pcm_recover(m_pcm, error, 1) < 0) return false;
    if (Direction() == SoundDirection::Capture && m_running) return snd_pcm_start(m_pcm) >= 0;
    return true;
  }

  // Waits for the device or the wake event; false when the device cannot be waited on.
  bool PollDevice() {
    std::vector<pollfd> fds;
    {
      const std::lock_guard guard(m_lock);
      const int count = snd_pcm_poll_descriptors_count(m_pcm);
      if (count < 0) return false;
      fds.resize(std::size_t(count) + 1);
      if (snd_pcm_poll_descriptors(m_pcm, fds.data() + 1, unsigned(count)) < 0) return false;
    }
    fds[0] = {.fd = m_wakeFd, .events = POLLIN, .revents = 0};
    while (::poll(fds.data(), nfds_t(fds.size()), -1) < 0)
      if (errno != EINTR) return false;
    // Some plugins clear their own descriptors only here.
    const std::lock_guard guard(m_lock);
    unsigned short revents = 0;
    return snd_pcm_poll_descriptors_revents(m_pcm, fds.data() + 1, unsigned(fds.size() - 1), &revents) >= 0;
  }

  // Waits for the wake event alone, up to `timeout`; false when it cannot be waited on.
  bool WaitWake(PeriodPacer::Clock::duration timeout) {
    pollfd wake{.fd = m_wakeFd, .events = POLLIN, .revents = 0};
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    while (::poll(&wake, 1, int(ms)) < 0)
      if (errno != EINTR) return false;
    return true;
  }

  // True when the wake event was set; clears it.
  bool ClearWake() {
    std::uint64_t count = 0;
    return ::read(m_wakeFd, &count, sizeof count) == ssize_t(sizeof count) && count > 0;
  }

  snd_pcm_t* m_pcm;
  int m_wakeFd;
  snd_pcm_uframes_t m_periodFrames;
  std::mutex m_lock;  // the PCM and the pacer between the streaming thread and a stopping one
  PeriodPacer m_pacer;
  std::atomic<bool> m_running{false};
};

}  // namespace

void QuietErrors() {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(DiscardMessage); });
}

std::unique_ptr<PeriodStream> OpenPeriodStream(const QByteArray& pcmName, SoundDirection direction,
                                               const PcmFormat& format, const PeriodLayout& layout) {
  if (!IsPeriodLayout(format, layout)) return nullptr;
  QuietErrors();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, pcmName.constData(), AlsaDirection(direction), SND_PCM_NONBLOCK) < 0) return nullptr;
  const auto periodFrames = snd_pcm_uframes_t(layout.periodBytes / (format.channels * 2));
  const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0 || !Configure(pcm, direction, format, periodFrames, unsigned(layout.periodCount))) {
    if (wakeFd >= 0) ::close(wakeFd);
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaPeriodStream>(direction, format, layout, pcm, wakeFd);
}

std::vector<SoundDeviceEntry> HintedDevices(SoundDirection direction) {
  QuietErrors();
  std::vector<SoundDeviceEntry> entries;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0) return entries;
  const char* wanted = direction == SoundDirection::Capture ? "Input" : "Output";
  for (void** hint = hints; *hint; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    char* description = snd_device_name_get_hint(*hint, "DESC");
    char* io = snd_device_name_get_hint(*hint, "IOID");  // null: both directions
    if (name && (!io || std::strcmp(io, wanted) == 0)) {
      QString text = QString::fromUtf8(description ? description : name);
      entries.push_back({QString::fromUtf8(name), text.replace(u'\n', u' ')});
    }
    std::free(name);
    std::free(description);
    std::free(io);
  }
  snd_device_name_free_hint(hints);
  return entries;
}

}  // namespace port::alsa
