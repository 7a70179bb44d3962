/*
 * Decodes RIFF/WAVE bytes holding plain 8-bit or 16-bit PCM into a clip of signed 16-bit samples.
 * ReadWavFile limits and loads the file, then DecodeWav walks the chunks: the first format chunk
 * sets the frame layout, and a data chunk after it is converted and ends the walk. Chunk sizes are
 * checked against the bytes present before a body is read, and each refusal has its own WavError.
 */
#include "port/sound_wav.h"

#include <algorithm>
#include <cstring>

#include <QFile>

namespace port {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::size_t kRiffHeaderSize = 12;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kFormatMinSize = 16;

// WAV numbers are little-endian. Building them from single bytes works at any alignment and host
// byte order: 0x44 0xAC gives 0xAC44, which is 44100.
std::uint16_t U16At(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

std::uint32_t U32At(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// The array type admits only four-character literals; their terminating zero is left out of the
// comparison.
bool TagAt(const unsigned char* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

// Writes its outputs only after the checks have passed, so a refused chunk leaves them untouched.
// Bytes beyond the first 16 are ignored.
WavError ReadFormat(const unsigned char* body, std::size_t size, PcmFormat& format, int& bytesPerSample) {
  if (size < kFormatMinSize) return WavError::FormatTooShort;
  if (U16At(body) != kFormatPcm) return WavError::NotPcm;
  const int channels = U16At(body + 2);
  const std::uint32_t rate = U32At(body + 4);
  const int blockAlign = U16At(body + 12);
  const int bits = U16At(body + 14);
  if (channels < 1 || channels > kMaxSoundChannels) return WavError::BadChannels;
  // Compared as unsigned before the cast to int below, so a huge rate cannot slip through as a
  // negative number.
  if (rate < 1 || rate > std::uint32_t(kMaxSampleRate)) return WavError::BadSampleRate;
  if (bits != 8 && bits != 16) return WavError::BadSampleSize;
  // 16-bit stereo must declare 2 * 2 = 4 bytes per frame. Any other value means a layout that
  // ConvertSamples does not read.
  if (blockAlign != channels * (bits / 8)) return WavError::BadBlockAlign;
  format = {int(rate), channels};
  bytesPerSample = bits / 8;
  return WavError::None;
}

void ConvertSamples(const unsigned char* data, std::size_t size, int bytesPerSample, std::vector<std::int16_t>& out) {
  out.resize(size / std::size_t(bytesPerSample));
  if (bytesPerSample == 1) {
    // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::int16_t((int(data[i]) - 128) * 256);
  } else {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::int16_t(U16At(data + 2 * i));
  }
}

}  // namespace

WavError DecodeWav(QByteArrayView bytes, PcmClip& clip) {
  // Cleared first, so a refused file leaves an empty clip and not the previous sound.
  clip = {};
  const auto* file = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto fileSize = std::size_t(bytes.size());
  if (fileSize < kRiffHeaderSize) return WavError::TooShort;
  if (!TagAt(file, "RIFF")) return WavError::NotRiff;
  if (!TagAt(file + 8, "WAVE")) return WavError::NotWave;
  const std::uint32_t riffSize = U32At(file + 4);
  // The RIFF size counts from byte 8, so it must cover at least the four bytes of the WAVE tag.
  // This also keeps end at 12 or more, where the chunk walk starts.
  if (riffSize < 4) return WavError::BadRiffSize;
  // Chunks are read within the RIFF extent; a RIFF size past the end of the file is read up to
  // the end, where a chunk that does not fit is refused.
  const std::size_t end = std::min(fileSize, kChunkHeaderSize + std::size_t(riffSize));

  PcmFormat format;
  int bytesPerSample = 0;
  bool haveFormat = false;
  std::size_t pos = kRiffHeaderSize;
  while (end - pos >= kChunkHeaderSize) {
    const unsigned char* header = file + pos;
    const std::size_t size = U32At(header + 4);
    const std::size_t body = pos + kChunkHeaderSize;
    // Compared with the bytes remaining, so that a huge size cannot overflow a sum.
    if (size > end - body) return WavError::ChunkPastEnd;
    // Only the first format chunk counts; a later one is skipped like an unknown chunk.
    if (TagAt(header, "fmt ") && !haveFormat) {
      if (const WavError error = ReadFormat(file + body, size, format, bytesPerSample); error != WavError::None)
        return error;
      haveFormat = true;
    } else if (TagAt(header, "data")) {
      if (!haveFormat) return WavError::NoFormat;
      // ReadFormat has made sure the divisor is not zero. 16-bit stereo has 4-byte frames, so 10
      // bytes of data are refused, while an empty chunk passes and gives an empty clip.
      if (size % std::size_t(format.channels * bytesPerSample) != 0) return WavError::PartialFrame;
      clip.format = format;
      ConvertSamples(file + body, size, bytesPerSample, clip.samples);
      return WavError::None;
    }
    // Chunks are padded to an even size; the pad byte may be missing at the very end.
    pos = body + size + (size & 1);
    // An odd-sized last chunk without its pad byte puts pos one past end, and the unsigned
    // subtraction in the loop condition would then wrap.
    if (pos > end) break;
  }
  return WavError::NoData;
}

WavError ReadWavFile(const QString& path, PcmClip& clip) {
  clip = {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return WavError::FileUnreadable;
  if (file.size() > kMaxSoundFileBytes) return WavError::FileTooLarge;
  // Asks for one byte over the limit, so a file that grew after the size check, or reported too
  // small a size, is still noticed.
  const QByteArray bytes = file.read(kMaxSoundFileBytes + 1);
  if (bytes.size() > kMaxSoundFileBytes) return WavError::FileTooLarge;
  return DecodeWav(bytes, clip);
}

const char* WavErrorText(WavError error) {
  switch (error) {
    case WavError::None:
      return "no error";
    case WavError::TooShort:
      return "shorter than a RIFF header";
    case WavError::NotRiff:
      return "not a RIFF file";
    case WavError::NotWave:
      return "not a WAVE file";
    case WavError::BadRiffSize:
      return "RIFF size too small";
    case WavError::ChunkPastEnd:
      return "chunk reaches past the end of the file";
    case WavError::FormatTooShort:
      return "format chunk too short";
    case WavError::NotPcm:
      return "not plain PCM";
    case WavError::BadChannels:
      return "unsupported channel count";
    case WavError::BadSampleRate:
      return "unsupported sample rate";
    case WavError::BadSampleSize:
      return "unsupported sample size";
    case WavError::BadBlockAlign:
      return "block align does not match the format";
    case WavError::NoFormat:
      return "data before the format chunk";
    case WavError::NoData:
      return "no data chunk";
    case WavError::PartialFrame:
      return "data is not a whole number of frames";
    case WavError::FileUnreadable:
      return "file cannot be read";
    case WavError::FileTooLarge:
      return "file too large";
  }
  return "unknown error";
}

}  // namespace port
