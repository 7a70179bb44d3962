// The ALSA backend on ALSA's "null" and "file" devices, from a configuration of the test's own
// (ALSA_CONFIG_PATH), so that no hardware and no sound server is needed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <QFile>
#include <QTemporaryDir>

#include "port/sound.h"
#include "voice_periods.h"

using namespace Qt::StringLiterals;
using port::PeriodWait;
using port::SoundDirection;
using voice_periods::kCapture;
using voice_periods::kPlayback;
using voice_periods::kVoice;
using voice_periods::samplesOf;

namespace {

// Each test gets its own temporary directory with a recording, an ALSA configuration that refers
// to it, and a device made after that configuration is in place. The directory is declared before
// the device, so it is destroyed after it and the files outlast the device object.
class AlsaPeriods : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    QByteArray recorded;
    // Three periods of 640 samples, where sample n holds n - 1000. A value therefore tells its
    // position in the file: the first is -1000 and the last, at 1919, is 919.
    for (int i = 0; i < 3 * 640; ++i) {
      const auto sample = std::int16_t(i - 1000);
      recorded.append(reinterpret_cast<const char*>(&sample), 2);
    }
    write(u"recorded.raw"_s, recorded);
    // The file device reads its capture from recorded.raw and writes its playback to played.raw,
    // with the null device as its slave. The hint is what puts it in the device list, under the
    // description that the list test expects.
    const QByteArray config = QByteArrayLiteral(
                                  "pcm.null { type null }\n"
                                  "pcm.zv_test_file {\n"
                                  "  type file\n  slave.pcm { type null }\n  format raw\n") +
                              "  file \"" + m_dir.filePath(u"played.raw"_s).toUtf8() + "\"\n" + "  infile \"" +
                              m_dir.filePath(u"recorded.raw"_s).toUtf8() + "\"\n" +
                              "  hint { show on description \"Test file device\" }\n}\n";
    write(u"asound.conf"_s, config);
    ::setenv("ALSA_CONFIG_PATH", m_dir.filePath(u"asound.conf"_s).toUtf8().constData(), 1);
    // The environment variable has to be set before ALSA reads its configuration, so the device is
    // made last. The name given here is the one that an empty device name opens.
    m_device = port::MakeAlsaSoundDevice(u"null"_s);
  }
  void TearDown() override { ::unsetenv("ALSA_CONFIG_PATH"); }

  // Returns void because the ASSERT macros leave the function with a plain return.
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(m_dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  QTemporaryDir m_dir;
  std::shared_ptr<port::SoundDevice> m_device;
};

TEST_F(AlsaPeriods, ListsTheDefaultAndTheHintedDevices) {
  const auto devices = m_device->Devices(SoundDirection::Capture);
  ASSERT_GE(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, u"default"_s);
  EXPECT_NE(std::find(devices.begin(), devices.end(), port::SoundDeviceEntry{u"zv_test_file"_s, u"Test file device"_s}),
            devices.end());
  // An unknown name gives a null stream, not a fallback to the default.
  EXPECT_FALSE(m_device->OpenPeriods(SoundDirection::Capture, u"no_such_device"_s, kVoice, kCapture));
}

TEST_F(AlsaPeriods, NullDeviceCapturesSilenceAndTakesPlayback) {
  auto capture = m_device->OpenPeriods(SoundDirection::Capture, {}, kVoice, kCapture);  // the default: "null"
  ASSERT_TRUE(capture);
  ASSERT_TRUE(capture->Start());
  ASSERT_EQ(capture->WaitPeriod(), PeriodWait::Ready);
  // Filled with 0xAA so that the zeros checked below must come from the read, not from the
  // vector's initial state.
  std::vector<std::uint8_t> period(1280, 0xAA);
  ASSERT_TRUE(capture->ReadPeriod(period));
  EXPECT_EQ(period, std::vector<std::uint8_t>(1280, 0));
  capture->Stop();
  EXPECT_EQ(capture->WaitPeriod(), PeriodWait::Stopped);

  auto playback = m_device->OpenPeriods(SoundDirection::Playback, u"null"_s, kVoice, kPlayback);
  ASSERT_TRUE(playback);
  // Three periods go in before the start, so the stream has sound to play when it begins.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(playback->WritePeriod(period));
  ASSERT_TRUE(playback->Start());
  ASSERT_EQ(playback->WaitPeriod(), PeriodWait::Ready);
  EXPECT_TRUE(playback->WritePeriod(period));
  // No wait takes this wake before the stop. The wait after the restart must still report Ready,
  // so a wake left from the earlier run may not end it.
  playback->Wake();
  playback->Stop();
  // A stopped stream takes the prefill of its next start.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(playback->WritePeriod(period)) << i;
  ASSERT_TRUE(playback->Start());
  EXPECT_EQ(playback->WaitPeriod(), PeriodWait::Ready);
  playback->Stop();
}

