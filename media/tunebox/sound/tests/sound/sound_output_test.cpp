/*
 * Drives the sound output directly with small blocks and checks when it starts, pauses and
 * resumes, what it keeps without a device, and how a format change swaps streams. Waits that must
 * not cause playing leave the device's clock alone.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sound/sound_output.h"
#include "sound_device_fixture.h"

namespace tunebox {
namespace {

// 8000 Hz mono: a 50 ms period is 800 bytes, the start threshold 40 periods (32000 bytes).
constexpr port::PcmFormat kFormat{8000, 1};
constexpr std::size_t kPeriodBytes = 800;
constexpr std::size_t kPeriodSamples = kPeriodBytes / 2;

using SoundOutputTest = RecordingDeviceTest;

void playBytes(SoundOutput& output, std::size_t bytes, std::uint8_t value = 0x10) {
  const std::vector<std::uint8_t> block(kPeriodBytes, value);
  for (std::size_t done = 0; done < bytes; done += kPeriodBytes)
    output.Play(kFormat, std::span(block).first(std::min(kPeriodBytes, bytes - done)));
}

void idle() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

TEST_F(SoundOutputTest, StartsAboveFortyPeriodsPausesAtOneAndResumes) {
  SoundOutput output;
  playBytes(output, 40 * kPeriodBytes);
  ASSERT_TRUE(output.Running());
  // An empty queue shows that all forty periods have reached the ring; the idle time then gives a
  // wrong start the chance to show.
  ASSERT_TRUE(waitUntil([&] { return output.QueuedBytes() == 0; }));
  idle();
  EXPECT_EQ(written(), 0u) << "forty periods are not yet more than the threshold";

  playBytes(output, kPeriodBytes);  // 41 periods: playing starts with a prefill
  // Of 41 periods in the ring, 40 are written, 16000 samples; the last stays because playing stops
  // at one.
  ASSERT_TRUE(playUntil([&] { return written() == 40 * kPeriodSamples; }));
  for (int i = 0; i < 10; ++i) device->Advance(50);
  idle();
  EXPECT_EQ(written(), 40 * kPeriodSamples) << "paused with one period left in the ring";

  // One period left plus two new ones make three, of which two are played: 42 in all.
  playBytes(output, 2 * kPeriodBytes);  // more than one period again
  ASSERT_TRUE(playUntil([&] { return written() == 42 * kPeriodSamples; }));
  const port::RecordedStream stream = device->Streams().at(0);
  EXPECT_EQ(stream.format, kFormat);
  EXPECT_EQ(stream.direction, port::SoundDirection::Playback);
}

TEST_F(SoundOutputTest, WhileTheDeviceCannotOpenOnlyTheLatestTwoSecondsWait) {
  device->SetDevices(port::SoundDirection::Playback, {});
  SoundOutput output;
  // Five seconds at 16000 bytes a second; the cut leaves forty blocks, and the next block pushes
  // out the oldest.
  playBytes(output, 5 * 16000, 1);
  playBytes(output, kPeriodBytes, 2);
  EXPECT_FALSE(output.Running());
  EXPECT_EQ(output.QueuedBytes(), 2 * 16000u);
  EXPECT_EQ(device->StreamCount(), 0u);
}

TEST_F(SoundOutputTest, AFormatChangeReopensTheDevice) {
  SoundOutput output;
  playBytes(output, kPeriodBytes);
  output.Play({16000, 2}, std::vector<std::uint8_t>(256, 0));
  // Play opens the stream before it returns, even for blocks far below the start threshold, so no
  // wait is needed.
  ASSERT_EQ(device->StreamCount(), 2u);
  const std::vector<port::RecordedStream> streams = device->Streams();
  EXPECT_TRUE(streams[0].closed);
  EXPECT_EQ(streams[1].format, (port::PcmFormat{16000, 2}));
  output.close();
  EXPECT_FALSE(output.Running());
  EXPECT_TRUE(device->Streams()[1].closed);
}

}  // namespace
}  // namespace tunebox
