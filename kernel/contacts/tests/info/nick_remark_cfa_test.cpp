// Long nicknames, remarks and CFA codes against the fake service: fetches, uploads, pushes,
// the paged remark download, refusals, time-outs, and remarks surviving a restart.
#include <gtest/gtest.h>

#include "info_fixture.h"
#include "testing/event_loop.h"
#include "testing/login/service_replies.h"

using namespace info_test;
namespace fake = testing_login;

namespace {

// Fixture for the nickname tests. It adds the nickname service and a read helper to InfoTest,
// whose fake service, core and event recorder the tests drive directly: start a call, take the
// request, answer it, then wait for the sink.
class NickTest : public InfoTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the next line already uses the inherited m_core.
    InfoTest::SetUp();
    m_nicks = m_core->service<ILongNickName>();
    ASSERT_TRUE(m_nicks);
  }
  // Returns "-" when the read fails, so a missing record can be told from a stored but empty
  // nickname.
  QString nick(DWORD uin) {
    ComPtr<IBaseData> record;
    return SUCCEEDED(m_nicks->GetLongNickInfo(uin, record.Put())) ? Str(record.get(), u"strLongNickname") : u"-"_s;
  }
  ComPtr<ILongNickName> m_nicks;
};

// Three fetches of one array object run in turn: one that a second caller joins, one whose reply
// mixes an old and a version 0 entry, and one that gets no answer.
TEST_F(NickTest, FetchMergesTheSameArrayAndRewritesOnlyNewVersions) {
  const auto uins = Uins({30001, 30002});
  const auto first = KeyedSink::Make();
  const auto second = KeyedSink::Make();
  ASSERT_EQ(m_nicks->UpdateLongNicks(uins.get(), first.get()), S_OK);
  // Passing the same array while its fetch is running joins that fetch. S_FALSE reports the join,
  // and the second sink is still answered by the one reply.
  EXPECT_EQ(m_nicks->UpdateLongNicks(uins.get(), second.get()), S_FALSE);
  // An empty array is refused outright, even without a sink.
  EXPECT_EQ(m_nicks->UpdateLongNicks(Uins({}).get(), nullptr), E_UNEXPECTED);
  const auto* request = m_service.next(16, 2);
  ASSERT_NE(request, nullptr);
  // The body is a two-byte big-endian count, then eight bytes for each contact: the four-byte uin
  // and four zero bytes. For example, 30001 is 0x7531.
  EXPECT_EQ(request->body, QByteArray::fromHex("0002"
                                               "0000753100000000"
                                               "0000753200000000"));
  m_service.answer(*request, fake::LongNickFetchReply({{30001, u"涨停"_s, 4}, {30002, u"v0"_s, 0}}));
  ASSERT_TRUE(waitFor(first) && waitFor(second));
  EXPECT_EQ(first->outcomes[0].code, CallbackResult::Success);
  // Joined callers are told the same key, since they share one request.
  EXPECT_EQ(first->outcomes[0].key, second->outcomes[0].key);
  EXPECT_EQ(nick(30001), u"涨停"_s);
  EXPECT_EQ(m_service.count(16, 2), 1);

  const auto again = KeyedSink::Make();
  ASSERT_EQ(m_nicks->UpdateLongNicks(uins.get(), again.get()), S_OK);  // the first fetch has ended
  // Both texts differ from the stored ones, but 30001 comes with its stored version 4 and 30002
  // with version 0, so the reply separates the two rules.
  m_service.answer(*m_service.next(16, 2), fake::LongNickFetchReply({{30001, u"old"_s, 4}, {30002, u"new"_s, 0}}));
  ASSERT_TRUE(waitFor(again));
  EXPECT_EQ(nick(30001), u"涨停"_s);  // same version: kept
  EXPECT_EQ(nick(30002), u"new"_s);   // version 0: always rewritten
  // One event for each write of 30002: "v0" from the first reply and "new" from the second.
  EXPECT_EQ(std::count(m_events->events.begin(), m_events->events.end(), std::pair<LONG, DWORD>{4, 30002}), 2);

  const auto silent = KeyedSink::Make();
  ASSERT_EQ(m_nicks->UpdateLongNicks(uins.get(), silent.get()), S_OK);
  // The request is taken before the time-out is forced, so the sink is ended while waiting for an
  // answer and not before sending.
  ASSERT_NE(m_service.next(16, 2), nullptr);
  m_core->timeOutAll();
  ASSERT_TRUE(waitFor(silent));
  EXPECT_EQ(silent->outcomes[0].code, CallbackResult::TimeOut);
}

