/*
 * Tests a locked list of counted sinks: its order, its handling of duplicates and nulls, and the
 * moment at which it drops a reference. The sinks are stack objects that only count, so they can
 * still be examined after their last release. One of them calls back into the list from that
 * release, which works only if the list has already let go of its lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "helpers/locked_sinks.h"
#include "testing/hang_guard.h"

namespace {

using peerway::LockedSinks;

// A counted sink; on its last release it may reach back into the list it was in, as a
// channel's sink that closes the channel may.
class CountedSink {
 public:
  ULONG AddRef() { return ++m_count; }
  ULONG Release() {
    const ULONG left = --m_count;
    // A result of -1 means that this point was never reached.
    if (left == 0 && m_reachBack) sinksSeenOnLastRelease = int(m_reachBack->Copy().size());
    return left;
  }
  void ReachBackInto(LockedSinks<CountedSink>& list) { m_reachBack = &list; }

  int sinksSeenOnLastRelease = -1;

 private:
  // Starts at 0, so the list's own reference is the only one and Remove brings about the last
  // release.
  ULONG m_count = 0;
  LockedSinks<CountedSink>* m_reachBack = nullptr;
};

// Returns plain pointers in list order; the references taken by Copy are gone when this returns.
std::vector<CountedSink*> Held(const LockedSinks<CountedSink>& list) {
  std::vector<CountedSink*> held;
  for (const auto& sink : list.Copy()) held.push_back(sink.get());
  return held;
}

TEST(LockedSinks, AddKeepsEveryEntryAddOnceOneAndRemoveDropsTheFirst) {
  CountedSink a;
  CountedSink b;
  LockedSinks<CountedSink> list;
  EXPECT_EQ(list.Add(&a), S_OK);
  EXPECT_EQ(list.Add(&a), S_OK);
  EXPECT_EQ(list.AddOnce(&a), S_OK);
  EXPECT_EQ(list.AddOnce(&b), S_OK);
  // AddOnce reported success for a but added nothing, as a was already there.
  EXPECT_EQ(Held(list), (std::vector<CountedSink*>{&a, &a, &b}));

  EXPECT_EQ(list.Remove(&a), S_OK);
  EXPECT_EQ(Held(list), (std::vector<CountedSink*>{&a, &b}));
  CountedSink stranger;
  EXPECT_EQ(list.Remove(&stranger), S_OK);
  EXPECT_EQ(Held(list), (std::vector<CountedSink*>{&a, &b}));
}

TEST(LockedSinks, NullSinksAreRefused) {
  LockedSinks<CountedSink> list;
  EXPECT_EQ(list.Add(nullptr), E_INVALIDARG);
  EXPECT_EQ(list.AddOnce(nullptr), E_INVALIDARG);
  EXPECT_EQ(list.Remove(nullptr), E_INVALIDARG);
  EXPECT_TRUE(list.Copy().empty());
}

TEST(LockedSinks, ARemovedSinkIsReleasedOutsideTheLock) {
  CountedSink leaving;
  CountedSink staying;
  LockedSinks<CountedSink> list;
  ASSERT_EQ(list.Add(&leaving), S_OK);
  ASSERT_EQ(list.Add(&staying), S_OK);
  leaving.ReachBackInto(list);
  // If the sink were released under a lock that cannot be taken twice, Copy would wait on its own
  // thread forever. The guard keeps such a hang from stalling the whole run.
  const testing_support::HangGuard guard("a sink's last release reaching back into its list", std::chrono::seconds(10));
  ASSERT_EQ(list.Remove(&leaving), S_OK);
  // The leaving sink is already out of the list when it is released, so it sees only the one that
  // stays.
  EXPECT_EQ(leaving.sinksSeenOnLastRelease, 1);
}

}  // namespace
