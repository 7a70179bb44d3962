/*
 * Converts linearly between volume steps and hundredths of a decibel.
 */
#include "output/volume_scale.h"

#include <algorithm>

#include "port/sound.h"

namespace audio {

namespace {

constexpr int kQuietest = -5000;
constexpr int kStep = 50;

}  // namespace

int HundredthsDbOfVolume(int volume) { return std::clamp(volume, 0, 100) * kStep + kQuietest; }

int VolumeOfGain(float gain) {
  const int hundredths = port::HundredthsDbOfGain(gain);
  // Adding half a step rounds to the nearest: -1510 gives 3515 / 50 = 70, not 69.
  return std::clamp((hundredths - kQuietest + kStep / 2) / kStep, 0, 100);
}

}  // namespace audio