// The upload reply carries no nickname, so the text read back afterwards must come from the
// request that was sent.
TEST_F(NickTest, UploadStoresTheSentTextWithTheServersVersionAndNoticesApplyOnce) {
  ComPtr<IBaseData> info;
  ASSERT_TRUE(BaseData::CreateData(info.Put()));
  info->SetStr(u"strLongNickname", u"价值投资");
  const auto sink = ResultSink::Make();
  const auto joined = ResultSink::Make();
  ASSERT_EQ(m_nicks->UploadLongNick(info.get(), sink.get()), S_OK);
  // An upload that repeats the running one joins it: S_FALSE, no sink lost, and both are answered
  // together below.
  EXPECT_EQ(m_nicks->UploadLongNick(info.get(), joined.get()), S_FALSE);
  const auto* request = m_service.next(16, 0);
  ASSERT_NE(request, nullptr);
  // With -1 the array stops before the literal's terminating zero, so the zero byte that ends the
  // text in the packet is appended by hand.
  EXPECT_EQ(request->body, QByteArray("价值投资", -1) + '\0');
  m_service.answer(*request, fake::LongNickUploadReply(0, {}, 12));
  ASSERT_TRUE(waitFor(sink) && waitFor(joined));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(nick(kSelf), u"价值投资"_s);

  const auto refused = ResultSink::Make();
  // The same data object is accepted with S_OK again because the first upload has ended. While it
  // ran, the result was S_FALSE.
  ASSERT_EQ(m_nicks->UploadLongNick(info.get(), refused.get()), S_OK);
  // A reply code other than 0, here 3, ends the upload as ServerError, and the server's text
  // reaches the caller under the fail prompt key.
  m_service.answer(*m_service.next(16, 0), fake::LongNickUploadReply(3, u"敏感词"_s, 0));
  ASSERT_TRUE(waitFor(refused));
  EXPECT_EQ(refused->outcomes[0].code, CallbackResult::ServerError);
  EXPECT_EQ(Str(refused->outcomes[0].data.get(), u"@CallbackResult_strFailPrompt"), u"敏感词"_s);

  const auto push = pushSink<ILongNickName>();
  ASSERT_TRUE(push);
  // Events of the uploads are dropped here so that the last comparison sees just those raised by
  // the pushes.
  m_events->events.clear();
  EXPECT_EQ(deliver(push.get(), 0xFF04, fake::LongNickPush(30005, 2, u"hi"_s)), S_OK);
  // Same contact and same version 2 as the push before: it is accepted with S_OK, but the text
  // stays "hi" and no second event is raised.
  EXPECT_EQ(deliver(push.get(), 0xFF04, fake::LongNickPush(30005, 2, u"ignored"_s)), S_OK);
  // Another push code is answered with S_FALSE. Its higher version 3 would have replaced the text
  // if the code had been taken.
  EXPECT_EQ(deliver(push.get(), 0xFF05, fake::LongNickPush(30005, 3, u"x"_s)), S_FALSE);
  EXPECT_EQ(nick(30005), u"hi"_s);
  EXPECT_EQ(m_events->events, (std::vector<std::pair<LONG, DWORD>>{{4, 30005}}));
}

// Fixture for the remark tests. Remarks are readable just for uins in the fake world's buddy set,
// so each test's reads depend on that set as well as on what is stored.
class RemarkTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
    m_remarks = m_core->service<IContactRemarkMgr>();
    ASSERT_TRUE(m_remarks);
    // Without these entries the remark() helper would return "-" even for a stored remark.
    fake::InfoWorld().buddies = {20001, 20002, 20003};
  }
  // As with nick(), "-" means the read was refused or found nothing.
  QString remark(DWORD uin) {
    ComPtr<IBaseData> record;
    return SUCCEEDED(m_remarks->GetRemarkInfo(uin, record.Put())) ? Str(record.get(), u"strRemark") : u"-"_s;
  }
  ComPtr<IContactRemarkMgr> m_remarks;
};

