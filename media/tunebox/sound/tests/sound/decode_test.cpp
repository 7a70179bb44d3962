/*
 * Feeds MP3 fixtures through a player in stream mode and checks the format, pitch and closing of
 * the streams that reach the recording device. Each playing test waits for a count of written
 * samples while playUntil moves the device's clock. The pitch is then measured past the first
 * tenth of a second.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "player/player.h"
#include "player/tune_clock.h"
#include "sound_device_fixture.h"

namespace tunebox {
namespace {

std::vector<std::uint8_t> fixture(const char* name) {
  std::ifstream in(std::string(ZV_TUNEBOX_FIXTURES "/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tone's frequency on the first channel: rising zero crossings a second.
double toneHz(const port::RecordedStream& stream, std::size_t skipFrames, std::size_t frames) {
  const auto channels = std::size_t(stream.format.channels);
  int crossings = 0;
  // Starts one frame late because each step also looks at the frame before.
  for (std::size_t i = skipFrames + 1; i < skipFrames + frames; ++i)
    if (stream.samples.at((i - 1) * channels) < 0 && stream.samples.at(i * channels) >= 0) ++crossings;
  // A tone rises through zero once a cycle: 500 crossings in 22050 frames at 44100 Hz make 1000
  // Hz.
  return crossings * double(stream.format.sampleRate) / double(frames);
}

// A player decoding the data it is given (stream mode, play-local).
class DecodeTest : public RecordingDeviceTest {
 protected:
  // An EXPECT, because gtest's fatal ASSERT macros cannot be used in a constructor.
  DecodeTest() {
    player.Configure(true, true);
    EXPECT_TRUE(player.Start(Player::kStreamMode));
  }
  void give(const std::vector<std::uint8_t>& mp3) {
    // Pieces of 4096 bytes, the last one shorter, so block edges need not fall on MP3 frame edges.
    for (std::size_t done = 0; done < mp3.size(); done += 4096)
      ASSERT_TRUE(player.AddData(std::span(mp3).subspan(done, std::min<std::size_t>(4096, mp3.size() - done))));
  }

  Player player{SystemTuneClock()};
};

TEST_F(DecodeTest, AStereoToneIsPlayedInItsFormatAtItsFrequency) {
  give(fixture("tone_mpeg1_stereo.mp3"));
  // Samples count both channels: this is 44100 frames, more than the 26460 that the measurement
  // below reads.
  ASSERT_TRUE(playUntil([&] { return written() >= 44100 * 2; }));
  const port::RecordedStream stream = device->Streams().at(0);
  EXPECT_EQ(stream.format, (port::PcmFormat{44100, 2}));
  EXPECT_NEAR(toneHz(stream, 4410, 22050), 1000, 20);
  EXPECT_FALSE(player.Start(Player::kStreamMode)) << "refused while the sound output runs";

  player.Stop();
  EXPECT_FALSE(player.OutputRunning());
  EXPECT_FALSE(player.DecodeThreadRunning());
  EXPECT_TRUE(device->Streams().at(0).closed);
}

// The library's callers may hand over a block of no bytes; it holds no data to copy.
TEST_F(DecodeTest, AnEmptyBlockIsPassedOver) {
  ASSERT_TRUE(player.AddData({}));
  give(fixture("tone_mpeg1_stereo.mp3"));
  EXPECT_TRUE(playUntil([&] { return written() >= 44100; }));
}

TEST_F(DecodeTest, MonoPlaysAtItsOwnSpeed) {
  give(fixture("tone_mpeg2_mono.mp3"));
  ASSERT_TRUE(playUntil([&] { return written() >= 22050; }));
  const port::RecordedStream stream = device->Streams().at(0);
  EXPECT_EQ(stream.format, (port::PcmFormat{22050, 1}));
  // Here 11025 frames are half a second at 22050 Hz, so about 250 crossings are expected.
  EXPECT_NEAR(toneHz(stream, 2205, 11025), 500, 10);
}

TEST_F(DecodeTest, ARateChangeMidStreamReopensTheOutputInTheNewFormat) {
  give(fixture("tone_mpeg2_mono.mp3"));
  give(fixture("tone_vbr_id3.mp3"));
  // Waits on the second stream, whose count reads as 0 until the format change has opened it.
  ASSERT_TRUE(playUntil([&] { return written(1) >= 44100 * 2; }));
  const std::vector<port::RecordedStream> streams = device->Streams();
  EXPECT_EQ(streams.at(0).format, (port::PcmFormat{22050, 1}));
  EXPECT_TRUE(streams.at(0).closed);
  EXPECT_EQ(streams.at(1).format, (port::PcmFormat{44100, 2}));
  EXPECT_NEAR(toneHz(streams.at(1), 4410, 22050), 1000, 20);
}

}  // namespace
}  // namespace tunebox
