/*
 * Builds WAV files byte by byte in memory and checks what the decoder makes of them. The helpers
 * nest: a format body or sample data goes into a chunk, chunks go into a RIFF file, and validFile
 * gives the good file that most of the faulty ones are edited from. Decoding fills a clip with a
 * format and 16-bit samples and returns an error code; after an error the clip must hold no
 * samples. A last test takes the same bytes through a file on disk.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include "port/sound_wav.h"

using port::PcmClip;
using port::WavError;

namespace {

// Stores the low 16 bits, low byte first, over bytes that must already be there. Negative samples
// work as well: -2 is stored as FE FF.
void put16(QByteArray& bytes, int at, int value) {
  bytes[at] = char(value & 0xFF);
  bytes[at + 1] = char((value >> 8) & 0xFF);
}

// The same for 32 bits: byte i takes bits 8 * i to 8 * i + 7, so the order in the file does not
// depend on the machine.
void put32(QByteArray& bytes, int at, quint32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The size field counts the body alone, without the eight header bytes or the pad byte. A body of
// "abc" has size 3 and takes 8 + 3 + 1 = 12 bytes. The id must have four characters.
QByteArray chunk(const char* id, const QByteArray& body) {
  QByteArray out(id, 4);
  out.append(4, '\0');
  put32(out, 4, quint32(body.size()));
  out.append(body);
  if (body.size() % 2) out.append('\0');
  return out;
}

// The 16-byte body of a PCM format chunk: tag 1, channels, rate, bytes per second, bytes per
// frame, bits per sample. For 2 channels, 8000 Hz and 16 bits the derived fields are 32000 and 4.
QByteArray formatBody(int channels, int rate, int bits) {
  QByteArray body(16, '\0');
  put16(body, 0, 1);
  put16(body, 2, channels);
  put32(body, 4, quint32(rate));
  put32(body, 8, quint32(rate * channels * bits / 8));
  put16(body, 12, channels * bits / 8);
  put16(body, 14, bits);
  return body;
}

QByteArray riff(const QByteArray& chunks) {
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  // The size written last leaves out the first eight bytes.
  QByteArray out("RIFF\0\0\0\0WAVE", 12);
  out.append(chunks);
  put32(out, 4, quint32(out.size() - 8));
  return out;
}

// Stereo 16-bit at 8000 Hz, two frames: (1, -2), (32767, -32768).
QByteArray stereoData() {
  QByteArray data(8, '\0');
  put16(data, 0, 1);
  put16(data, 2, -2);
  put16(data, 4, 32767);
  put16(data, 6, -32768);
  return data;
}

// The file has 12 + 24 + 16 = 52 bytes, so its RIFF size is 44.
QByteArray validFile() { return riff(chunk("fmt ", formatBody(2, 8000, 16)) + chunk("data", stereoData())); }

// Offsets in validFile(): the RIFF size at 4, the fmt body at 20, the data chunk header at 36.
constexpr int kRiffSize = 4;
// Past the 12-byte file header and the 8-byte chunk header. From here the channels are at +2, the
// rate at +4, the frame size at +12 and the bits at +14.
constexpr int kFmt = 20;
// The size field, four bytes into the data chunk header.
constexpr int kDataSize = 40;

}  // namespace

TEST(SoundWav, DecodesPcmWithUnknownChunksAndPadding) {
  // An odd-sized chunk before the data is skipped together with its pad byte.
  const QByteArray bytes =
      riff(chunk("fmt ", formatBody(2, 8000, 16)) + chunk("LIST", QByteArray("abc", 3)) + chunk("data", stereoData()));
  PcmClip clip;
  ASSERT_EQ(port::DecodeWav(bytes, clip), WavError::None);
  EXPECT_EQ(clip.format, (port::PcmFormat{8000, 2}));
  EXPECT_EQ(clip.samples, (std::vector<std::int16_t>{1, -2, 32767, -32768}));
  EXPECT_EQ(clip.FrameCount(), 2u);

  // 8-bit samples are unsigned around 128.
  const QByteArray eight = riff(chunk("fmt ", formatBody(1, 11025, 8)) + chunk("data", QByteArray("\x00\x80\xff", 3)));
  // The clip still holds the first file's samples, so this also shows that decoding replaces them.
  // Each byte becomes (value - 128) * 256: 0 gives -32768 and 255 gives 32512.
  ASSERT_EQ(port::DecodeWav(eight, clip), WavError::None);
  EXPECT_EQ(clip.samples, (std::vector<std::int16_t>{-32768, 0, 32512}));
}

TEST(SoundWav, RefusesWhatDoesNotAddUp) {
  struct Case {
    const char* name;
    std::function<QByteArray()> bytes;
    WavError expected;
  };
  // Wraps an edit as a maker of bytes. The edit is captured by copy because the parameter is gone
  // by the time the maker runs, and every run starts from a fresh valid file.
  const auto edited = [](std::function<void(QByteArray&)> edit) {
    return [edit] {
      QByteArray bytes = validFile();
      edit(bytes);
      return bytes;
    };
  };
  // Each case names the error expected for its fault. A RIFF size of 3 cannot even cover the word
  // "WAVE"; a size of 4 + 24 covers it and the format chunk, so the data chunk behind them does
  // not count. Three stray bytes at the end are too few for a chunk header and lead to NoData, not
  // ChunkPastEnd.
  const Case cases[] = {
      {"empty", [] { return QByteArray(); }, WavError::TooShort},
      {"eleven bytes", [] { return validFile().left(11); }, WavError::TooShort},
      {"not RIFF", edited([](QByteArray& b) { b[0] = 'X'; }), WavError::NotRiff},
      {"not WAVE", edited([](QByteArray& b) { b[8] = 'A'; }), WavError::NotWave},
      {"RIFF size 3", edited([](QByteArray& b) { put32(b, kRiffSize, 3); }), WavError::BadRiffSize},
      {"header only", [] { return riff({}); }, WavError::NoData},
      {"data cut short", [] { return validFile().chopped(1); }, WavError::ChunkPastEnd},
      {"data size huge", edited([](QByteArray& b) { put32(b, kDataSize, 0xFFFFFFFF); }), WavError::ChunkPastEnd},
      {"RIFF size hides data", edited([](QByteArray& b) { put32(b, kRiffSize, 4 + 24); }), WavError::NoData},
      {"fmt of 14 bytes", [] { return riff(chunk("fmt ", formatBody(2, 8000, 16).left(14))); },
       WavError::FormatTooShort},
      {"compressed", edited([](QByteArray& b) { put16(b, kFmt, 2); }), WavError::NotPcm},
      {"extensible", edited([](QByteArray& b) { put16(b, kFmt, 0xFFFE); }), WavError::NotPcm},
      {"no channels", edited([](QByteArray& b) { put16(b, kFmt + 2, 0); }), WavError::BadChannels},
      {"nine channels", edited([](QByteArray& b) { put16(b, kFmt + 2, 9); }), WavError::BadChannels},
      {"rate 0", edited([](QByteArray& b) { put32(b, kFmt + 4, 0); }), WavError::BadSampleRate},
      {"rate too high", edited([](QByteArray& b) { put32(b, kFmt + 4, 384001); }), WavError::BadSampleRate},
      {"24-bit", edited([](QByteArray& b) { put16(b, kFmt + 14, 24); }), WavError::BadSampleSize},
      {"block align 0", edited([](QByteArray& b) { put16(b, kFmt + 12, 0); }), WavError::BadBlockAlign},
      {"data before fmt", [] { return riff(chunk("data", stereoData()) + chunk("fmt ", formatBody(2, 8000, 16))); },
       WavError::NoFormat},
      {"half a frame",
       [] { return riff(chunk("fmt ", formatBody(2, 8000, 16)) + chunk("data", stereoData().left(6))); },
       WavError::PartialFrame},
      {"chunk header cut", [] { return riff(chunk("fmt ", formatBody(2, 8000, 16)) + QByteArray("dat", 3)); },
       WavError::NoData},
  };
  for (const Case& c : cases) {
    PcmClip clip;
    // A leftover sample, so that the check below fails if an error leaves the clip as it was.
    clip.samples = {7};
    EXPECT_EQ(port::DecodeWav(c.bytes(), clip), c.expected) << c.name;
    EXPECT_TRUE(clip.samples.empty()) << c.name;
  }
}

TEST(SoundWav, ReadsFilesAndRefusesMissingOnes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tone.wav"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(validFile());
  // Closing writes out what is buffered, so the reader finds the whole file.
  file.close();
  PcmClip clip;
  EXPECT_EQ(port::ReadWavFile(path, clip), WavError::None);
  EXPECT_EQ(clip.FrameCount(), 2u);
  EXPECT_EQ(port::ReadWavFile(dir.filePath(QStringLiteral("missing.wav")), clip), WavError::FileUnreadable);
  EXPECT_EQ(port::ReadWavFile(dir.path(), clip), WavError::FileUnreadable);  // a folder
  EXPECT_STREQ(port::WavErrorText(WavError::FileUnreadable), "file cannot be read");
}
