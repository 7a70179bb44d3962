/*
 * Drives the relay directly with a fake player that notes the size of each block it is handed, so
 * both the grouping and the starts and stops can be checked without a network.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/music_relay.h"
#include "media/media_commands.h"
#include "testing/stubs/fake_tonejack.h"

namespace audio {
namespace {

using namespace MediaProtocol;

using testing_stubs::FakeTonejack;

class MusicRelayTest : public ::testing::Test {
 protected:
  // A file of `count` chunks of `size` bytes, each chunk's seq its index and time the count.
  void SendFile(int count, int size) {
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(relay.OnContent(kMusicChunk, DWORD(i), DWORD(count), QByteArray(size, char('0' + i))), 0);
  }

  ComPtr<FakeTonejack> player = FakeTonejack::Make();
  bool served = true;
  // Stands in for the service lookup. A pointer handed out this way carries a reference of its own
  // under COM rules, hence the AddRef; clearing served makes the player unavailable.
  CMusicRelay relay{[this](REFIID riid, void** out) -> HRESULT {
    if (!served || riid != uuidof<ITonejackMgr>()) return E_NOINTERFACE;
    *out = static_cast<ITonejackMgr*>(player.get());
    player->AddRef();
    return S_OK;
  }};
};

TEST_F(MusicRelayTest, AFileReachesThePlayerWhenTheBufferWouldFillAndAtItsLastChunk) {
  SendFile(4, 15360);
  EXPECT_EQ(player->prepared, 1);  // the first chunk started the stopped player
  EXPECT_EQ(player->handed, (std::vector<int>{46080, 15360}));
  // The second block begins after the first 46,080 bytes and holds just the fourth chunk.
  EXPECT_EQ(player->bytes.mid(46080), QByteArray(15360, '3'));
  EXPECT_EQ(relay.Gathered(), 0);

  player->handed.clear();
  // 2,000 bytes stay far below the limit, so it is the last chunk's seq, 1 + 1 == 2, that sends
  // them on.
  SendFile(2, 1000);  // a short file goes whole at its end
  EXPECT_EQ(player->handed, (std::vector<int>{2000}));
}

TEST_F(MusicRelayTest, StartAndStopDriveThePlayerAndAPlayerThatWillNotStartGetsNothing) {
  EXPECT_EQ(relay.OnContent(kMusicStart, 0, 0, {}), 0);
  EXPECT_TRUE(player->playing);
  EXPECT_EQ(relay.OnContent(kMusicStart, 0, 0, {}), 0);
  EXPECT_EQ(player->prepared, 1);  // already playing
  EXPECT_EQ(relay.OnContent(kMusicStop, 0, 0, {}), 0);
  EXPECT_FALSE(player->playing);
  EXPECT_EQ(relay.OnContent(kMusicStop, 0, 0, {}), 0);
  // The second stop found the player stopped already and did not reach it.
  EXPECT_EQ(player->stops, 1);

  // The player is stopped at this point, so each chunk tries to start it, fails and is dropped;
  // nothing is gathered for later.
  player->startWorks = false;
  SendFile(2, 100);
  EXPECT_TRUE(player->handed.empty());
  EXPECT_EQ(relay.Gathered(), 0);

  served = false;
  EXPECT_EQ(relay.OnContent(kMusicChunk, 0, 1, "x"), E_FAIL);
}

// The 10 gathered bytes go first, because 10 + 61,441 exceeds the limit, and the large chunk
// follows without entering the buffer. With time at 3 neither chunk is the last, so the end of a
// file plays no part here.
TEST_F(MusicRelayTest, AChunkLargerThanTheBufferGoesToThePlayerAsItIs) {
  EXPECT_EQ(relay.OnContent(kMusicChunk, 0, 3, QByteArray(10, 'a')), 0);
  EXPECT_EQ(relay.OnContent(kMusicChunk, 1, 3, QByteArray(CMusicRelay::kBufferSize + 1, 'b')), 0);
  EXPECT_EQ(player->handed, (std::vector<int>{10, CMusicRelay::kBufferSize + 1}));
  EXPECT_EQ(relay.Gathered(), 0);
}

}  // namespace
}  // namespace audio
