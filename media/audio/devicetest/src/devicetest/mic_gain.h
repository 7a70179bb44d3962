// The microphone gain: an integer factor applied to every captured 16-bit value.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace audio {

// Multiplies each whole 16-bit value of the block by `gain` in place, saturating; the largest
// resulting value, 0 when every one is negative.
ZV_TEST_API int ApplyMicGain(BYTE* pcm, int len, int gain);

}  // namespace audio
