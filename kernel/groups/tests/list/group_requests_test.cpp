// The list manager's own requests against the fake service: joining (shared per group, the
// "already a member" code), answering join requests (one in flight), searches, recommended
// and popular groups with their time-outs, summaries and the brief records of a list.
#include <gtest/gtest.h>

#include "kernel/groups/group_cmd.h"
#include "testing/login/groups_core.h"

namespace {

using namespace testing_login::groups;

constexpr WORD kGroupCmd = 18;

// Drives the requests that the list manager sends for itself, and compares the bytes received by
// the fake with the expected bodies.
class GroupRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_core.ready()); }
  // Builds a record from text and number pairs. Data({}) gives a record with no keys, which the
  // tests use for arguments that lack a required value.
  static ComPtr<IBaseData> Data(std::initializer_list<std::pair<const char16_t*, QString>> texts,
                                std::initializer_list<std::pair<const char16_t*, DWORD>> numbers = {}) {
    ComPtr<IBaseData> data;
    (void)BaseData::CreateData(data.Put());
    for (const auto& [key, text] : texts) data->SetStr(key, BaseData::Wide(text));
    for (const auto& [key, value] : numbers) data->SetDword(key, value);
    return data;
  }
  GroupsCore m_core;
};

TEST_F(GroupRequestsTest, JoiningTheSameGroupSharesOneRequest) {
  // 0x10008 is a refusal by its code and carries a text, yet the waiters below must get Success.
  m_core.fake().queue(kGroupCmd, GroupCmd::kApplyJoinGroup, FakeScriptedService::Result(0x10008, u"already"_s));
  const auto first = Results::Make();
  const auto second = Results::Make();
  const auto other = Results::Make();
  const auto request = Data({{u"strJoinMsg", u"let me in"_s}});
  EXPECT_EQ(m_core.groups()->JoinGroup(800, request.get(), first->keyed()), S_OK);
  EXPECT_EQ(m_core.groups()->JoinGroup(800, request.get(), second->keyed()), S_OK);
  EXPECT_EQ(m_core.groups()->JoinGroup(801, request.get(), other->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil(
      [&] { return !first->results.empty() && !second->results.empty() && !other->results.empty(); }));
  // Three calls, two requests: both calls for 800 share one, while 801 has its own. Sharing goes
  // by group number.
  EXPECT_EQ(m_core.fake().count(kGroupCmd, GroupCmd::kApplyJoinGroup), 2);
  // The user is in the group already: that counts as success.
  EXPECT_EQ(first->codes(), std::vector<LONG>{GroupResult::Success});
  EXPECT_EQ(second->codes(), std::vector<LONG>{GroupResult::Success});
  // The key handed back is the group number, by which one callback can serve several groups.
  EXPECT_EQ(first->results.front().key, 800u);
  // Waiters of one request get the same data object, so a callback that changed it would change
  // what the others see.
  EXPECT_EQ(first->results.front().data.get(), second->results.front().data.get());
  const auto sent = m_core.fake().requests(kGroupCmd, GroupCmd::kApplyJoinGroup).front();
  EXPECT_EQ(sent.header.toUin, 800u);
  // Nine characters and the closing zero make 10. The length is given because a body built from
  // the bare literal would stop before that zero.
  EXPECT_EQ(sent.body, QByteArray("let me in\0", 10));

  EXPECT_EQ(m_core.groups()->JoinGroup(0, request.get(), nullptr), E_INVALIDARG);
  // The record has no strJoinMsg, so the call fails before anything is sent; group 0 gives
  // E_INVALIDARG instead.
  EXPECT_EQ(m_core.groups()->JoinGroup(802, Data({}).get(), nullptr), E_FAIL);
}

TEST_F(GroupRequestsTest, ASecondAnswerToAJoinRequestWaitsForTheFirst) {
  m_core.fake().setSilent(kGroupCmd, GroupCmd::kAnswerJoinRequest, true);
  const auto a = Results::Make();
  const auto b = Results::Make();
  EXPECT_EQ(m_core.groups()->AcceptJoinRequest(900, Data({{u"strMsg", u"ok"_s}}, {{u"dwUin", 31}}).get(), a->plain()),
            S_OK);
  // Another requester's answer is its own request: refused while the first is in flight.
  EXPECT_EQ(m_core.groups()->AcceptJoinRequest(900, Data({{u"strMsg", u"ok"_s}}, {{u"dwUin", 32}}).get(), b->plain()),
            E_PENDING);
  // No dwUin here, and no record at all in the next call. Both get their own error and not
  // E_PENDING although an answer is in flight, so the arguments are checked before the slot.
  EXPECT_EQ(m_core.groups()->RejectJoinRequest(900, Data({{u"strMsg", u"no"_s}}).get(), b->plain()), E_INVALIDARG);
  EXPECT_EQ(m_core.groups()->RejectJoinRequest(900, nullptr, b->plain()), E_FAIL);
  ASSERT_TRUE(m_core.waitRequests(kGroupCmd, GroupCmd::kAnswerJoinRequest, 1));
  const QByteArray body = m_core.fake().requests(kGroupCmd, GroupCmd::kAnswerJoinRequest).front().body;
  // One byte for accept, four for the requester with the high byte first (0x1F is 31), then "ok"
  // and its zero: 1 + 4 + 3 = 8.
  EXPECT_EQ(body, QByteArray("\x03\x00\x00\x00\x1Fok\0", 8));  // accept, requester 31, message

  m_core.fake().answerHeld(kGroupCmd, GroupCmd::kAnswerJoinRequest, FakeScriptedService::Result(0x1000B, u"full"_s));
  ASSERT_TRUE(testing_support::runUntil([&] { return !a->results.empty(); }));
  EXPECT_EQ(a->codes(), std::vector<LONG>{GroupResult::FailedWithPrompt});
  // A refusal hands on both the server's text and its raw code, so a caller can act on 0x1000B
  // without reading the prompt.
  EXPECT_EQ(Str(a->results.front().data.get(), u"@CallbackResult_strFailPrompt"), u"full"_s);
  EXPECT_EQ(Dword(a->results.front().data.get(), u"@CallbackResult_dwRetCode"), 0x1000Bu);
  // The calls refused at once left nothing behind: b is not told when the first answer ends.
  EXPECT_TRUE(b->results.empty());
}

TEST_F(GroupRequestsTest, RecommendedAndPopularGroupsAndTheirTimeOuts) {
  QByteArray popular = FakeScriptedService::Result(0);
  FakeScriptedService::PutDword(popular, 2);  // total
  FakeScriptedService::PutDword(popular, 2);  // four-byte count
  FakeScriptedService::PutDword(popular, 501);
  FakeScriptedService::PutDword(popular, 502);
  // Popular groups go under a command and subcommand of their own, not under kGroupCmd.
  m_core.fake().queue(0x4001, 5, popular);
  const auto hot = Results::Make();
  EXPECT_EQ(m_core.groups()->FetchPopularGroups(2, hot->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !hot->results.empty(); }));
  // The first byte is the type passed in, 2; the other four are the same bytes the service is
  // expected to see for this call.
  EXPECT_EQ(m_core.fake().requests(0x4001, 5).front().body, QByteArray("\x02\x00\x0E\x00\x01", 5));
  ASSERT_EQ(hot->codes(), std::vector<LONG>{GroupResult::Success});
  // The key is the type asked for, since there is no group number to hand back.
  EXPECT_EQ(hot->results.front().key, 2u);
  ComPtr<IBaseArray> ids;
  ASSERT_EQ(hot->results.front().data->GetArray(u"arrGroupIDs", ids.Put()), S_OK);
  UINT count = 0;
  ASSERT_EQ(ids->GetCount(&count), S_OK);
  EXPECT_EQ(count, 2u);

  // A request with no answer: every waiter of its type hears the time-out.
  m_core.fake().setSilent(kGroupCmd, GroupCmd::kGetRecommendGroups, true);
  const auto first = Results::Make();
  const auto joined = Results::Make();
  EXPECT_EQ(m_core.groups()->FetchRecommendedGroups(0, first->keyed()), S_OK);
  EXPECT_EQ(m_core.groups()->FetchRecommendedGroups(0, joined->keyed()), S_OK);
  ASSERT_TRUE(m_core.waitRequests(kGroupCmd, GroupCmd::kGetRecommendGroups, 1));
  // The explicit length is needed: without it the literal would be taken as empty, because its
  // first byte is zero.
  EXPECT_EQ(m_core.fake().requests(kGroupCmd, GroupCmd::kGetRecommendGroups).front().body,
            QByteArray("\x00\x00\x00", 3));
  m_core.timeOutWaiting();
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->results.empty() && !joined->results.empty(); }));
  EXPECT_EQ(first->codes(), std::vector<LONG>{GroupResult::TimeOut});
  EXPECT_EQ(joined->codes(), std::vector<LONG>{GroupResult::TimeOut});
  // Counted after the time-out, so this also shows that an unanswered request is not sent again.
  EXPECT_EQ(m_core.fake().count(kGroupCmd, GroupCmd::kGetRecommendGroups), 1);
}

