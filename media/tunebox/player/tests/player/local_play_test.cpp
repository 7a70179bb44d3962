/*
 * Plays a tone file through the whole chain of list, file walk, queue, decoder and sound output,
 * with a hand clock for the walk and a recording device for the sound. It checks the stream's
 * format, then that a stop leaves neither thread nor the output running.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "hand_clock.h"
#include "player/player.h"
#include "sound_device_fixture.h"

namespace tunebox {
namespace {

using LocalPlay = RecordingDeviceTest;

TEST_F(LocalPlay, FileModeWithPlayLocalDecodesThePortionsOnThisComputer) {
  const auto clock = std::make_shared<HandClock>();
  Player player(clock);
  player.Configure(true, true);
  player.List().Add(ZV_TUNEBOX_FIXTURES "/tone_mpeg1_stereo.mp3");
  ASSERT_TRUE(player.Start(Player::kFileMode));
  ASSERT_TRUE(clock->awaitWaits(1));
  clock->advance(1);  // the first portion: the whole file
  ASSERT_TRUE(playUntil([&] { return written() >= 44100; }));
  EXPECT_EQ(device->Streams().at(0).format, (port::PcmFormat{44100, 2}));
  player.Stop();
  EXPECT_FALSE(player.FileThreadRunning());
  EXPECT_FALSE(player.DecodeThreadRunning());
  EXPECT_FALSE(player.OutputRunning());
}

}  // namespace
}  // namespace tunebox