// Runs one download over two pages, restarts, downloads again with the saved time stamp, and
// restarts once more to see the overwritten remark.
TEST_F(RemarkTest, PagedDownloadAppliesChangesAndTheyAndTheTimeStampSurviveARestart) {
  const auto sink = ResultSink::Make();
  ASSERT_EQ(m_remarks->UpdateAllRemarks(sink.get()), S_OK);
  const auto* page1 = m_service.next(17, 8);
  ASSERT_NE(page1, nullptr);
  // The body starts with a four-byte time stamp, 0 on a first download, then two zero bytes and
  // the two-byte length of the page mark, which is empty for the first page.
  EXPECT_EQ(page1->body, QByteArray::fromHex("00000000"
                                             "0000"
                                             "0000"));
  m_service.answer(*page1, fake::RemarkPageReply(900, 1, "p2", {{20001, u"老师"_s}, {20002, u"同学"_s}}));
  const auto* page2 = m_service.next(17, 8);
  ASSERT_NE(page2, nullptr);
  // Page 2 sends back the mark "p2" behind its length 2. The time stamp is still 0 although page 1
  // already reported 900: the new stamp is not used in the middle of a download.
  EXPECT_EQ(page2->body, QByteArray::fromHex("00000000"
                                             "0000"
                                             "0002") +
                             "p2");
  // An empty page mark ends the download, and the sink is answered after this page. It repeats
  // 20002 with the same text.
  m_service.answer(*page2, fake::RemarkPageReply(900, 1, {}, {{20002, u"同学"_s}, {20003, u"Boss"_s}}));
  ASSERT_TRUE(waitFor(sink));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(remark(20001), u"老师"_s);
  // The repeated remark of 20002 changed nothing: three changes in two list events.
  ASSERT_EQ(m_events->lists.size(), 2u);
  // Page 1 changed 20001 and 20002. Page 2 changed 20003 alone, so the second list must hold one
  // entry.
  UINT changes = 0;
  (void)m_events->lists[1].second->GetCount(&changes);
  EXPECT_EQ(changes, 1u);

  reload();
  fake::InfoWorld().buddies = {20001, 20002, 20003};
  // The service is fetched again because the pointer held so far belongs to the core from before
  // the reload.
  m_remarks = m_core->service<IContactRemarkMgr>();
  ASSERT_TRUE(m_remarks);
  // Both remarks are read before startSender and before a new download is asked for, so they come
  // from what was saved.
  EXPECT_EQ(remark(20001), u"老师"_s);
  EXPECT_EQ(remark(20003), u"Boss"_s);
  ASSERT_TRUE(m_core->startSender(m_server.port()));
  const auto next = ResultSink::Make();
  ASSERT_EQ(m_remarks->UpdateAllRemarks(next.get()), S_OK);
  const auto* request = m_service.next(17, 8);
  ASSERT_NE(request, nullptr);
  // 0x0384 is 3 * 256 + 132. The stamp of the finished download now opens the request, so it was
  // saved along with the remarks.
  EXPECT_EQ(request->body.left(4), QByteArray::fromHex("00000384"));  // 900
  m_service.answer(*request, fake::RemarkPageReply(950, 1, {}, {{20001, u"班主任"_s}}));
  ASSERT_TRUE(waitFor(next));
  EXPECT_EQ(next->outcomes[0].code, CallbackResult::Success);

  // A changed remark of a stored record is saved as well.
  reload();
  fake::InfoWorld().buddies = {20001};
  m_remarks = m_core->service<IContactRemarkMgr>();
  ASSERT_TRUE(m_remarks);
  EXPECT_EQ(remark(20001), u"班主任"_s);
}

// Shows that the buddy check is made when reading: the stored remark is untouched by a contact
// leaving and rejoining the buddy set.
TEST_F(RemarkTest, AReadForANonBuddyRefusesButKeepsTheRemark) {
  const auto sink = KeyedSink::Make();
  ComPtr<IBaseData> info;
  ASSERT_TRUE(BaseData::CreateData(info.Put()));
  info->SetStr(u"strRemark", u"王总");
  ASSERT_EQ(m_remarks->UploadRemarkInfo(20003, info.get(), sink.get()), S_OK);
  const auto joined = KeyedSink::Make();
  // Unlike a nickname upload, a joined remark upload returns S_OK and not S_FALSE. The request
  // count of 1 below is what proves the join.
  ASSERT_EQ(m_remarks->UploadRemarkInfo(20003, info.get(), joined.get()), S_OK);
  const auto* request = m_service.next(17, 7);
  ASSERT_NE(request, nullptr);
  // The contact whose remark is set travels in the packet header's toUin.
  EXPECT_EQ(request->header.toUin, 20003u);
  // Despite the helper's name, code 0 means success, so the remark is stored from the data that
  // was uploaded.
  m_service.answer(*request, fake::FailureReply(0, {}));
  ASSERT_TRUE(waitFor(sink) && waitFor(joined));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(m_service.count(17, 7), 1);
  EXPECT_EQ(remark(20003), u"王总"_s);

  fake::InfoWorld().buddies.erase(20003);  // e.g. the relations are still loading
  EXPECT_EQ(remark(20003), u"-"_s);
  fake::InfoWorld().buddies.insert(20003);
  EXPECT_EQ(remark(20003), u"王总"_s);
}