TEST_F(GroupRequestsTest, SearchReportsFoundGroupsOrAPrompt) {
  QByteArray found = FakeScriptedService::Result(0);
  // A two-byte count and then the group numbers: one group, 777.
  FakeScriptedService::PutWord(found, 1);
  FakeScriptedService::PutDword(found, 777);
  m_core.fake().queue(kGroupCmd, GroupCmd::kSearchGroups, found);
  // The fake hands out replies in the order they were queued, so the first search succeeds and the
  // second is refused with a text.
  m_core.fake().queue(kGroupCmd, GroupCmd::kSearchGroups, FakeScriptedService::Result(5, u"nothing"_s));
  ComPtr<IBaseData> condition;
  ASSERT_TRUE(BaseData::CreateData(condition.Put()));
  ComPtr<IBaseArray> keys;
  ASSERT_EQ(condition->CreateArray(u"arrSearchKey", keys.Put()), S_OK);
  (void)keys->AddStr(u"stock");
  condition->SetDword(u"dwGroupClass", 3);
  // The order of the expected codes has to match the order of the queued replies. The second pass
  // also shows that the end of a search frees its slot.
  for (LONG expected : {GroupResult::Success, GroupResult::FailedWithPrompt}) {
    const auto search = Results::Make();
    ASSERT_EQ(m_core.groups()->FindGroups(condition.get(), search->plain()), S_OK);
    // The same callback is passed again on purpose. The refused call must not add it as a waiter,
    // or the check for exactly one code would fail.
    EXPECT_EQ(m_core.groups()->FindGroups(condition.get(), search->plain()), E_PENDING);
    ASSERT_TRUE(testing_support::runUntil([&] { return !search->results.empty(); }));
    EXPECT_EQ(search->codes(), std::vector<LONG>{expected});
  }
  // Near the front, 03 is dwGroupClass; 00 01 is the number of search keys, followed by "stock"
  // and its zero. Eight bytes and six make 14.
  EXPECT_EQ(m_core.fake().requests(kGroupCmd, GroupCmd::kSearchGroups).front().body,
            QByteArray("\x00\x00\x00\x00\x00\x03\x00\x01stock\0", 14));
  ComPtr<IBaseData> incomplete;
  ASSERT_TRUE(BaseData::CreateData(incomplete.Put()));
  // Without the search keys there is nothing to send, and the call is refused at once.
  EXPECT_EQ(m_core.groups()->FindGroups(incomplete.get(), nullptr), E_INVALIDARG);
}

