/*
 * Drives the account list downloads through the platform core's sender against a fake server that
 * the tests answer by hand. Results come back on two routes: a sink passed with each call collects
 * that caller's outcome, while a list sink registered with the platform core collects the
 * announced lists. Requests are addressed by an index that runs through the whole test, so replies
 * must follow the order of sending. Besides the two sinks, the tests check the time stamp kept in
 * the registry, which decides where the next buddy download starts.
 */
#include <gtest/gtest.h>

#include "common/platform_core.h"
#include "fake_im_center.h"
#include "services/account_list.h"
#include "services_core.h"
#include "shared/base_data.h"
#include "testing/event_loop.h"
#include "testing/login/service_replies.h"
#include "testing/net/fake_cs_server.h"

using namespace Qt::StringLiterals;
using testing_net::FakeCsServer;
namespace replies = testing_login;

namespace {

// Holds a reference to the data, so a test can still read it after the callback has returned.
struct Outcome {
  LONG code;
  ComPtr<IBaseData> data;
};

class ResultSink final : public ComObject<ResultSink, SingleThreadCount, ISinkHelper> {
 public:
  // Keeps each call instead of the last one, so a test can prove that a caller was answered
  // exactly once.
  HRESULT OnResult(LONG code, IBaseData* data) override {
    outcomes.push_back({code, data});
    return S_OK;
  }
  std::vector<Outcome> outcomes;

 private:
  ~ResultSink() = default;
};

// Lists and ends are recorded apart because a failed download reports an end without a list.
class ListSink final : public ComObject<ListSink, SingleThreadCount, IIMListUpdateSink> {
 public:
  HRESULT OnListUpdate(LONG kind, IBaseArray* list) override {
    lists.push_back({kind, list});
    return S_OK;
  }
  HRESULT OnListUpdateEnd(LONG kind) override {
    ends.push_back(kind);
    return S_OK;
  }
  std::vector<std::pair<LONG, ComPtr<IBaseArray>>> lists;
  std::vector<LONG> ends;

 private:
  ~ListSink() = default;
};

// Copies the array into a vector in its own order. An element that cannot be fetched is left out,
// so the size checks in the tests notice it; the count starts at 0, so a count that is not written
// gives an empty vector.
std::vector<ComPtr<IBaseData>> elements(IBaseArray* list) {
  std::vector<ComPtr<IBaseData>> out;
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    if (SUCCEEDED(list->GetData(i, element.Put()))) out.push_back(element);
  }
  return out;
}

// The preset 0xDEAD (57005) differs from the values the tests expect, so a field that is not
// written fails the comparison instead of passing as zero.
DWORD dword(IBaseData* data, LPCWSTR name) {
  DWORD value = 0xDEAD;
  (void)data->GetDword(name, &value);
  return value;
}

class AccountListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    ASSERT_TRUE(m_server.listen());
    ASSERT_TRUE(m_core.startSender(m_server.port()));
    // Gives the server the same session key as the services core, before any test sends a request.
    m_server.setKey(services_test::ServicesCore::sessionKey());
    m_center = services_test::FakeImCenter::Make();
    // The signed-in account's own number; the paged test puts it into a reply to see it dropped.
    m_center->uin = 10001;
    m_lists = kernel::CAccountList::Make();
    m_lists->SetServiceSource(services_test::SourceWith(m_center));
    m_listSink = ListSink::Make();
    ComPtr<IIMPlatformCore> core;
    ASSERT_TRUE(PlatformCore::GetCore(core.Put()));
    // The list object is never handed this sink. It reaches it through the platform core's
    // extensions, so the registration has to be in place before a download ends.
    ASSERT_EQ(core->RegisterExtension(uuidof<IIMListUpdateSink>(), GUID_NULL, nullptr,
                                      static_cast<IIMListUpdateSink*>(m_listSink.get())),
              S_OK);
  }
  // Stops the list object while the core and the server still exist; the members are destroyed
  // only after TearDown.
  void TearDown() override { (void)m_lists->OnStop(); }

  // Runs the event loop until more than `index` requests have arrived, counted from the start of
  // the test. If the wait runs out, at() throws, which ends the test instead of reading past the
  // end. Calls that ignore the result use it purely as a wait.
  const testing_net::CsRequest& request(std::size_t index) {
    EXPECT_TRUE(testing_support::runUntil([&] { return m_server.requests().size() > index; }));
    return m_server.requests().at(index);
  }
  // Waits for the request first, so a test may answer a page right after the previous one without
  // waiting itself.
  void answer(std::size_t index, const QByteArray& body) { m_server.reply(request(index), body, true); }
  // Returns 0 for a missing key as well as for a missing value, so 0 means that no download has
  // stored a stamp yet.
  DWORD storedTimeStamp() {
    ComPtr<IIMRegistryKey> key;
    DWORD stamp = 0;
    const auto registry = m_core.service<IIMRegistry>();
    if (FAILED(
            registry->RegisterDomain(BStr(u"AccountList").get(), REG_FILE_TYPE_DB, REG_SCOPE_CURRENTUSER, key.Put())) ||
        FAILED(key->GetDWord(BStr(u"Local_TimeStamp").get(), &stamp)))
      return 0;
    return stamp;
  }
  // Saves the tests from sitting through a real time-out. Wait for the request to reach the server
  // first, so that there is one to time out; nothing starts the sender again, so this belongs near
  // the end of a test.
  void stopSender() {
    ComPtr<IIMCSProcessorForLogin> processor;
    ASSERT_EQ(m_core.service<ICSSender>().As(processor), S_OK);
    (void)processor->Stop();  // every waiting request times out at once
  }

  // Declared first and therefore destroyed last: the core outlives the server, the list object and
  // the sink.
  services_test::ServicesCore m_core;
  FakeCsServer m_server{FakeCsServer::Transport::Tcp};
  ComPtr<services_test::FakeImCenter> m_center;
  ComPtr<kernel::CAccountList> m_lists;
  ComPtr<ListSink> m_listSink;
};

