// How strongly one frequency sounds in 16-bit stereo sound of 8000 Hz, for tests that check
// a tone survived a voice path.
#pragma once

#include <algorithm>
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
  const std::size_t frames = stereo.size() / 2;
  return power > 0 ? magnitude / (power * double(frames)) : 0.0;
}

// Whether a stretch holds the tone and little else: at least a quarter of its power at
// `frequencyHz`, and less than a tenth of that at a few frequencies near and far from it.
inline bool holdsTone(const std::vector<std::int16_t>& stereo, double frequencyHz) {
  const double at = strengthAt(stereo, frequencyHz);
  if (at <= 0.25) return false;
  for (double other : {frequencyHz * 0.68, frequencyHz * 1.36, frequencyHz * 2})
    if (strengthAt(stereo, other) >= at / 10) return false;
  return true;
}

// How many of the fifths of a second from `start` (in samples of both channels) up to `end`
// hold the tone, and how many there are.
struct ToneWindows {
  int holding = 0;
  int total = 0;
};
inline ToneWindows toneWindows(const std::vector<std::int16_t>& stereo, std::size_t start, std::size_t end,
                               double frequencyHz) {
  ToneWindows counted;
  for (std::size_t from = start; from + 1600 <= std::min(end, stereo.size()); from += 1600) {
    const std::vector<std::int16_t> window(stereo.begin() + std::ptrdiff_t(from),
                                           stereo.begin() + std::ptrdiff_t(from + 1600));
    ++counted.total;
    if (holdsTone(window, frequencyHz)) ++counted.holding;
  }
  return counted;
}

}  // namespace testing_support
