#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <QFile>
#include <QTemporaryDir>

#include "player/player.h"
#include "player/tune_clock.h"
#include "port/sound.h"

namespace tunebox {
namespace {

// The received music on the real ALSA backend: its "file" device keeps what it is given.
TEST(AlsaPlay, StreamedMusicReachesTheAlsaFileDevice) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("played.raw"));
  const auto previous =
      port::SetDefaultSoundDevice(port::MakeAlsaSoundDevice(QStringLiteral("file:FILE=%1,FORMAT=raw").arg(path)));
  {
    Player player(SystemTuneClock());
    player.Configure(true, true);
    ASSERT_TRUE(player.Start(Player::kStreamMode));
    std::ifstream in(ZV_TUNEBOX_FIXTURES "/tone_mpeg1_stereo.mp3", std::ios::binary);
    const std::vector<std::uint8_t> mp3{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(player.AddData(mp3));
    // Half a second of stereo at 44100 Hz after the first 0.1 s, within a generous limit.
    constexpr qint64 kWanted = (4410 + 22050) * 4;
    for (int i = 0; i < 600 && QFile(path).size() < kWanted; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    player.Stop();
  }
  port::SetDefaultSoundDevice(previous);

  QFile played(path);
  ASSERT_TRUE(played.open(QIODevice::ReadOnly));
  const QByteArray bytes = played.readAll();
  ASSERT_GE(bytes.size(), (4410 + 22050) * 4);
  std::vector<std::int16_t> samples(std::size_t(bytes.size()) / 2);
  std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
  int crossings = 0;  // rising, on the left channel
  for (std::size_t frame = 4411; frame < 4410 + 22050; ++frame)
    if (samples[(frame - 1) * 2] < 0 && samples[frame * 2] >= 0) ++crossings;
  EXPECT_NEAR(crossings * 2, 1000, 20);
}

}  // namespace
}  // namespace tunebox