TEST_F(AccountListTest, PagedBuddyListIsAnnouncedOnceAfterTheLastPage) {
  const auto first = ResultSink::Make();
  const auto second = ResultSink::Make();
  ASSERT_EQ(m_lists->UpdateList(first.get()), S_OK);
  ASSERT_EQ(m_lists->UpdateList(second.get()), S_OK);  // joins: no second packet
  EXPECT_EQ(request(0).header.cmd, 11);
  // Four bytes of time stamp, two zero bytes, then the length of the page cookie. All are zero,
  // since nothing is stored and no page came before.
  EXPECT_EQ(request(0).body, QByteArray::fromHex("00000000"
                                                 "0000"
                                                 "00"));
  answer(0, replies::BuddyPageReply(500, 1, "c1", {{20001, 3, 1}, {10001, 1, 1}}));
  // The second request hands back "c1" behind its length 2, but still carries time stamp 0: the
  // 500 of the first page is not used while the download runs.
  EXPECT_EQ(request(1).body, QByteArray::fromHex("00000000"
                                                 "0000"
                                                 "02") +
                                 "c1");
  answer(1, replies::BuddyPageReply(600, 1, "c2", {{20002, 0, 2}, {20003, 4, 1}}));
  EXPECT_TRUE(m_listSink->lists.empty());  // nothing before the last page
  EXPECT_EQ(storedTimeStamp(), 0u);
  // A zero second argument marks the last page, and only now may the list and the stamp go out.
  answer(2, replies::BuddyPageReply(700, 0, {}, {{20004, 5, 1}}));
  ASSERT_TRUE(testing_support::runUntil([&] { return !second->outcomes.empty(); }));
  EXPECT_EQ(m_server.requests().size(), 3u);
  // Three pages arrived, yet each joined caller hears one result.
  ASSERT_EQ(first->outcomes.size(), 1u);
  EXPECT_EQ(first->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(second->outcomes[0].code, CallbackResult::Success);
  // The stamp of the last page wins over 500 and 600.
  EXPECT_EQ(storedTimeStamp(), 700u);

  ASSERT_EQ(m_listSink->lists.size(), 1u);
  EXPECT_EQ(m_listSink->lists[0].first, AccountListKind::kBuddies);
  const auto buddies = elements(m_listSink->lists[0].second.get());
  ASSERT_EQ(buddies.size(), 3u);  // the own Uin and a record of type 2 are left out
  // The pages are joined in order of arrival: 20001 from the first, 20003 from the second, 20004
  // from the third.
  EXPECT_EQ(dword(buddies[0].get(), u"dwUin"), 20001u);
  EXPECT_EQ(dword(buddies[0].get(), u"dwFolderID"), 3u);
  EXPECT_EQ(dword(buddies[1].get(), u"dwUin"), 20003u);
  EXPECT_EQ(dword(buddies[2].get(), u"dwUin"), 20004u);
  EXPECT_EQ(m_listSink->ends, std::vector<LONG>{AccountListKind::kBuddies});

  // The next download starts from the stored time stamp.
  ASSERT_EQ(m_lists->UpdateList(nullptr), S_OK);
  // 0x2BC is 700.
  EXPECT_EQ(request(3).body, QByteArray::fromHex("000002BC"
                                                 "0000"
                                                 "00"));
}

TEST_F(AccountListTest, FailedLaterPageKeepsTheOldListAndTimeStamp) {
  const auto sink = ResultSink::Make();
  ASSERT_EQ(m_lists->UpdateList(sink.get()), S_OK);
  // A good first page with stamp 500, so the checks below can show that none of it is kept once
  // the second page fails.
  answer(0, replies::BuddyPageReply(500, 1, "c1", {{20001, 3, 1}}));
  answer(1, replies::FailureReply(9, u"稍后再试"_s));
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->outcomes.empty(); }));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::ServerError);
  QString prompt;
  EXPECT_TRUE(BaseData::GetStr(sink->outcomes[0].data.get(), u"@CallbackResult_strFailPrompt", prompt));
  // The server's own text reaches the caller unchanged.
  EXPECT_EQ(prompt, u"稍后再试"_s);
  EXPECT_TRUE(m_listSink->lists.empty());
  // The end is announced even though no list was, so a listener waiting for it is released after a
  // failure too.
  EXPECT_EQ(m_listSink->ends, std::vector<LONG>{AccountListKind::kBuddies});
  EXPECT_EQ(storedTimeStamp(), 0u);

  // A time-out finishes the download too; the next one sends again.
  ASSERT_EQ(m_lists->UpdateList(sink.get()), S_OK);
  (void)request(2);
  // Request 2 is the new download's first page; 0 and 1 belong to the failed one.
  stopSender();
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->outcomes.size() == 2; }));
  EXPECT_EQ(sink->outcomes[1].code, CallbackResult::TimeOut);
}

