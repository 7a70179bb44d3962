// A teacher records her lesson: Alice, whose microphone captures a tone from her sound device,
// starts a lesson, turns her video on (her virtual camera grabs a window of a known colour in
// the middle of the screen), presses the group window's record button, saves the recording in
// her home through the save dialog, records for a few seconds and presses the button again.
// The file then plays: an H.264 picture stream showing the colour and a sound stream carrying
// the tone, as long as the recording ran. The lesson's video belongs on a real screen: the run under Xvfb
// (ZV_E2E_PLATFORM=xcb) takes the scenario, the offscreen run skips it.
#include <cstdint>
#include <optional>
#include <vector>

#include <QThread>
#include <QtEndian>

#include "lecture_fixture.h"
#include "testing/log_reader.h"
#include "testing/media/avi_contents.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr unsigned long kRecordingMs = 4000;
constexpr double kLengthMarginSeconds = 1.0;

// The tick of the client log's first entry reading `text`; nothing while there is none.
std::optional<std::uint32_t> loggedAt(const TestHome& home, const QString& text) {
  for (const testing_log::LogEntry& entry : testing_log::readLogFile(home.logFile()))
    if (entry.text.contains(text)) return entry.tick;
  return std::nullopt;
}

// 16-bit little-endian stereo frames carrying `samples` on both channels.
QByteArray stereoFrames(const std::vector<std::int16_t>& samples) {
  QByteArray frames;
  for (const std::int16_t sample : samples) {
    const qint16 little = qToLittleEndian(qint16(sample));
    for (int channel = 0; channel < 2; ++channel) frames.append(reinterpret_cast<const char*>(&little), 2);
  }
  return frames;
}

// The known colour's Y, U and V (BT.601, limited range), and how far a decoded picture may stray.
constexpr int kKnownYuv[3] = {107, 155, 187};
constexpr int kYuvSlack = 16;

TEST_F(LessonVideoTest, TheTeachersRecordingPlaysWithHerScreenAndSound) {
  if (qEnvironmentVariable("ZV_E2E_PLATFORM") != u"xcb"_s) GTEST_SKIP() << "the lesson's video needs an X server";
  const QString input = m_home.path(u"tone.raw"_s);
  ASSERT_TRUE(writeFile(input, tone(60)));
  ASSERT_TRUE(useFileDevice(m_home, input));
  ASSERT_TRUE(showKnownWindow());
  ASSERT_NO_FATAL_FAILURE(aliceTeachesAndBobJoins());
  ASSERT_NO_FATAL_FAILURE(aliceTurnsHerVideoOn());

  const QString file = m_home.path(u"lesson.avi"_s);
  ASSERT_TRUE(
      m_client.waitUntil([&] { return m_client.control(groupWindow(), kRecordButton)[u"enabled"_s].toBool(); }));
  ASSERT_TRUE(m_client.answerNextFileDialog(file));
  m_client.click(groupWindow(), kRecordButton);
  std::optional<std::uint32_t> started, stopped;
  ASSERT_TRUE(m_client.waitUntil([&] { return (started = loggedAt(m_home, u"StartAsFile OK"_s)).has_value(); }));
  QThread::msleep(kRecordingMs);
  m_client.click(groupWindow(), kRecordButton);
  // The recording ends where the stop begins; the file is whole once the stop is through.
  ASSERT_TRUE(m_client.waitUntil([&] { return loggedAt(m_home, u"StopAsFile OK"_s).has_value(); }));
  stopped = loggedAt(m_home, u"Stop Storage"_s);
  ASSERT_TRUE(stopped.has_value());

  const double recordedSeconds = (*stopped - *started) / 1000.0;
  const testing_media::AviContents avi = testing_media::ReadAvi(file.toStdString());
  ASSERT_TRUE(avi.opened) << file.toStdString();
  EXPECT_EQ(avi.format, "avi");
  EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_H264);
  EXPECT_EQ(avi.width, 504);
  EXPECT_EQ(avi.height, 376);
  EXPECT_TRUE(avi.audioCodec == AV_CODEC_ID_MP3 || avi.audioCodec == AV_CODEC_ID_PCM_S16LE) << avi.audioCodec;
  EXPECT_EQ(avi.sampleRate, 8000);
  EXPECT_EQ(avi.channels, 2);
  EXPECT_NEAR(avi.duration, recordedSeconds, kLengthMarginSeconds);
  EXPECT_NEAR(avi.VideoSeconds(), recordedSeconds, kLengthMarginSeconds);
  EXPECT_NEAR(avi.AudioSeconds(), recordedSeconds, kLengthMarginSeconds);
  // The picture is what her camera grabbed: the known window. The recording's first pictures may
  // come before the camera's first frame reached it (they are black then), so look at the last.
  for (int channel = 0; channel < 3; ++channel)
    EXPECT_NEAR(avi.lastCentre[channel], kKnownYuv[channel], kYuvSlack) << "channel " << channel;
  // The sound is what her microphone captured: the tone.
  EXPECT_GT(toneShare(stereoFrames(avi.leftChannel)), 0.5)
      << avi.leftChannel.size() << " samples, codec " << avi.audioCodec;
}

}  // namespace
}  // namespace e2e
