#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "speakers/speaker_map.h"
#include "testing/event_loop.h"

namespace audio {
namespace {

// Counts its data and, in a shared counter, the workers destroyed.
struct Worker {
  explicit Worker(std::atomic<int>* destroyed) : destroyed(destroyed) {}
  ~Worker() { ++*destroyed; }
  std::atomic<int>* destroyed;
  int data = 0;
};

class SpeakerMapTest : public ::testing::Test {
 protected:
  using Map = CSpeakerMap<Worker>;

  // Hands one piece of data to the member, as the voice path does.
  bool Deliver(DWORD uin) {
    return map.Deliver(
        uin, [this] { return std::make_unique<Worker>(&destroyed); }, [](Worker& worker) { ++worker.data; });
  }
  // Waits for the clean-up thread to forget the members whose time has passed.
  bool WaitForSize(std::size_t size) {
    return testing_support::runUntil([&] { return map.Size() == size; });
  }

  std::atomic<DWORD> now{5000};
  std::atomic<int> destroyed{0};
  Map map{[this] { return now.load(); }};
};

TEST_F(SpeakerMapTest, ElevenSpeakersGetWorkersAndATwelfthWaitsForAnExpiry) {
  for (DWORD uin = 1; uin <= 11; ++uin) ASSERT_TRUE(Deliver(uin));
  EXPECT_FALSE(Deliver(12));
  EXPECT_EQ(map.Size(), 11u);

  now = 5900;
  for (DWORD uin = 2; uin <= 11; ++uin) ASSERT_TRUE(Deliver(uin));  // all but the first speak again
  now = 6001;
  ASSERT_TRUE(WaitForSize(10));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(map.Find(1), nullptr);
  EXPECT_TRUE(Deliver(12));
  EXPECT_EQ(map.Size(), 11u);
}

TEST_F(SpeakerMapTest, ASpeakerWithinASecondKeepsHisWorkerAndAfterItGetsANewOne) {
  ASSERT_TRUE(Deliver(7));
  ASSERT_TRUE(Deliver(8));
  now = 5800;
  ASSERT_TRUE(Deliver(7));
  now = 6700;  // 900 ms after 7's last data, 1700 ms after 8's
  ASSERT_TRUE(WaitForSize(1));
  Worker* kept = map.Find(7);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->data, 2);
  map.Release(7);

  now = 7801;
  ASSERT_TRUE(WaitForSize(0));
  ASSERT_TRUE(Deliver(7));
  Worker* fresh = map.Find(7);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->data, 1);
  map.Release(7);
}

TEST_F(SpeakerMapTest, AWorkerHeldByACallerOutlivesItsEntryUntilReleased) {
  ASSERT_TRUE(Deliver(3));
  ASSERT_TRUE(Deliver(1));
  DWORD uin = 0;
  Worker* held = map.EntryAt(1, &uin);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(uin, 3u);  // ascending Uin order
  EXPECT_EQ(map.EntryAt(2), nullptr);

  map.Clear();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(map.Find(3), nullptr);  // forgotten, though still alive
  EXPECT_EQ(held->data, 1);
  map.Release(3);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(map.Size(), 0u);
}

TEST_F(SpeakerMapTest, StopEndsTheCleanUpThreadAndForgetsEveryone) {
  ASSERT_TRUE(Deliver(1));
  ASSERT_TRUE(Deliver(2));
  map.Stop();
  EXPECT_EQ(destroyed, 2);
  map.Stop();
  EXPECT_EQ(map.Size(), 0u);
}

}  // namespace
}  // namespace audio