TEST_F(AccountListTest, ChannelThenGroupListMergesAGroupsChannels) {
  const auto first = ResultSink::Make();
  const auto second = ResultSink::Make();
  ASSERT_EQ(m_lists->UpdateChannelList(first.get()), S_OK);
  ASSERT_EQ(m_lists->UpdateChannelList(second.get()), S_OK);  // both wait for the group list
  EXPECT_EQ(request(0).body, QByteArray::fromHex("00"));
  answer(0, replies::ChannelListReply(u"http://box"_s, {{1, u"A"_s}, {2, u"B"_s}}));
  // Sub-command 31 is the group request. The list object sends it by itself after the channel
  // reply, and both callers stay unanswered until it is done.
  EXPECT_EQ(request(1).header.subCmd, 31);
  // Group 500 comes under channels 1, 2 and 3 and must become one group with three channel
  // entries. The record with group number 0 must vanish, and 600 becomes the second group.
  answer(1, replies::GroupListReply({{1, 500, u"G"_s, 1, 9, 3},
                                     {2, 500, u"G"_s, 1, 9, 4},
                                     {1, 0, {}, 0, 0, 0},
                                     {3, 500, u"G"_s, 1, 9, 5},
                                     {2, 600, u"H"_s, 0, 0, 1}}));
  ASSERT_TRUE(testing_support::runUntil([&] { return !second->outcomes.empty(); }));
  EXPECT_EQ(first->outcomes.size(), 1u);
  EXPECT_EQ(first->outcomes[0].code, CallbackResult::Success);
  ASSERT_EQ(m_listSink->lists.size(), 1u);
  // The call asked for channels, but the one announcement is of the group kind.
  EXPECT_EQ(m_listSink->lists[0].first, AccountListKind::kGroups);
  const auto groups = elements(m_listSink->lists[0].second.get());
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(dword(groups[0].get(), u"dwGroupUin"), 500u);
  EXPECT_EQ(dword(groups[0].get(), u"dwGroupFaceCust"), 9u);
  EXPECT_EQ(groups[0]->IsType(u"dwGroupInfoSeq", 0), S_OK);  // the group reply has no sequence
  ComPtr<IBaseArray> channels;
  ASSERT_EQ(groups[0]->GetArray(u"arrChnlAndPrio", channels.Put()), S_OK);
  const auto entries = elements(channels.get());
  // The entries follow the records as (channel, priority): (1, 3), (2, 4), (3, 5). The dropped
  // record between them leaves no gap.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(dword(entries[1].get(), u"dwChannelUin"), 2u);
  EXPECT_EQ(dword(entries[2].get(), u"dwClassPriority"), 5u);
}

TEST_F(AccountListTest, ChannelRefusalAndGroupTimeOutReachTheCallers) {
  const auto sink = ResultSink::Make();
  ASSERT_EQ(m_lists->UpdateChannelList(sink.get()), S_OK);
  answer(0, replies::FailureReply(3, u"no"_s));
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->outcomes.empty(); }));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::ServerError);
  EXPECT_TRUE(m_listSink->ends.empty());  // no group download followed

  ASSERT_EQ(m_lists->UpdateChannelList(sink.get()), S_OK);
  // An empty channel list is still a success, so the group request follows as request 2.
  answer(1, replies::ChannelListReply({}, {}));
  (void)request(2);
  stopSender();
  ASSERT_TRUE(testing_support::runUntil([&] { return sink->outcomes.size() == 2; }));
  EXPECT_EQ(sink->outcomes[1].code, CallbackResult::TimeOut);
  QString prompt;
  EXPECT_TRUE(BaseData::GetStr(sink->outcomes[1].data.get(), u"@CallbackResult_strFailPrompt", prompt));
  // A time-out has no server text, so the prompt names the step that ran out of time.
  EXPECT_EQ(prompt, u"CAccountList::UpdateGroupList_OnTimeOut"_s);
  // Just one end for two calls: the first was refused at the channel step, before any group
  // download began.
  EXPECT_EQ(m_listSink->ends, std::vector<LONG>{AccountListKind::kGroups});
}

TEST_F(AccountListTest, DiscussionListKeepsThePlaceOfAnEmptyRecord) {
  const auto sink = ResultSink::Make();
  ASSERT_EQ(m_lists->UpdateDicussList(sink.get()), S_OK);
  // The middle record has number 0. Unlike in the group list, it is not dropped but stays as an
  // empty element, so 71 remains at index 2.
  answer(0, replies::DiscussListReply({{70, u"x"_s, 1, 5}, {0, {}, 0, 0}, {71, u"y"_s, 0, 6}}));
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->outcomes.empty(); }));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::Success);
  ASSERT_EQ(m_listSink->lists.size(), 1u);
  const auto list = elements(m_listSink->lists[0].second.get());
  ASSERT_EQ(list.size(), 3u);
  // Starts at -1, so that the 0 checked below must have been written by GetCount.
  INT fields = -1;
  ASSERT_EQ(list[1]->GetCount(&fields), S_OK);
  EXPECT_EQ(fields, 0);
  EXPECT_EQ(dword(list[2].get(), u"dwGroupUin"), 71u);
  EXPECT_EQ(dword(list[2].get(), u"dwGroupInfoSeq"), 6u);
}

}  // namespace
