/*
 * Runs the sound device interface against a recording device, whose streams keep what was written,
 * and against ALSA devices. A device's open gives a stream, or a false value for a format or name
 * it refuses; samples then go through Write, changed by the gain in force, and Drain plays out
 * what is left. Where a test looks at the samples, it first destroys the stream and reads the
 * result afterwards.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "port/sound.h"
#include "port/sound_recorder.h"

using namespace Qt::StringLiterals;
using port::PcmFormat;

TEST(Sound, GainScalesAndSaturatesWhatReachesTheDevice) {
  const auto device = std::make_shared<port::RecordingSoundDevice>();
  auto stream = device->open({8000, 2});
  ASSERT_TRUE(stream);
  const std::vector<std::int16_t> samples{1000, -1000, 20000, -20000};
  ASSERT_TRUE(stream->Write(samples));
  // A gain counts only for the writes that follow it: the first block is recorded as it was, the
  // second halved, the third doubled, with 20000 * 2 = 40000 held at 32767 and -40000 at -32768.
  stream->SetGain(0.5f);
  ASSERT_TRUE(stream->Write(samples));
  stream->SetGain(2.0f);
  ASSERT_TRUE(stream->Write(samples));
  // A refused write must leave nothing behind: the samples checked below are exactly the twelve
  // values of the three good writes.
  EXPECT_FALSE(stream->Write(std::vector<std::int16_t>{1, 2, 3}));  // one and a half frames
  stream->SetGain(-1.0f);
  EXPECT_EQ(stream->Gain(), 0.0f);
  stream->SetGain(1000.0f);
  EXPECT_EQ(stream->Gain(), port::SoundStream::kMaxGain);
  stream->Drain();
  // Destroying the stream is what closes it, so this has to come before the closed flag is
  // checked.
  stream.reset();

  const auto streams = device->Streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].format, (PcmFormat{8000, 2}));
  EXPECT_EQ(streams[0].samples, (std::vector<std::int16_t>{1000, -1000, 20000, -20000,  //
                                                           500, -500, 10000, -10000,    //
                                                           2000, -2000, 32767, -32768}));
  EXPECT_EQ(streams[0].gain, 2.0f);
  EXPECT_TRUE(streams[0].drained);
  EXPECT_TRUE(streams[0].closed);
}

TEST(Sound, DevicesRefuseFormatsOutsideTheirRange) {
  const auto device = std::make_shared<port::RecordingSoundDevice>();
  // Each format has one bad value: rate 0, no channels, nine channels, or a rate of 384001.
  for (const PcmFormat format : {PcmFormat{0, 1}, PcmFormat{8000, 0}, PcmFormat{8000, 9}, PcmFormat{384001, 1}})
    EXPECT_FALSE(device->open(format)) << format.sampleRate << "/" << format.channels;
  EXPECT_FALSE(port::MakeAlsaSoundDevice(u"null"_s)->open({0, 1}));
  EXPECT_EQ(device->StreamCount(), 0u);
}

TEST(Sound, DefaultDeviceCanBeReplacedAndRestored) {
  const auto recorder = std::make_shared<port::RecordingSoundDevice>();
  const auto previous = port::SetDefaultSoundDevice(recorder);
  EXPECT_EQ(port::DefaultSoundDevice(), recorder);
  // Setting a device returns the one it replaces, so putting the old one back hands out the
  // recorder.
  EXPECT_EQ(port::SetDefaultSoundDevice(previous), recorder);
  EXPECT_NE(port::DefaultSoundDevice(), recorder);
  EXPECT_TRUE(port::DefaultSoundDevice());
}

// ALSA's "null" and "file" devices need no hardware and no sound server.
TEST(Sound, AlsaStreamsPlayOnTheNullAndFileDevices) {
  const std::vector<std::int16_t> samples{100, -100, 200, -200, 300, -300};
  auto discard = port::MakeAlsaSoundDevice(u"null"_s)->open({44100, 2});
  ASSERT_TRUE(discard);
  EXPECT_TRUE(discard->Write(samples));
  discard->Drain();

  QTemporaryDir dir;
  const QString path = dir.filePath(u"out.raw"_s);
  {
    // The stream lives only in this block, so it is closed before the file is read back.
    auto stream = port::MakeAlsaSoundDevice(u"file:FILE=%1,FORMAT=raw"_s.arg(path))->open({44100, 2});
    ASSERT_TRUE(stream);
    stream->SetGain(2.0f);
    ASSERT_TRUE(stream->Write(samples));
    stream->Drain();
  }
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  // The raw file has no header: six samples make 12 bytes. The check also keeps the pointer read
  // below within the array.
  ASSERT_EQ(bytes.size(), qsizetype(samples.size() * 2));
  const auto* played = reinterpret_cast<const std::int16_t*>(bytes.constData());
  EXPECT_EQ(std::vector<std::int16_t>(played, played + samples.size()),
            (std::vector<std::int16_t>{200, -200, 400, -400, 600, -600}));

  EXPECT_FALSE(port::MakeAlsaSoundDevice(u"no-such-device"_s)->open({44100, 2}));
}
