/*
 * Plays small generated WAV files through the sound player, with a recording device installed as
 * the default so that the samples, the gain and the way each stream ended can be checked. Streams
 * are numbered in the order in which they were opened, and the tests find a sound by that index.
 * Playback goes on while the test runs its event loop, so a test waits for a stream to close
 * before it looks at the result. A stop, by contrast, is checked without waiting.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "port/sound_player.h"
#include "port/sound_recorder.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;

namespace {

// A mono 16-bit file of `frames` samples counting up from 1.
QByteArray toneFile(int frames) {
  QByteArray data;
  for (int i = 1; i <= frames; ++i) {
    // Low byte first, as WAV stores samples: 3000 is 0x0BB8 and becomes B8 0B.
    data.append(char(i & 0xFF));
    data.append(char((i >> 8) & 0xFF));
  }
  const auto le32 = [](quint32 v) {
    const char bytes[] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    return QByteArray(bytes, 4);
  };
  // PCM, one channel, 8000 frames a second, 16000 bytes a second, 2 bytes a frame, 16 bits a
  // sample. The explicit length of 4 is needed because the literals contain zero bytes.
  const QByteArray format =
      QByteArray("\x01\x00\x01\x00", 4) + le32(8000) + le32(16000) + QByteArray("\x02\x00\x10\x00", 4);
  const QByteArray chunks = "fmt " + le32(16) + format + "data" + le32(quint32(data.size())) + data;
  // The RIFF size counts the "WAVE" tag as well as the chunks. For 3000 frames the chunks take 8 +
  // 16 + 8 + 6000 = 6032 bytes, so the size is 6036.
  return "RIFF" + le32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

class SoundPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = port::SetDefaultSoundDevice(m_device);
    m_tone = write(u"tone.wav"_s, toneFile(3000));
  }
  void TearDown() override {
    // A looping sound would outlive its test, so it is stopped before the previous device is put
    // back.
    port::StopSoundFile();
    port::SetDefaultSoundDevice(m_previous);
  }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
  }
  // Waits until the nth stream was closed (after draining, for a clip played to its end).
  bool waitClosed(std::size_t index) {
    return testing_support::runUntil([&] {
      // The size is checked first because the stream may not have been opened yet.
      const auto streams = m_device->Streams();
      return streams.size() > index && streams[index].closed;
    });
  }

  QTemporaryDir m_dir;
  std::shared_ptr<port::RecordingSoundDevice> m_device = std::make_shared<port::RecordingSoundDevice>();
  std::shared_ptr<port::SoundDevice> m_previous;
  QString m_tone;
};

TEST_F(SoundPlayer, SoundFilePlaysOnceToTheEnd) {
  ASSERT_TRUE(port::PlaySoundFile(m_tone, false));
  ASSERT_TRUE(waitClosed(0));
  const auto stream = m_device->Streams().at(0);
  EXPECT_EQ(stream.format, (port::PcmFormat{8000, 1}));
  ASSERT_EQ(stream.samples.size(), 3000u);
  EXPECT_EQ(stream.samples.front(), 1);
  EXPECT_EQ(stream.samples.back(), 3000);
  EXPECT_TRUE(stream.drained);
  EXPECT_EQ(stream.gain, 1.0f);
}

TEST_F(SoundPlayer, LoopingGoesOnUntilTheNextSoundOrAStop) {
  ASSERT_TRUE(port::PlaySoundFile(m_tone, true));
  ASSERT_TRUE(testing_support::runUntil([&] {
    const auto streams = m_device->Streams();
    // Three full passes show that the loop repeats. No fixed end is expected, so the count is a
    // minimum.
    return !streams.empty() && streams[0].samplesWritten >= 3 * 3000;
  }));
  // The next sound replaces the looping one at once, undrained.
  ASSERT_TRUE(port::PlaySoundFile(m_tone, false));
  ASSERT_TRUE(waitClosed(1));
  auto streams = m_device->Streams();
  EXPECT_TRUE(streams[0].closed);
  EXPECT_FALSE(streams[0].drained);
  EXPECT_EQ(streams[0].samples[3000], 1);  // it started over
  EXPECT_EQ(streams[1].samplesWritten, 3000u);

  ASSERT_TRUE(port::PlaySoundFile(m_tone, true));
  port::StopSoundFile();
  // Fetched again because the earlier copy does not contain the third stream.
  streams = m_device->Streams();
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_TRUE(streams[2].closed);
  EXPECT_FALSE(streams[2].drained);
}

TEST_F(SoundPlayer, FilesThatAreNotSoundsPlayNothingAndStopThePreviousSound) {
  ASSERT_TRUE(port::PlaySoundFile(m_tone, true));
  QString error;
  // A header of 12 bytes with no chunks after it; its size field of 4 covers just "WAVE".
  EXPECT_FALSE(port::PlaySoundFile(write(u"bad.wav"_s, QByteArray("RIFF\x04\0\0\0WAVE", 12)), false, &error));
  EXPECT_EQ(error, u"no data chunk"_s);
  EXPECT_FALSE(port::PlaySoundFile(m_dir.filePath(u"missing.wav"_s), false));
  // Zero is the failure value, so a valid media handle is never 0.
  EXPECT_EQ(port::OpenMediaFile(m_dir.filePath(u"missing.wav"_s), &error), 0u);
  EXPECT_EQ(error, u"file cannot be read"_s);
  // Only the looping sound ever reached the device, and it was stopped.
  const auto streams = m_device->Streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_TRUE(streams[0].closed);
}

TEST_F(SoundPlayer, MediaDevicesPlayBesideTheSoundFileUntilClosed) {
  const DWORD first = port::OpenMediaFile(m_tone);
  // Ten frames last little more than a millisecond, so this one soon plays to its end. It is
  // played first and therefore gets stream 0, although it was opened second.
  const DWORD second = port::OpenMediaFile(write(u"short.wav"_s, toneFile(10)));
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(m_device->StreamCount(), 0u);  // opened, not playing

  EXPECT_TRUE(port::PlayMedia(second));
  ASSERT_TRUE(waitClosed(0));
  EXPECT_EQ(m_device->Streams()[0].samplesWritten, 10u);

  EXPECT_TRUE(port::PlayMedia(first));
  // Closing a device that is still playing ends its stream at once, and the handle can no longer
  // be played.
  port::CloseMedia(first);
  EXPECT_TRUE(m_device->Streams().at(1).closed);
  EXPECT_FALSE(port::PlayMedia(first));
  port::CloseMedia(first);  // twice: ignored
  port::CloseMedia(0);
  port::CloseMedia(second);
  EXPECT_FALSE(port::PlayMedia(second));
}

}  // namespace
