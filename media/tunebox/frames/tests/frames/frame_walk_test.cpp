/*
 * Tests header decoding, the sync search, the playing-time walk and the portion size, mostly on
 * buffers built by hand. appendFrame writes a header and filler, and the larger inputs put junk,
 * tags or cut headers around such frames. Expected positions are taken from the buffer's size
 * while it is built. A few encoded files check the same walk on real data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frames/frame_header.h"
#include "frames/frame_walk.h"

namespace tunebox {
namespace {

using Bytes = std::vector<std::uint8_t>;

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: 417 bytes, 26.0625 ms.
constexpr std::uint32_t kMpeg1Layer3 = 0xFFFB9040;
constexpr int kMpeg1Layer3Bytes = 417;

// `length` includes the four header bytes and must be at least 4. It need not match what the
// header says, which some tests use to break a run.
void appendFrame(Bytes& bytes, std::uint32_t word, int length) {
  bytes.push_back(std::uint8_t(word >> 24));
  bytes.push_back(std::uint8_t(word >> 16));
  bytes.push_back(std::uint8_t(word >> 8));
  bytes.push_back(std::uint8_t(word));
  // The filler holds no 0xFF, so the search finds no candidates inside a frame's body.
  bytes.insert(bytes.end(), std::size_t(length - 4), 0x11);
}

void appendFrames(Bytes& bytes, int count) {
  for (int i = 0; i < count; ++i) appendFrame(bytes, kMpeg1Layer3, kMpeg1Layer3Bytes);
}

TEST(FrameHeader, ReadsVersionsLayersRatesAndLengths) {
  struct Case {
    std::uint32_t word;
    bool mpeg1;
    int layer;
    int bitRate;
    int sampleRate;
    int length;
  };
  // The rows cover both versions and the three layers, so each length formula is used, and padding
  // is seen both as one byte and as a slot of 4.
  const Case cases[] = {
      {0xFFFB9000, true, 3, 128, 44100, 417},    // MPEG-1 Layer III
      {0xFFFB9200, true, 3, 128, 44100, 418},    // padded
      {0xFFFDA400, true, 2, 192, 48000, 576},    // MPEG-1 Layer II
      {0xFFFFC800, true, 1, 384, 32000, 576},    // MPEG-1 Layer I: (12000 x 384 / 32000) x 4
      {0xFFFFCA00, true, 1, 384, 32000, 580},    // Layer I padding is a slot of 4
      {0xFFF34000, false, 3, 32, 22050, 104},    // MPEG-2 Layer III: 72000 x rate / sample rate
      {0xFFF5E800, false, 2, 160, 16000, 1440},  // MPEG-2 Layer II
      {0xFFF7E400, false, 1, 256, 24000, 512},   // MPEG-2 Layer I
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    const std::optional<FrameHeader> header = ReadFrameHeader(c.word);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->mpeg1, c.mpeg1);
    EXPECT_EQ(header->layer, c.layer);
    EXPECT_EQ(header->bitRateKbps, c.bitRate);
    EXPECT_EQ(header->sampleRate, c.sampleRate);
    EXPECT_EQ(header->lengthBytes, c.length);
    EXPECT_DOUBLE_EQ(header->durationMs, c.length * 8.0 / c.bitRate);
  }
}

TEST(FrameHeader, RefusesBrokenSyncReservedLayerRatesAndEmphasis) {
  // Each word spoils one thing, in this order: the upper version bit, the first sync bit, the
  // layer, the rate index (15), the sample rate index (3) and the emphasis (2).
  for (const std::uint32_t word : {0xFFEB9000u, 0x7FFB9000u, 0xFFF99000u, 0xFFFBF000u, 0xFFFB9C00u, 0xFFFB9002u}) {
    SCOPED_TRACE(testing::Message() << std::hex << word);
    EXPECT_FALSE(ReadFrameHeader(word));
  }
}

TEST(FrameHeader, ConsistentHeadersMayDifferOnlyInRatePaddingPrivateAndModeExtension) {
  EXPECT_TRUE(ConsistentHeaders(0xFFFB9040, 0xFFFBA370));   // rate, padding, private, mode extension
  EXPECT_FALSE(ConsistentHeaders(0xFFFB9040, 0xFFFB9000));  // channel mode
  EXPECT_FALSE(ConsistentHeaders(0xFFFB9040, 0xFFFB9440));  // sample rate
  EXPECT_FALSE(ConsistentHeaders(0xFFFB9040, 0xFFFA9040));  // protection
  EXPECT_FALSE(ConsistentHeaders(0xFFFB9040, 0xFFFB9041));  // emphasis
}

TEST(FrameHeader, WordReadsStopAtTheEnd) {
  const Bytes bytes{0xFF, 0xFB, 0x90, 0x40, 0x00};
  EXPECT_EQ(HeaderWordAt(bytes, 0), 0xFFFB9040u);
  // Position 1 is the last that still has four bytes. Position 2 has three, 5 is the end itself,
  // and 99 would wrap a careless subtraction.
  EXPECT_EQ(HeaderWordAt(bytes, 1), 0xFB904000u);
  EXPECT_FALSE(HeaderWordAt(bytes, 2));
  EXPECT_FALSE(HeaderWordAt(bytes, 5));
  EXPECT_FALSE(HeaderWordAt(bytes, 99));
}

// Junk with a lone header in it, an ID3v2 tag, then frames.
struct SyncFixture {
  Bytes bytes;
  std::int64_t loneHeader = 0;
  std::int64_t firstFrame = 0;
};

SyncFixture junkTagAndFrames(int frames) {
  SyncFixture fixture;
  // The two 0xFF at the end stand right before the lone header, so the search meets 0xFFFFFFFB and
  // 0xFFFFFB90 first. Both have rate index 15 and are refused, which leaves the header at 5 as the
  // first valid one.
  fixture.bytes = {0x00, 0xFF, 0x12, 0xFF, 0xFF};
  fixture.loneHeader = std::int64_t(fixture.bytes.size());
  appendFrame(fixture.bytes, kMpeg1Layer3, 40);  // a valid header whose next one is not
  // The tag's last bytes look like a sync. With the frame after them they read 0xFFFBFFFB, which
  // again has rate index 15.
  const Bytes tag{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 6, 'T', 'I', 'T', '2', 0xFF, 0xFB};
  fixture.bytes.insert(fixture.bytes.end(), tag.begin(), tag.end());
  // 5 bytes of junk, 40 of the lone frame and 16 of the tag put the first real frame at 61. The
  // lone header promises 417 bytes and so points to 422, into the filler of that frame.
  fixture.firstFrame = std::int64_t(fixture.bytes.size());
  appendFrames(fixture.bytes, frames);
  return fixture;
}

TEST(SyncSearch, FindsRunsOfConsistentFramesAcrossJunkAndTags) {
  const SyncFixture six = junkTagAndFrames(6);
  EXPECT_EQ(FindSync(six.bytes, 6), six.firstFrame);
  // Five frames end the buffer before a sixth header can be read, so a run of six fails from any
  // start.
  EXPECT_EQ(FindSync(junkTagAndFrames(5).bytes, 6), -1);
  const SyncFixture sixWithHeaderAfter = [] {
    SyncFixture fixture = junkTagAndFrames(5);
    const Bytes next{0xFF, 0xFB, 0x92, 0x40};  // only the sixth frame's header
    fixture.bytes.insert(fixture.bytes.end(), next.begin(), next.end());
    return fixture;
  }();
  // Four bytes of the sixth frame complete the run. That header is padded, which does not count as
  // a difference.
  EXPECT_EQ(FindSync(sixWithHeaderAfter.bytes, 6), sixWithHeaderAfter.firstFrame);
  // A run of one accepts the lone header at 5; a run of two already passes over it, because no
  // header follows where it points.
  EXPECT_EQ(FindSync(sixWithHeaderAfter.bytes, 1), sixWithHeaderAfter.loneHeader);
  EXPECT_EQ(FindSync(sixWithHeaderAfter.bytes, 2), sixWithHeaderAfter.firstFrame);
  EXPECT_EQ(FindSync(sixWithHeaderAfter.bytes, 0), -1);
  Bytes cutHeader = junkTagAndFrames(5).bytes;
  // Three bytes of the sixth header are one too few to read it.
  cutHeader.insert(cutHeader.end(), {0xFF, 0xFB, 0x92});
  EXPECT_EQ(FindSync(cutHeader, 6), -1);
}

TEST(SyncSearch, ShortAndFreeFormatInputFindsNothing) {
  EXPECT_EQ(FindSync({}, 1), -1);
  EXPECT_EQ(FindSync(Bytes{0xFF, 0xFB, 0x90}, 1), -1);
  Bytes freeFormat;
  // Rate index 0 gives a length of 0, so these headers are valid but too short to start a run.
  for (int i = 0; i < 20; ++i) appendFrame(freeFormat, 0xFFFB0040, 4);
  EXPECT_EQ(FindSync(freeFormat, 1), -1);
}

TEST(Measure, AddsFrameDurationsFromTheFirstRunAndResynchronisesOverJunk) {
  Bytes bytes(7, 0x00);
  appendFrames(bytes, 8);
  // After eight frames the walk stands on 33 bytes of 0xFF and has to search again. The seven
  // frames that follow are enough for the run of six it asks for.
  bytes.insert(bytes.end(), 33, 0xFF);
  appendFrames(bytes, 7);
  // A single byte is left at the end, too few for a header, so the walk simply stops there.
  bytes.push_back(0xFF);
  const Mp3Measure measure = MeasureMp3(bytes);
  EXPECT_EQ(measure.firstFrame, 7u);
  EXPECT_EQ(measure.sizeBytes, bytes.size());
  EXPECT_EQ(measure.playingMs, 390u);  // 15 x 26.0625 ms, cut
}

TEST(Measure, FreeFormatFramesInTheWalkAreSkippedNotLoopedOn) {
  Bytes bytes;
  // Six frames are just enough to start the walk.
  appendFrames(bytes, 6);
  // A step by their length of 0 would never end. They are refused instead, the search finds no new
  // run, and the sum stays at 6 x 26.0625 = 156.375 ms.
  for (int i = 0; i < 5; ++i) appendFrame(bytes, 0xFFFB0040, 4);
  const Mp3Measure measure = MeasureMp3(bytes);
  EXPECT_EQ(measure.playingMs, 156u);  // the six frames only
}

TEST(Measure, NoFramesMeansNoPlayingTime) {
  // Each position with four bytes left is a candidate here and fails on rate index 15, so the scan
  // runs through to the end. The size is reported all the same.
  const Mp3Measure measure = MeasureMp3(Bytes(5000, 0xFF));
  EXPECT_EQ(measure.playingMs, 0u);
  EXPECT_EQ(measure.firstFrame, 0u);
  EXPECT_EQ(measure.sizeBytes, 5000u);
}

TEST(Measure, EncodedFixturesMeasureTheirToneLength) {
  struct Case {
    const char* file;
    std::uint64_t firstFrame;
  };
  // Three seconds each, plus the encoder's padding frames.
  for (const Case& c :
       {Case{"tone_mpeg1_stereo.mp3", 0}, Case{"tone_mpeg2_mono.mp3", 0}, Case{"tone_vbr_id3.mp3", 103}}) {
    SCOPED_TRACE(c.file);
    const std::optional<Mp3Measure> measure = MeasureMp3File(std::string(ZV_TUNEBOX_FIXTURES "/") + c.file);
    ASSERT_TRUE(measure);
    EXPECT_EQ(measure->firstFrame, c.firstFrame);
    // The bounds allow up to 200 ms above the tone's length, so the test does not depend on an
    // exact number of padding frames.
    EXPECT_GE(measure->playingMs, 3000u);
    EXPECT_LE(measure->playingMs, 3200u);
  }
}

TEST(Measure, AMissingFileIsToldOnStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(MeasureMp3File("/nonexistent/tone.mp3"));
  // The exact text is compared, so changing the message breaks this test.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "create file error\n");
}

TEST(Measure, PortionsCarryAbout23SecondsOr300000BytesWhenUnknown) {
  // 3840000 bytes over 240000 ms are 16 bytes a millisecond, and 16 x 23000 = 368000. If either
  // value is 0, the fixed size is used.
  EXPECT_EQ(PortionBytes({.playingMs = 240000, .sizeBytes = 3840000}), 368000u);
  EXPECT_EQ(PortionBytes({.playingMs = 0, .sizeBytes = 3840000}), 300000u);
  EXPECT_EQ(PortionBytes({.playingMs = 240000, .sizeBytes = 0}), 300000u);
}

}  // namespace
}  // namespace tunebox
