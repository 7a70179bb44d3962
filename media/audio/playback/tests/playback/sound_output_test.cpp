#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "output/sound_output.h"
#include "output/volume_scale.h"
#include "port/guid.h"
#include "port/sound.h"
#include "port/sound_recorder.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kPeriodSamples = audio::CSoundOutPut::kPeriodBytes / 2;

// The playback side on the test sound device, its threads driven round by round.
class SoundOutputTest : public ::testing::Test {
 protected:
  SoundOutputTest() : m_previous(port::SetDefaultSoundDevice(device)) {}
  ~SoundOutputTest() override { port::SetDefaultSoundDevice(m_previous); }

  // `bytes` of sound whose samples count on from the last call, so what is played shows
  // what was kept and in which order.
  void addCounting(int bytes) {
    std::vector<std::int16_t> samples(std::size_t(bytes) / 2);
    for (std::int16_t& sample : samples) sample = std::int16_t(m_counter++ % 30000);
    output.AddPlayData(reinterpret_cast<const BYTE*>(samples.data()), bytes);
  }

  std::vector<std::int16_t> played() const { return device->Streams().at(0).samples; }

  const std::shared_ptr<port::RecordingSoundDevice> device = std::make_shared<port::RecordingSoundDevice>();
  audio::CSoundOutPut output{nullptr};

 private:
  std::shared_ptr<port::SoundDevice> m_previous;
  int m_counter = 0;
};

bool countsFrom(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count, int first) {
  for (std::size_t i = 0; i < count; ++i)
    if (samples.at(from + i) != std::int16_t((first + int(i)) % 30000)) return false;
  return true;
}

TEST_F(SoundOutputTest, PlaysOnceMoreThan25600BytesWaitAndStopsAt1280) {
  ASSERT_TRUE(output.CreateDevice(GUID{}));
  addCounting(25600);
  output.PlayCycle();  // moved into the ring
  output.PlayCycle();
  EXPECT_EQ(output.PlayRingCount(), 25600u);
  EXPECT_FALSE(output.IsPlaying());
  EXPECT_TRUE(played().empty());

  addCounting(4);
  output.PlayCycle();
  output.PlayCycle();  // 25604: three periods prefilled, then started
  ASSERT_TRUE(output.IsPlaying());
  EXPECT_EQ(played().size(), 3u * kPeriodSamples);
  output.PlayCycle();  // the fourth period has room at once
  EXPECT_EQ(output.PlayRingCount(), 25604u - 4 * 1280);

  // One period a round as the device plays; 1280 bytes or less left stops playback.
  while (output.PlayRingCount() > 2560) {
    device->Advance(40);
    output.PlayCycle();
    ASSERT_TRUE(output.IsPlaying());
  }
  device->Advance(40);
  output.PlayCycle();
  EXPECT_FALSE(output.IsPlaying());
  const DWORD left = output.PlayRingCount();
  EXPECT_LE(left, 1280u);
  EXPECT_TRUE(countsFrom(played(), 0, played().size(), 0));

  // What was left plays first at the next start.
  const std::size_t before = played().size();
  addCounting(25600);
  output.PlayCycle();
  output.PlayCycle();
  ASSERT_TRUE(output.IsPlaying());
  EXPECT_TRUE(countsFrom(played(), before, 3 * kPeriodSamples, int(before)));
}

TEST_F(SoundOutputTest, TheSpeedRoundKeepsTheNewestTwoSeconds) {
  ASSERT_TRUE(output.CreateDevice(GUID{}));
  addCounting(100000);
  output.PlayCycle();
  ASSERT_EQ(output.PlayRingCount(), 100000u);
  output.SpeedCycle();
  EXPECT_EQ(output.PlayRingCount(), 64000u);
  output.SpeedCycle();
  EXPECT_EQ(output.PlayRingCount(), 64000u);  // within the limit: kept

  output.PlayCycle();
  ASSERT_TRUE(output.IsPlaying());
  EXPECT_TRUE(countsFrom(played(), 0, 3 * kPeriodSamples, 36000 / 2));
}

TEST_F(SoundOutputTest, OpensTheDeviceItsGuidNamesAndSetsTheVolume) {
  device->SetDevices(port::SoundDirection::Playback, {{u"default"_s, u"Default"_s}, {u"usb"_s, u"USB speakers"_s}});
  EXPECT_FALSE(output.SetVolume(50));  // no stream yet
  EXPECT_FALSE(output.CreateDevice(port::SoundDeviceGuid(u"hdmi"_s)));
  ASSERT_TRUE(output.CreateDevice(port::SoundDeviceGuid(u"usb"_s)));
  EXPECT_FALSE(output.CreateDevice(GUID{}));  // one at a time
  EXPECT_EQ(device->Streams().back().deviceName, u"usb"_s);

  struct VolumeCase {
    int set;
    int hundredthsDb;
    int read;
  };
  for (const VolumeCase& c : {VolumeCase{70, -1500, 70}, VolumeCase{0, -5000, 0}, VolumeCase{-3, -5000, 0},
                              VolumeCase{100, 0, 100}, VolumeCase{140, 0, 100}}) {
    ASSERT_TRUE(output.SetVolume(c.set));
    int read = -1;
    ASSERT_TRUE(output.GetVolume(read));
    EXPECT_EQ(read, c.read) << c.set;
    EXPECT_EQ(audio::HundredthsDbOfVolume(c.set), c.hundredthsDb);
  }

  output.FreeDirectSound();
  EXPECT_FALSE(output.HasDevice());
  device->SetDevices(port::SoundDirection::Playback, {});
  EXPECT_FALSE(output.CreateDevice(GUID{}));  // no playback device at all
}

TEST_F(SoundOutputTest, ClosingEndsAPlayThreadThatWaitsForTheDevice) {
  ASSERT_TRUE(output.CreateDevice(GUID{}));
  ASSERT_TRUE(output.Open());
  EXPECT_FALSE(output.Open());
  addCounting(32000);
  // Four periods written and the device's clock standing still: the thread waits for room.
  ASSERT_TRUE(testing_support::runUntil([&] { return played().size() == 4u * kPeriodSamples; }));
  EXPECT_TRUE(output.Close());
  EXPECT_FALSE(output.Close());
  EXPECT_EQ(output.PlayRingCount(), 0u);  // what was left is dropped with the thread
  EXPECT_FALSE(output.IsPlaying());
}

}  // namespace
