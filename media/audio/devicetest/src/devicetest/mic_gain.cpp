/*
 * Scales the block sample by sample, through memcpy because a byte pointer need not be aligned for
 * 16-bit access; an odd last byte stays untouched.
 */
#include "devicetest/mic_gain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace audio {

int ApplyMicGain(BYTE* pcm, int len, int gain) {
  int peak = 0;
  for (int at = 0; at + 1 < len; at += 2) {
    std::int16_t sample = 0;
    std::memcpy(&sample, pcm + at, sizeof sample);
    sample = std::int16_t(std::clamp(int(sample) * gain, -32768, 32767));
    std::memcpy(pcm + at, &sample, sizeof sample);
    peak = std::max(peak, int(sample));
  }
  return peak;
}

}  // namespace audio
