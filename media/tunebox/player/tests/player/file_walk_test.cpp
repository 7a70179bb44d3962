/*
 * Runs the file walk on its own thread under a hand-driven clock, so 20 s waits pass at once and
 * each portion can be counted. The fixture keeps in step with the walk: it moves the clock on,
 * then blocks until the walk has come back to its next wait, and only then do the tests look at
 * the portions. Test files carry a marker byte that tells which file a portion came from.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "hand_clock.h"
#include "mp3_files.h"
#include "player/file_walk.h"
#include "player/play_list.h"
#include "player/player_flags.h"
#include "port/stoppable_thread.h"

namespace tunebox {
namespace {

struct Portion {
  std::size_t bytes;
  std::uint8_t marker;  // of the file it came from

  friend bool operator==(const Portion&, const Portion&) = default;
};

// A file walk on the hand clock, delivering into a list of portions.
class FileWalkTest : public testing::Test {
 protected:
  // The thread must end before the members are destroyed, as the walk refers to the list, the
  // flags and the clock.
  ~FileWalkTest() override { (void)m_thread.Stop(-1); }

  void start() {
    (void)m_thread.Start([this](port::ThreadEvent& stop) {
      FileWalk(list, flags, m_clock, [this](std::span<const std::uint8_t> portion) {
        const std::lock_guard guard(m_lock);
        // The marker is read from index 4, so a portion of 4 bytes or fewer records 0 instead.
        m_portions.push_back({portion.size(), portion.size() > 4 ? portion[4] : std::uint8_t(0)});
      }).Run(stop);
    });
    // The count is a running total: 1 after the start, then one more for each step.
    ASSERT_TRUE(m_clock.awaitWaits(++m_waits));
  }
  // Moves the clock on and waits until the walk waits again.
  void step(int ms) {
    m_clock.advance(ms);
    ASSERT_TRUE(m_clock.awaitWaits(++m_waits));
  }
  // Moves the clock on short of the walk's next wait.
  void advanceOnly(int ms) { m_clock.advance(ms); }
  std::vector<Portion> portions() {
    const std::lock_guard guard(m_lock);
    return m_portions;
  }
  std::vector<std::uint8_t> markers() {
    std::vector<std::uint8_t> markers;
    for (const Portion& portion : portions()) markers.push_back(portion.marker);
    return markers;
  }

  Mp3Files files;
  PlayList list;
  PlayerFlags flags;

 private:
  HandClock m_clock;
  port::StoppableThread m_thread;
  int m_waits = 0;
  std::mutex m_lock;
  std::vector<Portion> m_portions;
};

TEST_F(FileWalkTest, A240SecondFileGoesOutIn368000BytePortionsEvery20Seconds) {
  // 3840000 bytes over 240 s is 16000 bytes a second, so a portion of 23 s has 368000 bytes.
  list.Add(files.make("long.mp3", 10000, 1));  // 3840000 bytes, 240 s
  start();
  step(1);
  EXPECT_EQ(portions(), (std::vector<Portion>{{368000, 1}}));
  // One millisecond short of the 20 s wait, so the walk stays asleep and no new wait may be
  // awaited.
  advanceOnly(19999);
  EXPECT_EQ(portions().size(), 1u);
  step(1);
  step(20000);
  EXPECT_EQ(portions(), (std::vector<Portion>{{368000, 1}, {368000, 1}, {368000, 1}}));
}

TEST_F(FileWalkTest, WithKeepPlayedClearEachFilePlaysOnceInOrderAndTheListEndsEmpty) {
  flags.keepPlayed = false;
  list.Add(files.make("a.mp3", 10, 1));
  list.Add(files.make("b.mp3", 20, 2));
  list.Add(files.make("c.mp3", 30, 3));
  start();
  // Three steps play the three files, each shorter than one portion; the last two find the list
  // empty and must deliver nothing.
  for (int i = 0; i < 5; ++i) step(1);
  EXPECT_EQ(portions(), (std::vector<Portion>{{3840, 1}, {7680, 2}, {11520, 3}}));
  EXPECT_EQ(list.size(), 0u);
}

TEST_F(FileWalkTest, WithKeepPlayedSetTheListLoops) {
  list.Add(files.make("a.mp3", 10, 1));
  list.Add(files.make("b.mp3", 10, 2));
  start();
  // After the second file the index is 2, past the end, so the third step starts again at the
  // first file.
  for (int i = 0; i < 4; ++i) step(1);
  EXPECT_EQ(markers(), (std::vector<std::uint8_t>{1, 2, 1, 2}));
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(FileWalkTest, ADeletedEntryIsRemovedWhenReachedAndTheNextPlays) {
  list.Add(files.make("a.mp3", 10, 1));
  const std::string b = files.make("b.mp3", 10, 2);
  list.Add(b);
  list.Add(files.make("c.mp3", 10, 3));
  list.MarkDeleted(b);
  start();
  // The steps play the first file, remove the marked entry, play the third file from index 1, and
  // wrap around to the first.
  for (int i = 0; i < 4; ++i) step(1);
  EXPECT_EQ(markers(), (std::vector<std::uint8_t>{1, 3, 1}));
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(FileWalkTest, AFileThatCannotBeOpenedIsToldAndSkipped) {
  list.Add(files.missing());
  list.Add(files.make("a.mp3", 10, 1));
  testing::internal::CaptureStderr();
  start();
  // This step fails on the missing file and moves the index on; the second one plays the file
  // after it.
  step(1);
  step(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "create file error\n");
  EXPECT_EQ(markers(), (std::vector<std::uint8_t>{1}));
}

TEST_F(FileWalkTest, NextAndPreviousWrapAroundTheList) {
  for (std::uint8_t marker = 1; marker <= 3; ++marker)  // 48 s each: the walk stays on a file
    list.Add(files.make("f" + std::to_string(marker) + ".mp3", 2000, marker));
  start();
  step(1);
  for (const WalkCommand command :
       {WalkCommand::Next, WalkCommand::Next, WalkCommand::Next, WalkCommand::Previous, WalkCommand::Previous}) {
    // Set while the walk waits out its 20 s, so the step has to cover that whole wait before the
    // command is taken.
    flags.command = command;
    step(20000);
  }
  // After file 1, three nexts give 2, 3 and, wrapping, 1; two previouses wrap back to 3 and then
  // 2.
  EXPECT_EQ(markers(), (std::vector<std::uint8_t>{1, 2, 3, 1, 3, 2}));
}

}  // namespace
}  // namespace tunebox