// A refused download is followed by a download and an upload that run side by side and are both
// ended by one forced time-out.
TEST_F(RemarkTest, RefusalsAndTimeOutsEndEveryRequestOnce) {
  const auto refused = ResultSink::Make();
  ASSERT_EQ(m_remarks->UpdateAllRemarks(refused.get()), S_OK);
  m_service.answer(*m_service.next(17, 8), fake::FailureReply(2, u"稍后"_s));
  ASSERT_TRUE(waitFor(refused));
  EXPECT_EQ(refused->outcomes[0].code, CallbackResult::ServerError);
  EXPECT_EQ(Str(refused->outcomes[0].data.get(), u"@CallbackResult_strFailPrompt"), u"稍后"_s);

  const auto page = ResultSink::Make();
  const auto upload = KeyedSink::Make();
  ComPtr<IBaseData> info;
  ASSERT_TRUE(BaseData::CreateData(info.Put()));
  info->SetStr(u"strRemark", u"x");
  // S_OK shows that the refused download no longer counts as running.
  ASSERT_EQ(m_remarks->UpdateAllRemarks(page.get()), S_OK);
  ASSERT_EQ(m_remarks->UploadRemarkInfo(20001, info.get(), upload.get()), S_OK);
  // Both requests must have reached the service before timeOutAll(), or the test would not cover
  // requests waiting for their answers.
  ASSERT_NE(m_service.next(17, 8), nullptr);
  ASSERT_NE(m_service.next(17, 7), nullptr);
  m_core->timeOutAll();
  ASSERT_TRUE(waitFor(page) && waitFor(upload));
  EXPECT_EQ(page->outcomes[0].code, CallbackResult::TimeOut);
  EXPECT_EQ(upload->outcomes[0].code, CallbackResult::TimeOut);
  EXPECT_EQ(upload->outcomes[0].key, 20001u);
  // An upload without an answer stores nothing, so there is still no remark to read.
  EXPECT_EQ(remark(20001), u"-"_s);
}

// Needs no helper of its own, so it runs on InfoTest directly. Here a repeated call is dropped and
// not joined, unlike nicknames and remarks.
TEST_F(InfoTest, CfaCodesAreStoredPerContactAndAnnounced) {
  const auto cfa = m_core->service<ICFAInfo>();
  ASSERT_TRUE(cfa);
  const auto sink = KeyedSink::Make();
  const auto dropped = KeyedSink::Make();
  ASSERT_EQ(cfa->UpdateCFACode(30001, sink.get()), S_OK);
  EXPECT_EQ(cfa->UpdateCFACode(30001, dropped.get()), S_OK);  // outstanding: nothing sent
  const auto* request = m_service.next(0x5001, 1);
  ASSERT_NE(request, nullptr);
  // A two-byte count of 1, then the uin 30001 as 0x7531.
  EXPECT_EQ(request->body, QByteArray::fromHex("0001"
                                               "00007531"));
  // The reply also names 30002, who was not asked for and has an empty code. Both entries are
  // stored and announced.
  m_service.answer(*request, fake::CfaReply({{30001, u"CFA-88"_s}, {30002, {}}}));
  ASSERT_TRUE(waitFor(sink));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::Success);
  // The second caller got S_OK, yet its sink is not called when the first request succeeds.
  EXPECT_TRUE(dropped->outcomes.empty());
  EXPECT_EQ(m_service.count(0x5001, 1), 1);
  ComPtr<IBaseData> record;
  ASSERT_EQ(cfa->GetCFAInfo(30002, record.Put()), S_OK);
  // An empty code still makes a record: GetCFAInfo succeeds and the text is empty.
  EXPECT_EQ(Str(record.get(), u"bsCFACode"), QString());
  EXPECT_EQ(m_events->events, (std::vector<std::pair<LONG, DWORD>>{{6, 30001}, {6, 30002}}));

  const auto refused = KeyedSink::Make();
  ASSERT_EQ(cfa->UpdateCFACode(30003, refused.get()), S_OK);
  m_service.answer(*m_service.next(0x5001, 1), fake::FailureReply(1, u"no"_s));
  const auto silent = KeyedSink::Make();
  ASSERT_EQ(cfa->UpdateCFACode(30004, silent.get()), S_OK);
  ASSERT_NE(m_service.next(0x5001, 1), nullptr);
  // The refusal is awaited before the forced time-out. Otherwise that request might still be open
  // and end as TimeOut instead of ServerError.
  ASSERT_TRUE(waitFor(refused));
  m_core->timeOutAll();
  ASSERT_TRUE(waitFor(silent));
  EXPECT_EQ(refused->outcomes[0].code, CallbackResult::ServerError);
  EXPECT_EQ(silent->outcomes[0].code, CallbackResult::TimeOut);
}

}  // namespace
