// Building a connection strategy from its configuration array: levels by priority, the
// first entry of a repeated type, and where building stops.
#include <gtest/gtest.h>

#include "smart/channel_strategy.h"
#include "smart_channel_fixture.h"

namespace {

using smart_test::Entry;
using smart_test::kOnDemand;
using smart_test::StrategyArray;

TEST(ChannelStrategyTest, GroupsTypesIntoLevelsOfAscendingPriority) {
  ChannelStrategy strategy;
  ASSERT_TRUE(
      strategy.Build(StrategyArray({{8, 5, kOnDemand}, {2, 0, 0, true}, {4, 5, 3000}, {1, 0, 0}, {2, 9, 7}}).get()));

  ASSERT_EQ(strategy.LevelCount(), 2);
  EXPECT_EQ(strategy.Level(0), (std::vector<DWORD>{2, 1}));
  EXPECT_EQ(strategy.Level(1), (std::vector<DWORD>{8, 4}));
  // The repeated type 2 keeps its first entry.
  ASSERT_NE(strategy.Find(2), nullptr);
  EXPECT_EQ(strategy.Find(2)->priority, 0);
  EXPECT_TRUE(strategy.Find(2)->needBackup);
  EXPECT_EQ(strategy.LevelOf(4), 1);
  EXPECT_EQ(strategy.PriorityOf(8), 5);
  // Unknown types and type 0 are the least preferred and belong to no level.
  for (DWORD unknown : {0u, 3u}) {
    EXPECT_EQ(strategy.PriorityOf(unknown), ChannelStrategy::kLeastPreferred);
    EXPECT_EQ(strategy.LevelOf(unknown), ChannelStrategy::kNoLevel);
  }
  EXPECT_EQ(strategy.LevelAfter(0), 1);
  EXPECT_EQ(strategy.LevelAfter(5), 2);
  EXPECT_EQ(strategy.LevelAfter(ChannelStrategy::kLeastPreferred), 2);
}

TEST(ChannelStrategyTest, FailsOnAMissingOrEmptyArrayAndStopsAtAnIncompleteEntry) {
  ChannelStrategy strategy;
  EXPECT_FALSE(strategy.Build(nullptr));
  EXPECT_FALSE(strategy.Build(StrategyArray({}).get()));

  // The second entry lacks its delay: building fails, the first entry stays, the third is
  // never read.
  ComPtr<IBaseArray> array = StrategyArray({{2, 0, 0}, {4, 1, 0}, {8, 2, 0}});
  ComPtr<IBaseData> second;
  ASSERT_EQ(array->GetData(1, second.Put()), S_OK);
  ASSERT_EQ(second->Remove(LongCnnKey::kEntryDelay, BVT_NONE), S_OK);

  ASSERT_TRUE(strategy.Build(StrategyArray({{1, 0, 0}}).get()));
  EXPECT_FALSE(strategy.Build(array.get()));
  EXPECT_NE(strategy.Find(2), nullptr);
  EXPECT_EQ(strategy.Find(4), nullptr);
  EXPECT_EQ(strategy.Find(8), nullptr);
  EXPECT_EQ(strategy.Find(1), nullptr) << "building clears the old contents";
}

}  // namespace
