/*
 * Drives the recording sound device through capture and playback on a clock that moves only when a
 * test calls Advance, so the timing is exact and no sound hardware is used. A stream is opened
 * from the device, started, waited on and then read or written one period at a time, while the
 * device keeps a record of it that can be read even after the stream is gone. A period here is
 * 1280 bytes, which is 640 samples or 40 ms. The last tests need no device: they check the
 * identifier made from a device name and the conversion between decibels and gain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "port/guid.h"
#include "port/sound.h"
#include "port/sound_recorder.h"
#include "port/sound_wav.h"
#include "voice_periods.h"

using namespace Qt::StringLiterals;
using port::PeriodWait;
using port::SoundDirection;
using voice_periods::kCapture;
using voice_periods::kPlayback;
using voice_periods::kVoice;
using voice_periods::samplesOf;

namespace {

// Copies the samples in the machine's own byte order, the form in which WritePeriod takes them.
std::vector<std::uint8_t> bytesOf(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

}  // namespace

TEST(RecordingSoundDevice, CaptureRecordsTheSourceAsTheClockMoves) {
  const auto device = std::make_shared<port::RecordingSoundDevice>();
  auto clip = std::make_shared<port::PcmClip>();
  clip->format = kVoice;
  for (int i = 0; i < 960; ++i) clip->samples.push_back(std::int16_t(i));  // 1.5 periods
  device->SetCaptureSource(port::ClipSource(clip));

  auto stream = device->OpenPeriods(SoundDirection::Capture, {}, kVoice, kCapture);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->WaitPeriod(), PeriodWait::Stopped);  // not started
  ASSERT_TRUE(stream->Start());
  std::vector<std::uint8_t> period(1280);
  EXPECT_FALSE(stream->ReadPeriod(period));  // no time has passed

  // At 16 samples a millisecond, 39 ms gives 624 samples, which is short of a period. The next
  // millisecond completes the 640.
  device->Advance(39);
  EXPECT_FALSE(stream->ReadPeriod(period));
  device->Advance(1);
  ASSERT_EQ(stream->WaitPeriod(), PeriodWait::Ready);
  ASSERT_TRUE(stream->ReadPeriod(period));
  EXPECT_EQ(samplesOf(period)[0], 0);
  EXPECT_EQ(samplesOf(period)[639], 639);

  device->Advance(40);  // the rest of the clip, then silence
  ASSERT_TRUE(stream->ReadPeriod(period));
  // The second period starts at clip sample 640. The clip's last 320 samples fill its first half,
  // up to 959 at index 319, and zeros follow.
  EXPECT_EQ(samplesOf(period)[0], 640);
  EXPECT_EQ(samplesOf(period)[319], 959);
  EXPECT_EQ(samplesOf(period)[320], 0);

  // Three periods into a buffer of two: the oldest is lost, two are left.
  device->SetCaptureSource(port::ToneSource(440.0, 1000));
  device->Advance(120);
  ASSERT_TRUE(stream->ReadPeriod(period));
  ASSERT_TRUE(stream->ReadPeriod(period));
  EXPECT_FALSE(stream->ReadPeriod(period));

  stream->Stop();
  EXPECT_FALSE(stream->IsRunning());
  EXPECT_EQ(stream->WaitPeriod(), PeriodWait::Stopped);
  stream.reset();
  const auto records = device->Streams();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].direction, SoundDirection::Capture);
  // Four periods were read: two from the clip and two from the tone. The period lost to the full
  // buffer is not counted.
  EXPECT_EQ(records[0].samplesWritten, 4u * 640u);
  EXPECT_TRUE(records[0].closed);
}

TEST(RecordingSoundDevice, WaitersWakeOnTheClockAWakeOrAStop) {
  const auto device = std::make_shared<port::RecordingSoundDevice>();
  auto stream = device->OpenPeriods(SoundDirection::Capture, u"default"_s, kVoice, kCapture);
  ASSERT_TRUE(stream);
  ASSERT_TRUE(stream->Start());

  // Starts as Failed, which no wait here should return, so a check can pass only if the thread
  // stored its own result. Each result is read after the join, so the two threads never touch it
  // at once.
  PeriodWait result = PeriodWait::Failed;
  std::thread waiter([&] { result = stream->WaitPeriod(); });
  // The clock may move before or after the thread begins to wait. Both orders must give Ready.
  device->Advance(40);
  waiter.join();
  EXPECT_EQ(result, PeriodWait::Ready);

  std::vector<std::uint8_t> period(1280);
  // Takes the waiting period away, so that only the wake can end the next wait.
  ASSERT_TRUE(stream->ReadPeriod(period));
  waiter = std::thread([&] { result = stream->WaitPeriod(); });
  stream->Wake();
  waiter.join();
  EXPECT_EQ(result, PeriodWait::Stopped);
  // A wake and a stop both end the wait with Stopped, so a caller needs IsRunning to tell them
  // apart.
  EXPECT_TRUE(stream->IsRunning());  // woken, not stopped

  waiter = std::thread([&] { result = stream->WaitPeriod(); });
  stream->Stop();
  waiter.join();
  EXPECT_EQ(result, PeriodWait::Stopped);
}

TEST(RecordingSoundDevice, PlaybackKeepsWhatIsWrittenAndFreesRoomAsItPlays) {
  const auto device = std::make_shared<port::RecordingSoundDevice>();
  auto stream = device->OpenPeriods(SoundDirection::Playback, {}, kVoice, kPlayback);
  ASSERT_TRUE(stream);
  const std::vector<std::int16_t> loud(640, 20000);

  // A prefill of the whole buffer before the start; a fifth period finds no room.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(stream->WritePeriod(bytesOf(loud)));
  EXPECT_FALSE(stream->WritePeriod(bytesOf(loud)));
  EXPECT_FALSE(stream->WritePeriod(std::vector<std::uint8_t>(1000)));  // not one period
  ASSERT_TRUE(stream->Start());
  // One period of the four has now played, which frees room for exactly one more.
  device->Advance(40);
  ASSERT_EQ(stream->WaitPeriod(), PeriodWait::Ready);
  // 10 to the power of -6.02 / 20 is about 0.5, so 20000 becomes about 10000. The periods written
  // earlier keep their level.
  stream->SetGain(port::GainOfHundredthsDb(-602));  // about a half
  ASSERT_TRUE(stream->WritePeriod(bytesOf(loud)));

  const auto records = device->Streams();
  ASSERT_EQ(records.size(), 1u);
  // The record holds what was accepted, not what has played: four periods of prefill and one
  // later, without the refused writes.
  ASSERT_EQ(records[0].samples.size(), 5u * 640u);
  EXPECT_EQ(records[0].samples[0], 20000);
  EXPECT_NEAR(records[0].samples.back(), 10000, 20);
}

TEST(RecordingSoundDevice, ListsItsDevicesAndOpensOnlyThose) {
  const auto device = std::make_shared<port::RecordingSoundDevice>();
  EXPECT_EQ(device->Devices(SoundDirection::Capture),
            (std::vector<port::SoundDeviceEntry>{{u"default"_s, u"Default device"_s}}));
  EXPECT_FALSE(device->OpenPeriods(SoundDirection::Capture, u"mic"_s, kVoice, kCapture));

  device->SetDevices(SoundDirection::Capture, {{u"mic"_s, u"A microphone"_s}});
  EXPECT_TRUE(device->OpenPeriods(SoundDirection::Capture, u"mic"_s, kVoice, kCapture));
  // An empty name still opens a device although the list no longer has an entry called "default".
  EXPECT_TRUE(device->OpenPeriods(SoundDirection::Capture, {}, kVoice, kCapture));
  EXPECT_FALSE(device->OpenPeriods(SoundDirection::Capture, {}, kVoice, {1282, 2}));  // half a frame
  // A buffer of a single period is refused.
  EXPECT_FALSE(device->OpenPeriods(SoundDirection::Capture, {}, kVoice, {1280, 1}));

  device->SetDevices(SoundDirection::Playback, {});  // no device at all
  EXPECT_FALSE(device->OpenPeriods(SoundDirection::Playback, {}, kVoice, kPlayback));
}

// An empty name and "default" both give the null identifier. Other names give one that depends on
// the name alone, so it can be computed again and compared.
TEST(SoundDeviceGuid, IsNullForTheDefaultAndStableByName) {
  EXPECT_TRUE(port::SoundDeviceGuid(u"default"_s).IsNull());
  EXPECT_TRUE(port::SoundDeviceGuid({}).IsNull());
  const GUID usb = port::SoundDeviceGuid(u"hw:CARD=USB,DEV=0"_s);
  EXPECT_FALSE(usb.IsNull());
  EXPECT_EQ(usb, port::SoundDeviceGuid(u"hw:CARD=USB,DEV=0"_s));
  EXPECT_NE(usb, port::SoundDeviceGuid(u"hw:CARD=USB,DEV=1"_s));
}

TEST(SoundVolume, HundredthsOfADecibelBecomeAGainAndBack) {
  struct Case {
    int hundredthsDb;
    float gain;
  };
  // The gain is 10 to the power of hundredths / 2000: -2000 gives 0.1 and -1500 gives 10 to the
  // power of -0.75, or 0.177828. The way back must hit the integer exactly, which takes rounding,
  // since the gains listed here are themselves rounded.
  for (const Case& c : {Case{0, 1.0f}, Case{-2000, 0.1f}, Case{-1500, 0.177828f}, Case{-5000, 0.00316228f}}) {
    EXPECT_NEAR(port::GainOfHundredthsDb(c.hundredthsDb), c.gain, c.gain * 1e-4f) << c.hundredthsDb;
    EXPECT_EQ(port::HundredthsDbOfGain(c.gain), c.hundredthsDb);
  }
  // Zero gain has no logarithm, so it maps to a floor of -100 dB.
  EXPECT_EQ(port::HundredthsDbOfGain(0.0f), -10000);
}
