/*
 * Adds the voices in float, where a sum may pass the 16-bit range, then applies the gain and
 * clips.
 */
#include "mix/mix_pcm_frames.h"

#include <algorithm>
#include <cstring>

namespace audio {

namespace {

constexpr float kHighest = 32767.0f;
constexpr float kLowest = -32768.0f;

// The largest sixteenth below 1 that brings `value` inside the range; `gain` when none does.
float SixteenthWithin(float value, float gain) {
  // For a value of 40000, 15/16 gives 37500 and 14/16 gives 35000, both too high; 13/16 gives
  // 32500, so 0.8125 is returned.
  for (int sixteenths = 15; sixteenths >= 1; --sixteenths) {
    const float scaled = value * float(sixteenths) / 16.0f;
    if (scaled < kHighest && scaled > kLowest) return float(sixteenths) / 16.0f;
  }
  return gain;
}

std::int16_t SampleAt(const BYTE* buffer, int index) {
  std::int16_t sample = 0;
  std::memcpy(&sample, buffer + std::size_t(index) * 2, sizeof sample);
  return sample;
}

}  // namespace

int MixPcmFrames(const BYTE* const* buffers, std::int16_t* out, int count, const int* byteLengths, float& gain) {
  int samples = 0;
  for (int b = 0; b < count; ++b) samples = std::max(samples, byteLengths[b] / 2);
  for (int i = 0; i < samples; ++i) {
    float sum = 0.0f;
    for (int b = 0; b < count; ++b)
      if (byteLengths[b] / 2 > i) sum += float(SampleAt(buffers[b], i));
    const float value = sum * gain;
    if (value >= kHighest) {
      out[i] = 32767;
      // The clipped sample is already written; the lower gain works from the next one.
      gain = SixteenthWithin(value, gain);
    } else if (value <= kLowest) {
      out[i] = -32768;
      gain = SixteenthWithin(value, gain);
    } else {
      out[i] = std::int16_t(value);  // toward zero
    }
    // Closes 1/32 of the distance to 1 per sample: 0.8125 becomes about 0.8184.
    if (gain < 1.0f) gain += (1.0f - gain) / 32.0f;
  }
  return samples;
}

}  // namespace audio
