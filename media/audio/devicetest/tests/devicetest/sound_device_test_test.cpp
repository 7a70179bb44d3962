/*
 * Runs the device test with its real threads and codec on a recording sound device whose clock the
 * tests move with Advance. Because the work happens on other threads, the tests wait with runUntil
 * for its results. Those are the level messages, gathered in a vector by the window procedure, and
 * the samples the device recorded for playback.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "devicetest/sound_device_test.h"
#include "port/messages.h"
#include "port/sound.h"
#include "port/sound_recorder.h"
#include "port/sound_wav.h"
#include "testing/event_loop.h"
#include "testing/tone_strength.h"

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace {

// Finds the vector through the window's user data, so the vector must outlive the window.
LRESULT keepLevels(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == audio::CSoundDeviceTest::kLevelMessage)
    reinterpret_cast<std::vector<int>*>(GetWindowLongPtr(window, GWLP_USERDATA))->push_back(int(wParam));
  return 0;
}

// The test on the test sound device, with a window that keeps the level messages.
class SoundDeviceTestTest : public ::testing::Test {
 protected:
  // The device member is declared before m_previous and therefore exists when this initializer
  // uses it.
  SoundDeviceTestTest() : m_previous(port::SetDefaultSoundDevice(device)) {
    window = CreateMessageWindow(u"LevelMeterStandIn", keepLevels, &levels);
  }
  ~SoundDeviceTestTest() override {
    // Stopped before the window goes, since the capture thread posts to it; the previous default
    // device returns last.
    test.Stop();
    DestroyWindow(window);
    port::SetDefaultSoundDevice(m_previous);
  }

  // The next captured period holds only `value`.
  void captureConstant(std::int16_t value) {
    auto clip = std::make_shared<port::PcmClip>();
    clip->format = {8000, 2};
    // At 32000 bytes a second (12800 are 0.4 s), 640 samples are 1280 bytes or 40 ms, exactly the
    // step the clock takes below.
    clip->samples.assign(640, value);
    device->SetCaptureSource(port::ClipSource(clip));
    device->Advance(40);
  }

  // The samples of the first playback stream, or an empty vector while none has been opened.
  std::vector<std::int16_t> played() const {
    for (const port::RecordedStream& stream : device->Streams())
      if (stream.direction == port::SoundDirection::Playback) return stream.samples;
    return {};
  }

  const std::shared_ptr<port::RecordingSoundDevice> device = std::make_shared<port::RecordingSoundDevice>();
  std::vector<int> levels;
  HWND window = nullptr;
  audio::CSoundDeviceTest test;

 private:
  std::shared_ptr<port::SoundDevice> m_previous;
};

TEST_F(SoundDeviceTestTest, EachCapturedBlockReportsItsPeakAfterTheGain) {
  test.SetGain(5);  // a start sets 30 again
  ASSERT_TRUE(test.Start(window, GUID{}, GUID{}));
  EXPECT_EQ(test.Gain(), 30);

  struct Case {
    int gain;  // 0: as it is
    std::int16_t value;
    int peak;
  };
  // With the starting gain of 30, 1334 becomes 40020 and is cut to 32767. -100 becomes -3000 and
  // -2000 is cut to -32768, yet both report 0 because the peak starts there. The zero-gain cases
  // must come first, as a gain set by a later case stays.
  for (const Case& c :
       {Case{0, 1334, 32767}, Case{0, -100, 0}, Case{0, -2000, 0}, Case{2, 1000, 2000}, Case{1, 32767, 32767}}) {
    if (c.gain) test.SetGain(c.gain);
    // Taken before the capture, so that levels[before] is the message this period causes.
    const std::size_t before = levels.size();
    captureConstant(c.value);
    ASSERT_TRUE(runUntil([&] { return levels.size() > before; }));
    EXPECT_EQ(levels[before], c.peak) << c.value;
  }
}

TEST_F(SoundDeviceTestTest, TheMicrophoneIsHeardThroughTheSpeakers) {
  device->SetCaptureSource(port::ToneSource(440.0, 300));
  ASSERT_TRUE(test.Start(window, GUID{}, GUID{}));
  EXPECT_TRUE(test.Start(window, GUID{}, GUID{}));  // running already: nothing changes
  EXPECT_TRUE(test.SetVolume(100));
  // The clock moves one period at a time, once the test has reported the last one: a loaded
  // machine must not let the capture overrun and cut the tone.
  std::size_t periods = 0;
  ASSERT_TRUE(runUntil(
      [&] {
        if (levels.size() >= periods) {
          device->Advance(40);
          ++periods;
        }
        return played().size() >= 16000;
      },
      60000));
  test.Stop();
  for (const port::RecordedStream& stream : device->Streams()) EXPECT_TRUE(stream.closed);
  // Two streams in all show that the second Start opened none.
  EXPECT_EQ(device->StreamCount(), 2u);

  const std::vector<std::int16_t> sound = played();
  // Leaves out the first 1600 samples, 0.1 s, so that the beginning of the sound does not weigh on
  // the measurement.
  const std::vector<std::int16_t> steady(sound.begin() + 1600, sound.end());
  const double at440 = testing_support::strengthAt(steady, 440.0);
  EXPECT_GT(at440, 0.25);
  for (double other : {300.0, 600.0, 880.0}) EXPECT_LT(testing_support::strengthAt(steady, other), at440 / 10) << other;
}

TEST_F(SoundDeviceTestTest, AMissingDeviceFailsTheStart) {
  device->SetDevices(port::SoundDirection::Capture, {});
  EXPECT_FALSE(test.Start(window, GUID{}, GUID{}));
  // Needed between the attempts: a failed start keeps its device ids, and the next one takes new
  // ids only after a Stop.
  test.Stop();

  device->SetDevices(port::SoundDirection::Capture, {{u"mic"_s, u"A microphone"_s}});
  EXPECT_FALSE(test.Start(window, port::SoundDeviceGuid(u"webcam"_s), GUID{}));
  test.Stop();
  EXPECT_TRUE(test.Start(window, port::SoundDeviceGuid(u"mic"_s), GUID{}));
  test.Stop();
  // Includes playback streams that a failed start may have opened before it gave up.
  for (const port::RecordedStream& stream : device->Streams()) EXPECT_TRUE(stream.closed);
}

}  // namespace
