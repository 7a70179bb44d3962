/*
 * Produces 16-bit samples on demand: silence, a sine tone, or a clip already decoded in memory.
 * The tone and clip sources remember where the last Fill ended, so successive calls join up into
 * one continuous sound.
 */
#include <cmath>
#include <numbers>

#include "port/sound_recorder.h"
#include "port/sound_wav.h"

namespace port {

PcmSource::~PcmSource() = default;

namespace {

class Silence final : public PcmSource {
 public:
  void Fill(std::span<std::int16_t> samples, const PcmFormat&) override {
    std::fill(samples.begin(), samples.end(), 0);
  }
};

class Tone final : public PcmSource {
 public:
  Tone(double frequencyHz, std::int16_t peak) : m_frequency(frequencyHz), m_peak(peak) {}

  void Fill(std::span<std::int16_t> samples, const PcmFormat& format) override {
    const auto channels = std::size_t(format.channels);
    // Phase advance per frame in radians: 441 Hz at 44100 frames per second gives 2π / 100, a
    // cycle of 100 frames.
    const double step = 2.0 * std::numbers::pi * m_frequency / double(format.sampleRate);
    for (std::size_t frame = 0; frame + channels <= samples.size(); frame += channels) {
      const auto value = std::int16_t(std::lround(double(m_peak) * std::sin(m_phase)));
      std::fill_n(samples.begin() + std::ptrdiff_t(frame), channels, value);
      // The phase outlives the call, so the next buffer carries the wave on without a jump.
      // Wrapping it at 2π keeps the precision of sin over a long run.
      m_phase = std::fmod(m_phase + step, 2.0 * std::numbers::pi);
    }
  }

 private:
  double m_frequency;
  std::int16_t m_peak;
  double m_phase = 0.0;
};

class Clip final : public PcmSource {
 public:
  explicit Clip(std::shared_ptr<const PcmClip> clip) : m_clip(std::move(clip)) {}

  void Fill(std::span<std::int16_t> samples, const PcmFormat&) override {
    // m_next never passes the clip's size, so this cannot wrap. With 5 samples left and room for
    // 8, 5 are copied and 3 zeroed; from then on the source gives silence.
    const std::size_t left = m_clip->samples.size() - m_next;
    const std::size_t taken = std::min(left, samples.size());
    std::copy_n(m_clip->samples.begin() + std::ptrdiff_t(m_next), taken, samples.begin());
    std::fill(samples.begin() + std::ptrdiff_t(taken), samples.end(), 0);
    m_next += taken;
  }

 private:
  std::shared_ptr<const PcmClip> m_clip;
  std::size_t m_next = 0;
};

}  // namespace

std::shared_ptr<PcmSource> SilenceSource() { return std::make_shared<Silence>(); }

std::shared_ptr<PcmSource> ToneSource(double frequencyHz, std::int16_t peak) {
  return std::make_shared<Tone>(frequencyHz, peak);
}

std::shared_ptr<PcmSource> ClipSource(std::shared_ptr<const PcmClip> clip) {
  return std::make_shared<Clip>(std::move(clip));
}

std::shared_ptr<PcmSource> FileSource(const QString& path) {
  auto clip = std::make_shared<PcmClip>();
  // Null is the only sign of failure; which WavError it was is dropped here.
  if (ReadWavFile(path, *clip) != WavError::None) return nullptr;
  return ClipSource(std::move(clip));
}

}  // namespace port
