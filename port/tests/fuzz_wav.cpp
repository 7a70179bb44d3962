// WAVE decoding: any input is either refused with an empty clip or decodes to whole frames
// of a format a device accepts, never reading past the input (AddressSanitizer watches).
#include <cstdlib>

#include "port/sound_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so that any read past them is caught.
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  port::PcmClip clip;
  const port::WavError error = port::DecodeWav(bytes, clip);
  if (error != port::WavError::None) {
    if (!clip.samples.empty()) std::abort();
    return 0;
  }
  if (!port::IsPlayableFormat(clip.format)) std::abort();
  if (clip.samples.size() % std::size_t(clip.format.channels) != 0) std::abort();
  if (clip.samples.size() > size) std::abort();
  return 0;
}
