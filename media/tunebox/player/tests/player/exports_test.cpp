/*
 * Drives the C interface against the process-wide player and checks list changes, the queue limit,
 * the sink's calls and which threads run. Because that player outlives each test, the fixture
 * resets it both before and after. A recording sink collects the kinds it is called with, and
 * taking them also empties the record.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "player/player.h"
#include "tunebox/tunebox.h"

namespace tunebox {
namespace {

// The sink can be called from the file thread as well as from the test's own thread.
std::mutex g_sinkLock;
std::vector<int> g_kinds;

void recordKind(const unsigned char*, unsigned int, int kind) {
  const std::lock_guard guard(g_sinkLock);
  g_kinds.push_back(kind);
}

std::vector<int> takeKinds() {
  const std::lock_guard guard(g_sinkLock);
  return std::exchange(g_kinds, {});
}

// The process-wide player, stopped and emptied around each test.
class Exports : public testing::Test {
 protected:
  Exports() { reset(); }
  ~Exports() override { reset(); }
  static void reset() {
    (void)PlayStop_mp3();
    (void)PlayListClean(nullptr);
    (void)PlayConfig(0, 1);
    // Comes last, since the stop above may itself send the sink a final kind.
    takeKinds();
  }
};

TEST_F(Exports, NullArgumentsAndListChanges) {
  EXPECT_TRUE(PlayInit(nullptr, nullptr));
  EXPECT_FALSE(PlayListAdd(nullptr));
  EXPECT_FALSE(PlayListDelete(nullptr));
  for (const char* path : {"/a.mp3", "/b.mp3", "/a.mp3", "/c.mp3"}) EXPECT_TRUE(PlayListAdd(path));
  EXPECT_TRUE(PlayListDelete("/missing.mp3"));
  // Removes only the first of the two equal entries, so the second "/a.mp3" stays behind "/b.mp3".
  EXPECT_TRUE(PlayListClean("/a.mp3"));
  EXPECT_TRUE(PlayListClean("/a.mp"));  // equal paths only
  EXPECT_EQ(ProcessPlayer().List().Paths(), (std::vector<std::string>{"/b.mp3", "/a.mp3", "/c.mp3"}));
  EXPECT_TRUE(PlayListClean(nullptr));
  EXPECT_EQ(ProcessPlayer().List().size(), 0u);
}

TEST_F(Exports, ABlockPushedWhile21WaitIsDroppedAndStillSucceeds) {
  const unsigned char block[3] = {1, 2, 3};
  // The limit test runs before the insert: with 20 waiting, the 21st block still goes in, and the
  // next one is refused.
  for (int i = 0; i < 21; ++i) EXPECT_TRUE(PlayAddMp3Data(block, sizeof block));
  EXPECT_EQ(ProcessPlayer().DataWaiting(), 21u);
  EXPECT_TRUE(PlayAddMp3Data(block, sizeof block));
  EXPECT_EQ(ProcessPlayer().DataWaiting(), 21u);
  EXPECT_TRUE(PlayAddMp3Data(nullptr, 5));  // nothing to copy
  EXPECT_EQ(ProcessPlayer().DataWaiting(), 21u);
}

TEST_F(Exports, FileModeTellsTheSinkOfStartAndEndAndStopForgetsIt) {
  EXPECT_TRUE(PlayInit(nullptr, &recordKind));
  EXPECT_TRUE(PlayInit(nullptr, nullptr));  // keeps the sink
  EXPECT_TRUE(PlayStart_mp3(nullptr, Player::kFileMode));
  EXPECT_TRUE(ProcessPlayer().FileThreadRunning());
  // Succeeds because play-local is clear, so nothing has started the sound output that would
  // refuse a second start.
  EXPECT_TRUE(PlayStart_mp3(nullptr, Player::kFileMode));  // the running walk stays
  EXPECT_TRUE(PlayStop_mp3());
  EXPECT_FALSE(ProcessPlayer().FileThreadRunning());
  // One 0 and one 2 for two starts and one stop. No portion is reported, as the list is empty.
  EXPECT_EQ(takeKinds(), (std::vector<int>{0, 2}));

  EXPECT_TRUE(PlayStart_mp3(nullptr, Player::kFileMode));
  EXPECT_TRUE(PlayStop_mp3());
  EXPECT_TRUE(PlayStop_mp3());
  EXPECT_EQ(takeKinds(), std::vector<int>{}) << "no sink after a stop until PlayInit gives one";
}

TEST_F(Exports, StreamModeWithPlayLocalClearStartsNoThread) {
  // The file thread needs file mode and the decode thread needs play-local, so neither condition
  // holds here.
  EXPECT_TRUE(PlayStart_mp3(nullptr, Player::kStreamMode));
  EXPECT_FALSE(ProcessPlayer().FileThreadRunning());
  EXPECT_FALSE(ProcessPlayer().DecodeThreadRunning());
  EXPECT_TRUE(PlayStop_mp3());
}

TEST_F(Exports, AStopEndsAFileWalkThatAStreamStartLeftRunning) {
  EXPECT_TRUE(PlayInit(nullptr, &recordKind));
  EXPECT_TRUE(PlayStart_mp3(nullptr, Player::kFileMode));
  // The stream start neither ends the walk nor calls the sink; the stop must still find the file
  // thread and report its end.
  EXPECT_TRUE(PlayStart_mp3(nullptr, Player::kStreamMode));
  EXPECT_TRUE(PlayStop_mp3());
  EXPECT_FALSE(ProcessPlayer().FileThreadRunning());
  EXPECT_EQ(takeKinds(), (std::vector<int>{0, 2}));
}

}  // namespace
}  // namespace tunebox
