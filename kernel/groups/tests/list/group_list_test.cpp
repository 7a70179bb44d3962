// The group list manager: list updates (new and departed groups, events, stores), the batch
// of information fetches, single fetches of groups outside the list with the five-minute
// rule, removal with channels, and stopping with requests in flight.
#include <gtest/gtest.h>

#include "interfaces/platform_core.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_cmd.h"
#include "testing/login/fake_group_service.h"
#include "testing/login/groups_core.h"

namespace {

using namespace testing_login::groups;
using testing_login::FakeGroupService;

// Each test drives the list manager through a GroupsCore of its own, so request counts and events
// start afresh.
class GroupListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_core.ready()); }

  // Lists kSelf with role 2, the owner, and 20002 as a plain member, so a group that takes this
  // reply has both a name and an owner.
  static QByteArray InfoReply(DWORD group, const QString& name, DWORD seq) {
    return FakeGroupService::GroupInfoReply(group, name, seq, {{kSelf, 2, 0}, {20002, 0, 0}});
  }
  // The account list's update of the group list.
  void update(const std::vector<ComPtr<IBaseData>>& entries) {
    // The temporary list lives until the call returns. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(m_core.groups()->UpdateGroupList(GroupsCore::List(entries).get()), S_OK);
  }
  // Counts from the start of the test, so a check for "nothing sent" compares with a count taken
  // earlier.
  int fetches() { return m_core.fake().count(18, GroupCmd::kGetGroupInfo); }

  GroupsCore m_core;
};