TEST_F(GroupRequestsTest, BriefRecordsAreRaisedOncePerGroupBeforeTheCallBack) {
  QByteArray reply = FakeScriptedService::Result(0);
  // Three records follow, each with the same eleven fields. The reply is read by position, so the
  // order of the Put calls must stay as it is.
  FakeScriptedService::PutWord(reply, 3);
  for (DWORD group : {11u, 12u, 13u}) {
    FakeScriptedService::PutDword(reply, group);
    FakeScriptedService::PutText(reply, u"G"_s);
    FakeScriptedService::PutDword(reply, 1);  // face
    FakeScriptedService::PutDword(reply, 0);  // custom face
    FakeScriptedService::PutWord(reply, 9);   // members
    FakeScriptedService::PutDword(reply, 2);  // class
    FakeScriptedService::PutDword(reply, 0);  // created
    FakeScriptedService::PutText(reply, u"about"_s);
    FakeScriptedService::PutDword(reply, 1);  // option
    // The owner: this number comes back below as dwGroupOwnerUin, and the flag after it as
    // dwLevelFlag.
    FakeScriptedService::PutDword(reply, 40000);
    FakeScriptedService::PutDword(reply, 7);  // flag
  }
  m_core.fake().queue(kGroupCmd, GroupCmd::kGetGroupListInfo, reply);
  ComPtr<IBaseArray> numbers;
  ComPtr<IBaseArray> records;
  ASSERT_TRUE(BaseData::CreateArray(numbers.Put()) && BaseData::CreateArray(records.Put()));
  // Out of order and with 11 twice, to show that the request sorts the numbers and drops the
  // repeat.
  for (DWORD group : {13u, 11u, 12u, 11u}) (void)numbers->AddDword(group);
  const auto callback = Results::Make();
  int briefBeforeCallback = -1;
  ASSERT_EQ(m_core.groups()->FetchGroupListInfo(numbers.get(), records.get(), 42, callback->keyed(), TRUE), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] {
    if (callback->results.empty()) return false;
    // Taken the first time the result is seen, and only then: the test against -1 keeps a later
    // pass from overwriting it. With the full event list checked below, 3 means that no record was
    // raised afterwards.
    if (briefBeforeCallback < 0) briefBeforeCallback = int(m_core.events().events.size());
    return true;
  }));
  EXPECT_EQ(briefBeforeCallback, 3);
  EXPECT_EQ(m_core.events().ids(),
            (std::vector<std::pair<char, DWORD>>{
                {'g', GroupEvent::kBriefRecord}, {'g', GroupEvent::kBriefRecord}, {'g', GroupEvent::kBriefRecord}}));
  ASSERT_EQ(callback->codes(), std::vector<LONG>{GroupResult::Success});
  // 42 is the caller's own number and comes back unchanged; it has no part in the request body.
  EXPECT_EQ(callback->results.front().key, 42u);
  ComPtr<IBaseArray> results;
  ASSERT_EQ(callback->results.front().data->GetArray(u"arResults", results.Put()), S_OK);
  ComPtr<IBaseData> first;
  ASSERT_EQ(results->GetData(0, first.Put()), S_OK);
  EXPECT_EQ(Dword(first.get(), u"dwLevelFlag"), 7u);
  EXPECT_EQ(Dword(first.get(), u"dwGroupOwnerUin"), 40000u);
  // Each number once, ascending.
  EXPECT_EQ(m_core.fake().requests(kGroupCmd, GroupCmd::kGetGroupListInfo).front().body,
            QByteArray("\x00\x03\x00\x00\x00\x0B\x00\x00\x00\x0C\x00\x00\x00\x0D", 14));
}

