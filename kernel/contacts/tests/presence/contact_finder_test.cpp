// Finding people against the fake service.
#include <gtest/gtest.h>

#include "presence/contact_finger_mgr.h"
#include "presence_core.h"

using namespace presence_test;
using testing_login::FakePresenceService;

namespace {

// Fixture for the finder service. conditions() makes a record holding just the search kind, and
// each test adds the fields it needs.
class FinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    m_finder = m_core.service<IContactFingerMgr>();
    ASSERT_TRUE(m_finder);
  }
  ComPtr<IBaseData> conditions(BYTE kind) {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    data->SetByte(u"cSearchType", kind);
    return data;
  }

  PresenceCore m_core;
  ComPtr<IContactFingerMgr> m_finder;
};

// Checks the builder alone, without a request: whether each kind accepts its fields and how many
// conditions come out of them.
TEST_F(FinderTest, ConditionsByKind) {
  struct Case {
    BYTE kind;
    std::function<void(IBaseData*)> fill;
    bool built;
    UINT conditions;
  };
  const Case cases[] = {
      {1, [](IBaseData* d) { d->SetStr(u"name", u"张"); }, true, 1},
      {1,
       [](IBaseData* d) {
         d->SetStr(u"name", u"张");
         d->SetByte(u"sex", 2);
         // The range is upside down, 10 to 5. Kind 1 drops it and still succeeds, leaving two
         // conditions: name and sex.
         d->SetWord(u"years_min", 10);
         d->SetWord(u"years_max", 5);
       },
       true, 2},
      {1, [](IBaseData*) {}, false, 0},
      {2, [](IBaseData*) {}, true, 0},
      {2,
       [](IBaseData* d) {
         // Each age bound becomes a condition of its own, so with the city there are three.
         d->SetWord(u"age_min", 20);
         d->SetWord(u"age_max", 60);
         d->SetDword(u"city", 21);
       },
       true, 3},
      {2,
       [](IBaseData* d) {
         // In kind 2 an upside-down range makes the whole build fail, unlike the years range in
         // kind 1.
         d->SetWord(u"age_min", 60);
         d->SetWord(u"age_max", 20);
       },
       false, 0},
      {3, [](IBaseData*) {}, true, 0},
      {4, [](IBaseData* d) { d->SetDword(u"dwStkIndex", 600000); }, true, 1},
      {0, [](IBaseData*) {}, false, 0},
      {5, [](IBaseData*) {}, false, 0},
  };
  for (const Case& c : cases) {
    const auto data = conditions(c.kind);
    c.fill(data.get());
    ComPtr<IBaseArray> list;
    ASSERT_TRUE(BaseData::CreateArray(list.Put()));
    EXPECT_EQ(presence::CContactFingerMgr::BuildConditions(data.get(), c.kind, list.get()), c.built) << int(c.kind);
    UINT count = 0;
    (void)list->GetCount(&count);
    // The count is compared just for a successful build. The 0 in the refused rows is a filler.
    if (c.built) {
      EXPECT_EQ(count, c.conditions) << int(c.kind);
    }
  }

  // The age range: a lower bound (operator 4) before 1970 and an upper one (5) after it.
  const auto data = conditions(2);
  data->SetWord(u"age_min", 20);
  data->SetWord(u"age_max", 60);
  ComPtr<IBaseArray> list;
  ASSERT_TRUE(BaseData::CreateArray(list.Put()));
  ASSERT_TRUE(presence::CContactFingerMgr::BuildConditions(data.get(), 2, list.get()));
  for (UINT i = 0; i < 2; ++i) {
    ComPtr<IBaseData> condition;
    ASSERT_EQ(list->GetData(i, condition.Put()), S_OK);
    BYTE op = 0;
    WORD id = 0;
    CBuffer value;
    (void)condition->GetByte(u"cOPType", &op);
    (void)condition->GetWord(u"wFieldId", &id);
    ASSERT_TRUE(BaseData::GetMem(condition.get(), u"bufVal", value));
    EXPECT_EQ(op, i == 0 ? 4 : 5);
    EXPECT_EQ(id, 0x0105);
    // The size is asserted first because the sign test below reads the first byte.
    ASSERT_EQ(value.GetSize(), 8u);
    // The value is eight bytes with the highest byte first, so the top bit of byte 0 is the sign.
    // A time before 1970 is negative.
    const bool negative = value.GetData()[0] & 0x80;
    EXPECT_EQ(negative, i == 0);
  }
}

