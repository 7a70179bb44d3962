#pragma once

#include <speex/speex_types.h>

namespace audio {

// The codec and the echo canceller both work on narrow-band speech sampled at this rate.
inline constexpr spx_int32_t kSpeechSampleRate = 8000;

}  // namespace audio