TEST_F(GroupListTest, UpdateAddsAndPrunesGroupsAndFetchesThoseThatNeedIt) {
  // Unanswered fetches keep the groups as the list entries made them and add no events of their
  // own.
  m_core.fake().setSilent(18, GroupCmd::kGetGroupInfo, true);
  update({GroupsCore::Entry(101, u"A"_s, 3), GroupsCore::Entry(102, u"B"_s, 3)});
  EXPECT_EQ(m_core.groupList(), (std::vector<DWORD>{101, 102}));
  // Neither has an owner yet: both are fetched, and the store holds both.
  ASSERT_TRUE(m_core.waitRequests(18, GroupCmd::kGetGroupInfo, 2));
  EXPECT_TRUE(m_core.aspect(u"Group"_s, u"Basic"_s));

  // A member list stored for the group that is about to leave.
  const auto members = m_core.aspect(u"User"_s, u"Group101"_s);
  ASSERT_TRUE(members);
  ComPtr<IBaseData> record;
  // Without this record the member store would be empty from the start, and the check for zero
  // entries below would prove nothing.
  ASSERT_EQ(members->GetOrCreateData(kSelf, record.Put()), S_OK);

  bool listedAtEvent = false;
  // Runs inside UpdateGroupList, at the moment the event is raised, and notes whether 101 can
  // still be found. Sinks may rely on looking up a group while they are told that it leaves.
  m_core.events().onEvent = [&](const Events::Event& e) {
    if (e.kind == 'g' && e.id == GroupEvent::kLeftList && e.group == 101)
      listedAtEvent = m_core.groups()->IsGroupInList(101) == S_OK;
  };
  // Drops what the first update raised, so the comparison below covers the second update alone.
  m_core.events().events.clear();
  update({GroupsCore::Entry(102, u"B"_s, 3), GroupsCore::Entry(103, u"C"_s, 3)});
  EXPECT_EQ(m_core.groupList(), (std::vector<DWORD>{102, 103}));
  EXPECT_TRUE(listedAtEvent);  // told before the group leaves
  // Just one event: 101 left. The arrival of 103 and the unchanged 102 raise none here.
  EXPECT_EQ(m_core.events().ids(), (std::vector<std::pair<char, DWORD>>{{'g', GroupEvent::kLeftList}}));
  ComPtr<IBaseArray> ids;
  // Starts at 1, so a count that is not written cannot pass for the expected zero.
  UINT count = 1;
  ASSERT_EQ(members->GetIdList(ids.Put()), S_OK);
  ASSERT_EQ(ids->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ComPtr<IBaseData> stored;
  (void)m_core.aspect(u"Group"_s, u"Basic"_s)->GetData(101, stored.Put());
  // The basic record goes as well as the member list; neither store keeps anything of a departed
  // group.
  EXPECT_FALSE(stored);

  ComPtr<IGroup> group;
  // The codes differ: an unknown group gives E_INVALIDARG, but group 0 gives E_POINTER.
  EXPECT_EQ(m_core.groups()->GetGroup(101, group.Put()), E_INVALIDARG);
  EXPECT_EQ(m_core.groups()->GetGroup(0, group.Put()), E_POINTER);
  ASSERT_EQ(m_core.groups()->GetGroup(103, group.Put()), S_OK);
  DWORD id = 0;
  EXPECT_EQ(group->GetGroupId(&id), S_OK);
  EXPECT_EQ(id, 103u);
}

TEST_F(GroupListTest, BatchKeepsAtMostSixtyFetchesOutstandingAndEndsOnce) {
  m_core.fake().setSilent(18, GroupCmd::kGetGroupInfo, true);
  std::vector<ComPtr<IBaseData>> entries;
  // One hundred groups, forty more than the limit on fetches in flight.
  for (DWORD group = 1; group <= 100; ++group) entries.push_back(GroupsCore::Entry(group, u"G"_s, 1));
  update(entries);
  ASSERT_TRUE(m_core.waitRequests(18, GroupCmd::kGetGroupInfo, 60));
  // Nothing more goes out while all sixty wait.
  testing_support::runFor(100);
  // The wait gives a sixty-first request time to show up; without it the check could pass too
  // early.
  EXPECT_EQ(fetches(), 60);

  // A caller joins the running batch and hears its end once.
  const auto waiter = Results::Make();
  // S_FALSE tells the caller that it joined a batch already running and that none was started.
  EXPECT_EQ(m_core.groups()->UpdateAllGroupInfo(waiter->plain()), S_FALSE);
  // The first sixty are refused; the other forty go out as places free up, and are refused too.
  const QByteArray refusal = FakeGroupService::Result(0x10001, u"busy"_s);
  // Answers are made ready before the held requests are released: each refusal frees a place, and
  // the fetch that takes it must find an answer waiting.
  m_core.fake().setSilent(18, GroupCmd::kGetGroupInfo, false);
  m_core.fake().queue(18, GroupCmd::kGetGroupInfo, refusal);
  m_core.fake().answerHeld(18, GroupCmd::kGetGroupInfo, refusal);
  ASSERT_TRUE(testing_support::runUntil([&] { return !waiter->results.empty(); }));
  EXPECT_EQ(fetches(), 100);
  // One result for the whole batch, although one hundred fetches were refused: the waiter hears
  // the end and not each group.
  EXPECT_EQ(waiter->codes(), std::vector<LONG>{GroupResult::FailedWithPrompt});
}

TEST_F(GroupListTest, SingleFetchIsSharedAndEntersTheListOnSuccess) {
  m_core.fake().setSilent(18, GroupCmd::kGetGroupInfo, true);
  const auto first = Results::Make();
  const auto second = Results::Make();
  DWORD status = 0;
  ASSERT_EQ(m_core.groups()->FetchGroupInfo(500, &status, first->keyed()), S_OK);
  EXPECT_EQ(status, GroupFetchStatus::kFetching);
  // Both calls return S_OK with kFetching, so a caller cannot tell that it joined. The sharing
  // shows only in the single request.
  ASSERT_EQ(m_core.groups()->FetchGroupInfo(500, &status, second->keyed()), S_OK);
  EXPECT_EQ(status, GroupFetchStatus::kFetching);
  ASSERT_TRUE(m_core.waitRequests(18, GroupCmd::kGetGroupInfo, 1));
  // A group being fetched is not yet in the list; it enters when the information arrives.
  EXPECT_EQ(m_core.groups()->IsGroupInList(500), E_NOTFOUND);

  // The answer arrives on a later request: let the silent one time out first (-5 sets no
  // pause), then fetch again with an answer ready.
  m_core.timeOutWaiting();
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->results.empty() && !second->results.empty(); }));
  EXPECT_EQ(first->codes(), std::vector<LONG>{GroupResult::TimeOut});
  EXPECT_EQ(second->codes(), std::vector<LONG>{GroupResult::TimeOut});
  m_core.restart();
  m_core.fake().setSilent(18, GroupCmd::kGetGroupInfo, false);
  m_core.fake().queue(18, GroupCmd::kGetGroupInfo, InfoReply(500, u"Outside"_s, 4));
  const auto third = Results::Make();
  // kFetching here, and not kRefused, shows that a time-out does not start the pause that a
  // refusal does.
  ASSERT_EQ(m_core.groups()->FetchGroupInfo(500, &status, third->keyed()), S_OK);
  EXPECT_EQ(status, GroupFetchStatus::kFetching);
  ASSERT_TRUE(testing_support::runUntil([&] { return !third->results.empty(); }));
  EXPECT_EQ(third->codes(), std::vector<LONG>{GroupResult::Success});
  EXPECT_EQ(m_core.groups()->IsGroupInList(500), S_OK);
  int entered = 0;
  // The download raises other events too, so only kEnteredList is counted; each match adds one.
  for (const Events::Event& e : m_core.events().events) entered += e.kind == 'g' && e.id == GroupEvent::kEnteredList;
  EXPECT_EQ(entered, 1);

  // Now the user's own group: delivered at once, nothing sent.
  const int before = fetches();
  // The return value alone would mislead: it is E_FAIL, but the status says kInList. Callers have
  // to read the status to learn why nothing was sent.
  EXPECT_EQ(m_core.groups()->FetchGroupInfo(500, &status, nullptr), E_FAIL);
  EXPECT_EQ(status, GroupFetchStatus::kInList);
  EXPECT_EQ(fetches(), before);
}