// Goes through three calls with different rules: a search refuses a second caller, a user lookup
// drops zeros, and an account lookup merges equal callers.
TEST_F(FinderTest, SearchesRunOneAtATimeAndAnswer) {
  m_core.fake().setFoundUsers({{90001, u"王"_s, 1, 0, 70000}});
  auto sink = RecordingSink::Make();
  ASSERT_EQ(m_finder->SearchByConditions(conditions(3).get(), sink->plain()), S_OK);
  EXPECT_EQ(m_finder->SearchByConditions(conditions(3).get(), nullptr), E_PENDING);
  // The running search is checked before the argument: even a null record gets E_PENDING.
  EXPECT_EQ(m_finder->SearchByConditions(nullptr, nullptr), E_PENDING);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Success});
  // The search has ended, so the record itself is now judged, and kind 0 fails without a request.
  // The count below stays at 1.
  EXPECT_EQ(m_finder->SearchByConditions(conditions(0).get(), nullptr), E_FAIL);
  EXPECT_EQ(m_core.fake().requests(11, 3).size(), 1u);

  auto found = RecordingSink::Make();
  ASSERT_EQ(m_finder->GetFoundUsersInfo(UinArray({0, 90001, 0}).get(), found->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !found->results.empty(); }));
  // Both zeros are left out: a one-byte count of 1, then 90001 as 0x00015f91.
  EXPECT_EQ(m_core.fake().requests(17, 12)[0].body.toHex(), QByteArray("01"
                                                                       "00015f91"));
  ComPtr<IBaseArray> results;
  ASSERT_EQ(found->results[0].data->GetArray(u"arResults", results.Put()), S_OK);
  ComPtr<IBaseData> user;
  ASSERT_EQ(results->GetData(0, user.Put()), S_OK);
  // Starts at 9 so that the expected 0 must have been written by the getter.
  DWORD head = 9;
  EXPECT_EQ(user->GetDword(u"dwHeadIndex", &head), S_OK);
  EXPECT_EQ(head, 0u);  // a custom head picture, not a system head

  m_core.fake().setFoundUsers({});
  auto account = RecordingSink::Make();
  ASSERT_EQ(m_finder->FindByAccount(BStr(u"nobody"_s).get(), account->keyed()), S_OK);
  // A second lookup of the same text is accepted, but one request serves both.
  ASSERT_EQ(m_finder->FindByAccount(BStr(u"nobody"_s).get(), account->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !account->results.empty(); }));
  EXPECT_EQ(m_core.fake().requests(11, 4).size(), 1u);
  // An answer without users is reported as Failed, yet it still carries data, in which bIsFind is
  // false.
  EXPECT_EQ(account->codes, std::vector<LONG>{CallbackResult::Failed});
  BOOL isFound = 1;
  EXPECT_EQ(account->results[0].data->GetBool(u"bIsFind", &isFound), S_OK);
  EXPECT_FALSE(isFound);
}

TEST_F(FinderTest, StrangersAreKeyedByRequestNumber) {
  m_core.setBuddies({{91001, 1}});
  // A buddy and the own uin are no strangers. With both left out nothing remains to ask, which
  // S_FALSE reports.
  EXPECT_EQ(m_finder->GetStrangersInfo(UinArray({91001, kSelfUin}).get(), nullptr), S_FALSE);
  const auto first = UinArray({91002});
  const auto second = UinArray({91003});
  // The service keeps silent so that both requests stay open together.
  m_core.fake().setSilent(17, 12, true);
  auto a = RecordingSink::Make();
  auto b = RecordingSink::Make();
  ASSERT_EQ(m_finder->GetStrangersInfo(first.get(), a->keyed()), S_OK);
  // The same array is refused while its request is open, and a different array may run beside it.
  EXPECT_EQ(m_finder->GetStrangersInfo(first.get(), a->keyed()), E_PENDING);
  ASSERT_EQ(m_finder->GetStrangersInfo(second.get(), b->keyed()), S_OK);
  // Both requests must be waiting at the service before the time-out is forced, so that it ends
  // the two of them.
  ASSERT_TRUE(m_core.waitRequests(17, 12, 2));
  m_core.timeOutWaiting();
  ASSERT_TRUE(testing_support::runUntil([&] { return !a->results.empty() && !b->results.empty(); }));
  ASSERT_EQ(a->results.size(), 1u);
  ASSERT_EQ(b->results.size(), 1u);
  // Each request has its own key, by which a caller can tell the two results apart.
  EXPECT_NE(a->results[0].key, b->results[0].key);
  EXPECT_EQ(a->codes, std::vector<LONG>{CallbackResult::TimeOut});
}

}  // namespace
