// The discussion manager against the fake service: creating discussions (existing members,
// one create at a time, refusal, time-out), and the account's discussion list with its
// refresh batch of at most 60 requests at once.
#include "discuss_fixture.h"

namespace discuss_test {
namespace {

using DiscussMgrTest = DiscussTest;

// A create answer is the ordinary result block with the discussion number behind it. The refused
// case below passes 0, as no discussion came into being.
QByteArray CreateReply(DWORD code, DWORD id, const QString& message = {}) {
  QByteArray out = Result(code, message);
  PutDword(out, id);
  return out;
}

// The name is fixed because the first test compares the create request's body with it; only the
// members differ between calls.
ComPtr<IBaseData> CreateInput(const ComPtr<IBaseArray>& members) {
  ComPtr<IBaseData> input;
  EXPECT_TRUE(BaseData::CreateData(input.Put()));
  (void)input->SetStr(u"strDiscussName", u"Club");
  (void)input->SetArray(u"arCreateDiscMemList", members.get());
  return input;
}

// Null data or a missing field gives 0, so a call-back without a usable result fails the
// comparison with 900 instead of crashing the test.
DWORD NumberOf(IBaseData* data) {
  DWORD id = 0;
  return data && SUCCEEDED(data->GetDword(u"dwDisUin", &id)) ? id : 0;
}

TEST_F(DiscussMgrTest, CreatingMakesTheDiscussionAddsItsMembersAndAllowsOneAtATime) {
  m_answers[0] = {CreateReply(0, 900)};
  m_answers[2] = {InfoReply(u"Club"_s, {{30003, 0}, {40004, 0}})};
  auto sink = ResultSink::Make();
  ASSERT_EQ(m_manager->CreateDiscuss(CreateInput(Members({30003, 40004})).get(), sink.get()), S_OK);
  // The event loop has not run yet, so the first create is still open. The members differ from the
  // first call's, so this call cannot be answered from an existing discussion.
  EXPECT_EQ(m_manager->CreateDiscuss(CreateInput(Members({50005})).get(), nullptr), E_PENDING);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(NumberOf(sink->last()), 900u);
  EXPECT_TRUE(m_events->has(DiscussEvent::kAdded, 900));
  ASSERT_EQ(requests(0).size(), 1u);
  // The length is given because the terminating zero belongs to the body: four letters and the
  // zero make 5 bytes.
  EXPECT_EQ(requests(0).front().body, QByteArray("Club\0", 5));
  EXPECT_EQ(requests(1).size(), 1u);  // the members went in with sub-command 1
  ASSERT_TRUE(testing_support::runUntil([&] { return requests(2).size() == 1; }));

  // The same members (in another order) give the existing discussion at once.
  ComPtr<IDiscussEx> created;
  ASSERT_EQ(m_managerEx->GetDiscussEx(900, created.Put()), S_OK);
  // Seeing the information request go out does not mean its answer has been merged. This refresh
  // waits until the members are known, since the next create is matched against them.
  auto refreshed = KeyedSink::Make();
  ASSERT_EQ(created->Refresh(refreshed->sink()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !refreshed->codes.empty(); }));
  const std::size_t sent = m_requests.size();
  auto again = ResultSink::Make();
  ASSERT_EQ(m_manager->CreateDiscuss(CreateInput(Members({40004, 30003})).get(), again.get()), S_OK);
  // Read without running the event loop: the match is reported inside CreateDiscuss itself, and
  // the unchanged request count shows that nothing was sent.
  EXPECT_EQ(again->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(NumberOf(again->last()), 900u);
  EXPECT_EQ(m_requests.size(), sent);
}

TEST_F(DiscussMgrTest, RefusedAndTimedOutCreatesReportAndLeaveTheManagerIdle) {
  EXPECT_EQ(m_manager->CreateDiscuss(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(m_manager->CreateDiscuss(CreateInput(Members({})).get(), nullptr), E_INVALIDARG);
  m_answers[0] = {CreateReply(7, 0, u"太多了"_s)};
  auto refused = ResultSink::Make();
  ASSERT_EQ(m_manager->CreateDiscuss(CreateInput(Members({30003})).get(), refused.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !refused->codes.empty(); }));
  EXPECT_EQ(refused->codes, std::vector<LONG>{CallbackResult::ServerError});

  // From here requests stay in m_held unanswered. The S_OK two lines on also proves that the
  // refusal ended the earlier create; otherwise it would be E_PENDING.
  m_silent = true;
  auto lost = ResultSink::Make();
  ASSERT_EQ(m_manager->CreateDiscuss(CreateInput(Members({30003})).get(), lost.get()), S_OK);
  // The request must have reached the fake service before timeOutAll, or there would be nothing to
  // time out.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_held.size() == 1; }));
  timeOutAll();
  ASSERT_TRUE(testing_support::runUntil([&] { return !lost->codes.empty(); }));
  EXPECT_EQ(lost->codes, std::vector<LONG>{CallbackResult::TimeOut});
}

TEST_F(DiscussMgrTest, TheListRemovesMissingDiscussionsAndRefreshesAtMostSixtyAtOnce) {
  (void)known(5);  // not in the list: removed
  ComPtr<IBaseArray> list;
  ASSERT_TRUE(BaseData::CreateArray(list.Put()));
  // Seventy entries, 1000 to 1069, exceed the batch of 60 by ten, so the limit and the later
  // refill both show.
  for (DWORD id = 1000; id < 1070; ++id) {
    ComPtr<IBaseData> entry;
    (void)list->CreateData(entry.Put());
    (void)entry->SetDword(u"dwGroupUin", id);
    (void)entry->SetStr(u"strGroupName", u"d");
    (void)entry->SetDword(u"dwGroupInfoSeq", 3);
  }
  ComPtr<IIMListUpdateSink> sink;
  ASSERT_EQ(m_manager.As(sink), S_OK);
  m_silent = true;
  EXPECT_EQ(sink->OnListUpdate(2, list.get()), S_FALSE);
  ASSERT_EQ(sink->OnListUpdate(3, list.get()), S_OK);
  EXPECT_TRUE(m_events->has(DiscussEvent::kRemoved, 5));
  ComPtr<IBaseArray> ids;
  ASSERT_EQ(m_manager->GetDiscussList(ids.Put()), S_OK);
  UINT count = 0;
  (void)ids->GetCount(&count);
  // Discussion 5 was known before the update; a count of 71 would mean it had stayed.
  EXPECT_EQ(count, 70u);

  ASSERT_TRUE(testing_support::runUntil([&] { return m_held.size() == 60; }));
  // Switched off before the held requests are answered, so the ten that follow get the scripted
  // reply instead of being held too.
  m_silent = false;
  m_answers[2] = {InfoReply(u"d"_s, {{30003, 0}})};
  // Answering the first sixty lets the other ten go out; then every discussion is current.
  for (const auto& request : std::vector<testing_net::CsRequest>(m_held))
    m_service.server().reply(request, InfoReply(u"d"_s, {{30003, 0}}), true);
  ASSERT_TRUE(testing_support::runUntil([&] { return requests(2).size() == 70; }));
  // 1069 is the last entry of the list. needs starts at 1, so the wait ends only when the call
  // itself clears it.
  ASSERT_TRUE(testing_support::runUntil([&] {
    BOOL needs = 1;
    ComPtr<IDiscussEx> discussion;
    return SUCCEEDED(m_managerEx->GetDiscussEx(1069, discussion.Put())) && SUCCEEDED(discussion->NeedsInfo(&needs)) &&
           !needs;
  }));
}

}  // namespace
}  // namespace discuss_test
