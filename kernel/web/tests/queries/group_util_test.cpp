// Group queries: the category texts, the receive-mode rules and the fall-backs answered when
// no group service is running.
#include <gtest/gtest.h>

#include <QString>

#include "kernel/web/group_util.h"
#include "shared/base_data.h"
#include "shared/service_source.h"

using namespace Qt::StringLiterals;

// Codes 0 and 17 lie on either side of the tested codes 1 to 16, and 0xFFFFFFFF is the largest
// DWORD; all three must give an empty text. QString compares null and empty as equal, so either
// passes.
TEST(GroupUtil, CategoryTexts) {
  const std::pair<DWORD, QString> cases[] = {{0, {}},        {1, u"指数"_s},          {2, u"A股"_s},
                                             {7, u"债券"_s}, {15, u"期货黄金外汇"_s}, {16, u"其他"_s},
                                             {17, {}},       {0xFFFFFFFF, {}}};
  for (const auto& [code, text] : cases) EXPECT_EQ(GroupUtil::GetGroupType(code), text) << code;
}

TEST(GroupUtil, ReceiveModeFromPriorityAndReceiveSetting) {
  struct Case {
    BYTE prior, receive, expected;
  };
  // Priority 5 hands the decision to the receive setting, which stands when it is 0, 1, 2 or 4 and
  // turns into 255 for 3 and 255. With 6, 7 and 8 the priority decides: 7 gives 4 for both receive
  // values tried. Other priorities give 255.
  const Case cases[] = {{7, 0, 4}, {7, 3, 4},   {6, 2, 0},     {8, 0, 2},   {5, 0, 0},   {5, 1, 1},    {5, 2, 2},
                        {5, 4, 4}, {5, 3, 255}, {5, 255, 255}, {0, 0, 255}, {4, 1, 255}, {255, 0, 255}};
  for (const Case& c : cases)
    EXPECT_EQ(GroupUtil::CombinePriorRecvMsgType(c.prior, c.receive), c.expected)
        << int(c.prior) << "/" << int(c.receive);
}

TEST(GroupUtil, CommonPrioritySettingOfAllGroups) {
  using List = std::vector<std::optional<BYTE>>;
  // The order counts. A 5 before the first other value is passed over, so {5, 3, 3} gives 3, but a
  // 5 after a 3 is a mismatch and gives 5. A group without a value also breaks agreement, whether
  // it comes first or last.
  const std::pair<List, BYTE> cases[] = {
      {{}, 5},  {{5, 3, 3}, 3},         {{3, 4}, 5},           {{3, 3}, 3}, {{3, 5}, 5}, {{3, 5, 3}, 5},
      {{7}, 7}, {{7, std::nullopt}, 5}, {{std::nullopt, 7}, 5}};
  for (const auto& [priorities, expected] : cases)
    EXPECT_EQ(GroupUtil::CommonPriorRecvMsgType(priorities), expected) << priorities.size();
}

TEST(GroupUtil, FallBacksWithoutGroupService) {
  const ServiceSource noServices;
  // Id 0 has no name at all, while other ids use their own number as the name; the form with the
  // id then shows that number twice.
  EXPECT_EQ(GroupUtil::GetGroupName(noServices, 0), QString());
  EXPECT_EQ(GroupUtil::GetGroupNameWithId(noServices, 0), QString());
  EXPECT_EQ(GroupUtil::GetGroupName(noServices, 12345), u"12345"_s);
  EXPECT_EQ(GroupUtil::GetGroupNameWithId(noServices, 12345), u"12345(12345)"_s);
  // This id is above 2147483647, so formatting it as a signed number would print a negative value.
  EXPECT_EQ(GroupUtil::GetGroupNameWithId(noServices, 4000000000u), u"4000000000(4000000000)"_s);
  EXPECT_EQ(GroupUtil::GetGroupRecvMsgType(noServices, 12345), 0);
  EXPECT_EQ(GroupUtil::GetGroupPriorRecvMsgType(noServices, 12345), 255);
  EXPECT_EQ(GroupUtil::GetCommonPriorRecvMsgType(noServices), 5);
  EXPECT_FALSE(GroupUtil::GetGroupMemberFlg(noServices, 12345));
  EXPECT_EQ(GroupUtil::GetGroupAdminUin(noServices, 12345), 0u);
  // Filled beforehand, so the check below proves that a failed call still empties the caller's
  // set.
  std::set<DWORD> ids = {1, 2};
  EXPECT_FALSE(GroupUtil::GetGroupIdList(noServices, 10001, ids));
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(GroupUtil::GetGroupMemberName(noServices, 12345, 10001), QString());
  EXPECT_EQ(GroupUtil::GetGroupMemberStatus(noServices, 12345, 10001), 0);
  EXPECT_EQ(GroupUtil::GetGroupMemberHeadIndex(noServices, 12345, 10001), 0);
  EXPECT_EQ(ContactUtil::GetUserRoomId(noServices, 10001, 12345), 0u);
  EXPECT_EQ(ContactUtil::GetRoomName(noServices, 1, 12345), QString());
  ComPtr<IBaseData> info;
  ASSERT_TRUE(BaseData::CreateData(info.Put()));
  // A raw copy without a reference of its own; info stays the owner while the call gets the copy's
  // address.
  IBaseData* kept = info.get();
  GroupUtil::GetGroupInfo(noServices, 12345, &kept);
  EXPECT_EQ(kept, info.get());  // left untouched
}
