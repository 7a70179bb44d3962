// The volume sliders' scale: 0 to 100 onto -5000 to 0 hundredths of a decibel, and back.
#pragma once

#include "port/visibility.h"

namespace audio {

ZV_TEST_API int HundredthsDbOfVolume(int volume);
// The volume that gives the stream's gain (the nearest step of the scale).
ZV_TEST_API int VolumeOfGain(float gain);

}  // namespace audio