// ALSA's "null" device takes and gives periods as fast as they are asked for: the stream
// moves them no faster than the sound lasts, so a loop that reads all that is ready ends and
// a waiting loop does not spin.
TEST_F(AlsaPeriods, NullDeviceMovesPeriodsNoFasterThanRealTime) {
  constexpr int kPeriods = 12;
  constexpr auto kPeriodLength = std::chrono::milliseconds(40);  // 1280 bytes at 32000 bytes a second
  const struct {
    SoundDirection direction;
    port::PeriodLayout layout;
  } cases[] = {{SoundDirection::Capture, kCapture}, {SoundDirection::Playback, kPlayback}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.direction));
    auto stream = m_device->OpenPeriods(c.direction, u"null"_s, kVoice, c.layout);
    ASSERT_TRUE(stream);
    std::vector<std::uint8_t> period(1280);
    // Taken before the start, so the measured time covers the whole run. Only a lower bound is
    // checked, which means a slow machine cannot fail the test.
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(stream->Start());
    int moved = 0;
    while (moved < kPeriods) {
      ASSERT_EQ(stream->WaitPeriod(), PeriodWait::Ready);
      if (c.direction == SoundDirection::Playback) {
        ASSERT_TRUE(stream->WritePeriod(period));
        ++moved;
        continue;
      }
      // The loop allows one read more than the buffer holds. With two periods, a third successful
      // read makes burst 3 and fails the assertion, where an unbounded loop on a device that never
      // runs dry would hang.
      int burst = 0;
      while (burst <= c.layout.periodCount && stream->ReadPeriod(period)) ++burst;
      ASSERT_LE(burst, c.layout.periodCount) << "reads never ran dry";
      moved += burst;
    }
    // At most a buffer ahead of the clock, with a little room for a device that runs fast.
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    // A full buffer may move at once, and one more period is allowed for where the run starts and
    // ends. For capture with two periods this is (12 - 2 - 1) * 40 ms = 360 ms, and nine tenths of
    // it is 324 ms. For playback with four it is 280 ms, cut to 252 ms.
    EXPECT_GE(elapsed, (kPeriods - c.layout.periodCount - 1) * kPeriodLength * 9 / 10);
    stream->Stop();
  }
}

TEST_F(AlsaPeriods, FileDeviceCapturesItsInputAndWritesWhatIsPlayed) {
  auto capture = m_device->OpenPeriods(SoundDirection::Capture, u"zv_test_file"_s, kVoice, kCapture);
  ASSERT_TRUE(capture);
  ASSERT_TRUE(capture->Start());
  std::vector<std::uint8_t> period(1280);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(capture->WaitPeriod(), PeriodWait::Ready);
    ASSERT_TRUE(capture->ReadPeriod(period));
    const auto samples = samplesOf(period);
    // Period 0 runs from -1000 to -361 and period 1 from -360 to 279, so a lost, repeated or
    // shifted sample at either edge shows up.
    EXPECT_EQ(samples.front(), std::int16_t(i * 640 - 1000));
    EXPECT_EQ(samples.back(), std::int16_t(i * 640 + 639 - 1000));
  }
  capture.reset();

  {
    // The inner scope destroys the stream before played.raw is read back.
    auto playback = m_device->OpenPeriods(SoundDirection::Playback, u"zv_test_file"_s, kVoice, kPlayback);
    ASSERT_TRUE(playback);
    // Set before the first write, because the gain takes effect on the samples as they are
    // written.
    playback->SetGain(2.0f);
    std::vector<std::int16_t> samples(640);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t(i);
    std::memcpy(period.data(), samples.data(), period.size());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(playback->WritePeriod(period));
    ASSERT_TRUE(playback->Start());
    ASSERT_EQ(playback->WaitPeriod(), PeriodWait::Ready);
    ASSERT_TRUE(playback->WritePeriod(period));
  }
  QFile played(m_dir.filePath(u"played.raw"_s));
  ASSERT_TRUE(played.open(QIODevice::ReadOnly));
  const QByteArray bytes = played.readAll();
  // Four periods were written, but only three are required to have reached the file.
  ASSERT_GE(bytes.size(), 3 * 1280);
  std::vector<std::int16_t> first(640);
  std::memcpy(first.data(), bytes.constData(), 1280);
  // Sample 0 is zero at any gain, so it proves nothing. Sample 1 becomes 2 and sample 639 becomes
  // 1278.
  EXPECT_EQ(first[1], 2);
  EXPECT_EQ(first[639], 1278);
}

}  // namespace