TEST_F(GroupRequestsTest, SummaryIsSharedPerGroupAndConvertsItsResult) {
  QByteArray summary = FakeScriptedService::Result(0);
  // Fields by position: the group number comes first and the owner, 55555, fourth. The name, two
  // more numbers and the introduction follow.
  for (DWORD value : {321u, 0u, 2u, 55555u, 4u}) FakeScriptedService::PutDword(summary, value);
  FakeScriptedService::PutText(summary, u"Summary"_s);
  for (DWORD value : {6u, 0u}) FakeScriptedService::PutDword(summary, value);
  FakeScriptedService::PutText(summary, u"intro"_s);
  m_core.fake().queue(kGroupCmd, GroupCmd::kGetGroupSummary, summary);
  const auto first = Results::Make();
  const auto second = Results::Make();
  // A null callback is refused and sends nothing: the count of 1 below belongs to the two calls
  // that follow.
  EXPECT_EQ(m_core.groups()->FetchGroupSummary(321, nullptr), E_INVALIDARG);
  EXPECT_EQ(m_core.groups()->FetchGroupSummary(321, first->plain()), S_OK);
  EXPECT_EQ(m_core.groups()->FetchGroupSummary(321, second->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->results.empty() && !second->results.empty(); }));
  EXPECT_EQ(m_core.fake().count(kGroupCmd, GroupCmd::kGetGroupSummary), 1);
  ASSERT_EQ(first->codes(), std::vector<LONG>{GroupResult::Success});
  EXPECT_EQ(Dword(first->results.front().data.get(), u"dwGroupOwnerUin"), 55555u);
  EXPECT_EQ(Str(first->results.front().data.get(), u"strGroupJianjie"), u"intro"_s);
  // Only the listed keys are handed on.
  EXPECT_EQ(first->results.front().data->IsType(u"dwGroupFlag", BVT_NONE), S_OK);
}

}  // namespace
