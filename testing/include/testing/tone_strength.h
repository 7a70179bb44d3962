// How strongly one frequency sounds in 16-bit stereo sound of 8000 Hz, for tests that check
// a tone survived a voice path.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace testing_support {

// The share of the left channel's power at one frequency (Goertzel): 0.5 for a pure tone.
inline double strengthAt(const std::vector<std::int16_t>& stereo, double frequencyHz) {
  const double w = 2.0 * std::numbers::pi * frequencyHz / 8000.0;
  double s1 = 0, s2 = 0, power = 0;
  for (std::size_t i = 0; i < stereo.size(); i += 2) {
    const double x = stereo[i];
    const double s0 = x + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
    power += x * x;
  }
  const double magnitude = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
  return power > 0 ? magnitude / (power * double(stereo.size() / 2)) : 0.0;
}

}  // namespace testing_support
