// The voice link's streams as the sound tests drive them: 8000 Hz stereo in periods of 1280
// bytes (40 ms), and the samples that a period's bytes hold.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "port/sound.h"

namespace voice_periods {

inline constexpr port::PcmFormat kVoice{8000, 2};
inline constexpr port::PeriodLayout kCapture{1280, 2};
inline constexpr port::PeriodLayout kPlayback{1280, 4};

inline std::vector<std::int16_t> samplesOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), bytes.size());
  return samples;
}

}  // namespace voice_periods
