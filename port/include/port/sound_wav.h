// Sound clips from RIFF/WAVE files holding plain PCM (8-bit unsigned or 16-bit signed,
// 1 to 8 channels). Every size in the file is checked against the bytes at hand; a file that
// does not add up is refused with the reason.
#pragma once

#include <cstdint>
#include <vector>

#include <QByteArrayView>
#include <QString>

#include "port/sound.h"
#include "port/visibility.h"

namespace port {

struct ZV_API PcmClip {
  PcmFormat format;
  std::vector<std::int16_t> samples;  // interleaved, whole frames

  std::size_t FrameCount() const { return format.channels > 0 ? samples.size() / std::size_t(format.channels) : 0; }
};

enum class WavError {
  None,
  TooShort,        // shorter than the RIFF header
  NotRiff,         // no "RIFF" tag
  NotWave,         // RIFF of another form than "WAVE"
  BadRiffSize,     // the RIFF size cannot even hold the form tag
  ChunkPastEnd,    // a chunk's size reaches past the file
  FormatTooShort,  // "fmt " chunk shorter than 16 bytes
  NotPcm,          // compressed or extensible formats
  BadChannels,     // 0 or more than kMaxSoundChannels
  BadSampleRate,   // 0 or above kMaxSampleRate
  BadSampleSize,   // neither 8 nor 16 bits
  BadBlockAlign,   // block align not channels × bytes per sample
  NoFormat,        // "data" before any "fmt "
  NoData,          // no "data" chunk
  PartialFrame,    // data size not a whole number of frames
  FileUnreadable,  // the file cannot be opened or read
  FileTooLarge,    // larger than kMaxSoundFileBytes
};

inline constexpr qint64 kMaxSoundFileBytes = 64 * 1024 * 1024;

// Decodes the bytes of a WAVE file; on failure `clip` is left empty.
[[nodiscard]] ZV_API WavError DecodeWav(QByteArrayView bytes, PcmClip& clip);
// Reads and decodes a file (at most kMaxSoundFileBytes).
[[nodiscard]] ZV_API WavError ReadWavFile(const QString& path, PcmClip& clip);
// A short English reason, for logs.
ZV_API const char* WavErrorText(WavError error);

}  // namespace port