TEST_F(GroupListTest, FailedFetchPausesFurtherFetchesOfThatGroup) {
  m_core.fake().queue(18, GroupCmd::kGetGroupInfo, FakeGroupService::Result(0x10001, u"no"_s));
  const auto callback = Results::Make();
  DWORD status = 0;
  ASSERT_EQ(m_core.groups()->FetchGroupInfo(600, &status, callback->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !callback->results.empty(); }));
  EXPECT_NE(callback->codes().front(), GroupResult::Success);
  // During the pause the call still returns S_OK; only the status kRefused tells that no fetch was
  // made, and the count stays at 1.
  EXPECT_EQ(m_core.groups()->FetchGroupInfo(600, &status, nullptr), S_OK);
  EXPECT_EQ(status, GroupFetchStatus::kRefused);
  EXPECT_EQ(fetches(), 1);
  EXPECT_EQ(m_core.groups()->FetchGroupInfo(0, &status, nullptr), E_INVALIDARG);
}

TEST_F(GroupListTest, RemovalKeepsAGroupHeldByAFirstTypeChannelOnly) {
  // Channel 1 is of the first type, channel 2 of the second.
  ComPtr<IBaseData> reply;
  ASSERT_TRUE(BaseData::CreateData(reply.Put()));
  ComPtr<IBaseArray> channels;
  // The channel array is stored under wChnlNum, a key that reads like a number.
  ASSERT_EQ(reply->CreateArray(u"wChnlNum", channels.Put()), S_OK);
  // Pairs of channel number and type: channel 1 has type 0 and channel 2 has type 1.
  for (const auto& [uin, type] : {std::pair<DWORD, BYTE>{1, 0}, {2, 1}}) {
    ComPtr<IBaseData> channel;
    ASSERT_EQ(channels->CreateData(channel.Put()), S_OK);
    channel->SetDword(u"dwChnlUin", uin);
    channel->SetByte(u"cChnlType", type);
  }
  ASSERT_EQ(m_core.groups()->SaveChannelList(reply.get()), S_OK);
  ComPtr<IBaseArray> stored;
  ASSERT_EQ(m_core.groups()->GetChannelList(stored.Put()), S_OK);
  UINT count = 0;
  ASSERT_EQ(stored->GetCount(&count), S_OK);
  EXPECT_EQ(count, 2u);

  m_core.fake().setSilent(18, GroupCmd::kGetGroupInfo, true);
  // Group 201 is in channel 1 only, group 202 in both. That difference alone decides which of them
  // survives removal below.
  update({GroupsCore::Entry(201, u"kept"_s, 1, {1}), GroupsCore::Entry(202, u"both"_s, 1, {1, 2})});
  m_core.events().events.clear();
  EXPECT_EQ(m_core.groups()->RemoveGroup(201, TRUE), S_OK);
  EXPECT_EQ(m_core.groups()->RemoveGroup(202, TRUE), S_OK);
  // Removing a group that is not in the list succeeds quietly and raises no event, while group 0
  // is an invalid argument.
  EXPECT_EQ(m_core.groups()->RemoveGroup(999, TRUE), S_OK);
  EXPECT_EQ(m_core.groups()->RemoveGroup(0, TRUE), E_INVALIDARG);
  // Two events for two listed groups: kLeftList is raised for 201 too, although it stays in the
  // list. A sink must not take the event as proof that the group is gone.
  EXPECT_EQ(m_core.events().ids(),
            (std::vector<std::pair<char, DWORD>>{{'g', GroupEvent::kLeftList}, {'g', GroupEvent::kLeftList}}));
  // 202 goes because it also belongs to channel 2; 201 stays because its one channel has type 0.
  EXPECT_EQ(m_core.groupList(), std::vector<DWORD>{201});
}

