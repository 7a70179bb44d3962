/*
 * Builds a small wave file in memory, plays it through a recording device and checks the samples
 * that arrive. The same call must accept an empty path as a stop and refuse a broken or missing
 * file. The default sound device is shared by the whole process, so the test puts the previous one
 * back at the end.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "kernel/web/misc_util_kernel.h"
#include "port/sound_player.h"
#include "port/sound_recorder.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;

namespace {

// Low byte first, as the wave format needs: 1000 is 0x03E8 and becomes E8 03.
QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); }
QByteArray le32(quint32 v) { return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16)); }

// A mono 8 kHz 16-bit wave file of `frames` samples of one value.
QByteArray waveFile(int frames) {
  QByteArray data;
  for (int i = 0; i < frames; ++i) data += le16(1000);
  // Uncompressed, one channel, 8000 samples a second, 16000 bytes a second, 2 bytes a frame, 16
  // bits a sample.
  const QByteArray fmt = "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
  const QByteArray chunks = fmt + "data" + le32(quint32(data.size())) + data;
  // The size field counts "WAVE" and the chunks but not the first 8 bytes. 400 frames make 800
  // data bytes, 832 with both chunks, so 836 is written.
  return "RIFF" + le32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

TEST(PlaySoundFile, PlaysAWaveFileStopsOnEmptyPathAndRefusesGarbage) {
  auto device = std::make_shared<port::RecordingSoundDevice>();
  const auto previous = port::SetDefaultSoundDevice(device);
  QTemporaryDir dir;
  const QString good = dir.filePath(u"tone.wav"_s);
  const QString bad = dir.filePath(u"bad.wav"_s);
  {
    // The block closes both files, so their contents are on disk before they are played.
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(waveFile(400));
    QFile g(bad);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("not a wave file");
  }

  EXPECT_EQ(MiscUtilKernel::PlaySoundFile(good, 0x0001), TRUE);
  EXPECT_TRUE(testing_support::runUntil([&] {
    const auto streams = device->Streams();
    return !streams.empty() && streams.front().samplesWritten >= 400;
  }));
  EXPECT_EQ(device->Streams().front().samples.front(), 1000);
  EXPECT_EQ(MiscUtilKernel::PlaySoundFile(QString(), 0), TRUE);
  EXPECT_EQ(MiscUtilKernel::PlaySoundFile(bad, 0), FALSE);
  EXPECT_EQ(MiscUtilKernel::PlaySoundFile(dir.filePath(u"missing.wav"_s), 0), FALSE);
  // Stops playback before the recording device is replaced.
  port::StopSoundFile();
  port::SetDefaultSoundDevice(previous);
}

}  // namespace
