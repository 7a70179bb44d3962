// Mixes the received voices into one stream of 16-bit samples with an adaptive gain: a sum
// that would clip lowers the gain at once, and the gain creeps back toward 1 sample by sample.
#pragma once

#include <cstdint>

#include "port/types.h"
#include "port/visibility.h"

namespace audio {

// Mixes `count` buffers of 16-bit samples (`byteLengths` each) into `out`, which holds the
// longest buffer's samples; a shorter buffer adds only to the samples it has. `gain` is the
// mixer's, kept from call to call (1 at first). Returns the samples written.
ZV_TEST_API int MixPcmFrames(const BYTE* const* buffers, std::int16_t* out, int count, const int* byteLengths,
                             float& gain);

}  // namespace audio