TEST_F(GroupListTest, ArgumentsAndSettings) {
  update({GroupsCore::Entry(301, u"A"_s, 1)});
  for (BYTE bad : {BYTE(2), BYTE(10)}) EXPECT_EQ(m_core.groups()->SetPriorRecvMsgTypeForAll(bad), E_INVALIDARG);
  EXPECT_EQ(m_core.groups()->SetPriorRecvMsgTypeForAll(5), S_OK);
  // A null input list is an invalid argument, a null output pointer is E_POINTER.
  EXPECT_EQ(m_core.groups()->UpdateGroupList(nullptr), E_INVALIDARG);
  EXPECT_EQ(m_core.groups()->GetGroupList(nullptr), E_POINTER);
  ComPtr<IIMInfoAspect> store;
  EXPECT_EQ(m_core.groups()->GetBasicInfoStore(store.Put()), S_OK);
  EXPECT_TRUE(store);

  // An empty list empties the table.
  update({});
  // An empty list is taken as a real answer, that the user has no groups, and not as missing data
  // to be ignored.
  EXPECT_TRUE(m_core.groupList().empty());
}

TEST_F(GroupListTest, StopTellsEveryWaitingCallerThatItWasCancelled) {
  m_core.fake().setSilent(18, GroupCmd::kApplyJoinGroup, true);
  m_core.fake().setSilent(18, GroupCmd::kGetGroupInfo, true);
  const auto join = Results::Make();
  const auto fetch = Results::Make();
  ComPtr<IBaseData> request;
  ASSERT_TRUE(BaseData::CreateData(request.Put()));
  request->SetStr(u"strJoinMsg", u"hello");
  ASSERT_EQ(m_core.groups()->JoinGroup(700, request.get(), join->keyed()), S_OK);
  // The status pointer may be null when the caller needs only the callback.
  ASSERT_EQ(m_core.groups()->FetchGroupInfo(701, nullptr, fetch->keyed()), S_OK);
  ASSERT_TRUE(m_core.waitRequests(18, GroupCmd::kApplyJoinGroup, 1));
  ASSERT_EQ(m_core.groups().As<IIMObject>()->OnStop(), S_OK);
  // Read straight after OnStop with no event loop between, so each waiter is told before OnStop
  // returns.
  EXPECT_EQ(join->codes(), std::vector<LONG>{GroupResult::Cancelled});
  EXPECT_EQ(fetch->codes(), std::vector<LONG>{GroupResult::Cancelled});
}

}  // namespace
