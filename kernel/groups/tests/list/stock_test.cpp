// Stock questions and stock experts against the fake service: the paged refresh replaces the
// stores only when both lists arrived complete, asks and answers with their fields and
// refusals and time-outs, counts and marking read joining the request in flight, the two
// pushes, and the expert list with its refusal.
#include <gtest/gtest.h>

#include <algorithm>

#include "interfaces/cs_receiver.h"
#include "interfaces/platform_core.h"
#include "interfaces/stk_expert.h"
#include "shared/buffer.h"
#include "testing/login/groups_core.h"

namespace {

using namespace testing_login::groups;

// Drives the stock-question and stock-expert managers against scripted replies and compares the
// bytes sent, the stores, the call-backs and the announcements. The helpers at the top write reply
// bodies field by field in wire order, and a test queues them before the call that will use them.
// Calls return at once and their outcome comes later through a Results object, so tests run the
// event loop before they look at it. Pushes skip the network and enter through the manager's
// receiver interface. An unanswered request ends when timeOutWaiting() stops the sender.
constexpr WORD kQuestions = 0x2460;

// One length byte and then the cookie itself: "c1" becomes 02 63 31, and an empty cookie a single
// 00. The length has to fit one byte, so a cookie may have at most 255 bytes.
QByteArray Cookie(const QByteArray& cookie) { return QByteArray(1, char(cookie.size())) + cookie; }

// One page of a question list: the cookie of the next page (empty for the last) and records
// (number, asker).
QByteArray Page(const QByteArray& next, std::initializer_list<std::pair<DWORD, DWORD>> records) {
  // A success code, the cookie, a 16-bit record count and then the records. The fields have no
  // names on the wire, so their order and widths must match what the manager reads; a field left
  // out would shift all that follow.
  QByteArray out = FakeScriptedService::Result(0) + Cookie(next);
  FakeScriptedService::PutWord(out, WORD(records.size()));
  for (const auto& [index, asker] : records) {
    FakeScriptedService::PutDword(out, index);
    FakeScriptedService::PutDword(out, asker);
    FakeScriptedService::PutByte(out, 1);
    FakeScriptedService::PutText(out, u"600000"_s);
    FakeScriptedService::PutText(out, u"Stock"_s);
    FakeScriptedService::PutText(out, u"why?"_s);
    for (int i = 0; i < 3; ++i) FakeScriptedService::PutByte(out, 0);
    FakeScriptedService::PutDword(out, 0);  // appointed administrator
    FakeScriptedService::PutByte(out, 0);   // not handled
    FakeScriptedService::PutText(out, {});
    for (DWORD value : {0u, 77u, 0u, 0u}) FakeScriptedService::PutDword(out, value);
  }
  return out;
}

class StockQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    m_questions = m_core.service<IStockQuestionMgr>();
    ASSERT_TRUE(m_questions);
  }
  // Returns the question numbers in the order in which the manager lists them. A refused call also
  // gives an empty vector.
  std::vector<DWORD> stored(BYTE identity) {
    ComPtr<IBaseArray> list;
    std::vector<DWORD> out;
    UINT count = 0;
    if (FAILED(m_questions->GetStockQuestionList(identity, list.Put())) || FAILED(list->GetCount(&count))) return out;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> record;
      (void)list->GetData(i, record.Put());
      out.push_back(Dword(record.get(), u"dwQuestIndex"));
    }
    return out;
  }
  // With appointed at 0 the admin number is still put into the data, which lets a test check that
  // the manager leaves it out of the request.
  ComPtr<IBaseData> question(BYTE appointed, DWORD admin) {
    ComPtr<IBaseData> data;
    (void)BaseData::CreateData(data.Put());
    data->SetByte(u"btStockQuestType", 2);
    data->SetStr(u"strStockCode", u"600000");
    data->SetStr(u"strStockName", u"Bank");
    data->SetStr(u"strQuestionDesc", u"up?");
    data->SetByte(u"btAppointAdmFlag", appointed);
    data->SetDword(u"dwAppointAdmUin", admin);
    return data;
  }
  // Finds the receiver the way the network side would, by asking the component for its
  // ICSReceiverSink extension, and calls it directly with an empty header. E_UNEXPECTED means the
  // hook-up itself failed, so it cannot be mistaken for the E_FAIL that the tests expect from a
  // bad body.
  HRESULT push(WORD command, const QByteArray& body) {
    ComPtr<IIMComponent> component;
    ComPtr<IUnknown> provider;
    ComPtr<ICSReceiverSink> receiver;
    ComPtr<IBaseData> header;
    if (FAILED(m_questions.As(component)) ||
        FAILED(component->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, provider.Put())) ||
        FAILED(provider.As(receiver)) || !BaseData::CreateData(header.Put()))
      return E_UNEXPECTED;
    CBuffer bytes(body.constData(), DWORD(body.size()));
    return receiver->OnReceive(command, header.get(), bytes.GetBuffer());
  }

  GroupsCore m_core;
  ComPtr<IStockQuestionMgr> m_questions;
};

TEST_F(StockQuestionTest, RefreshFollowsCookiesAndReplacesTheStoresOnlyWhenComplete) {
  // Replies are used up in the order queued. The cookie "c1" makes the manager ask again for the
  // same list, the empty cookie ends the user's list, and the third page answers the request for
  // the administrator's list.
  m_core.fake().queue(kQuestions, 1, Page("c1", {{3, 1}, {1, 2}}));
  m_core.fake().queue(kQuestions, 1, Page("", {{2, 3}}));
  m_core.fake().queue(kQuestions, 1, Page("", {{9, 4}}));
  const auto first = Results::Make();
  const auto joined = Results::Make();
  ASSERT_EQ(m_questions->UpdateAllStockQuestion(first->plain()), S_OK);
  // The second caller joins the refresh in flight: it also gets S_OK and later its own Success,
  // while the service sees three page requests in all and the reload is announced once.
  ASSERT_EQ(m_questions->UpdateAllStockQuestion(joined->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->results.empty(); }));
  EXPECT_EQ(first->codes(), std::vector<LONG>{GroupResult::Success});
  EXPECT_EQ(joined->codes(), std::vector<LONG>{GroupResult::Success});
  EXPECT_EQ(m_core.events().reloaded, 1);
  // The pages brought 3 and 1, then 2, and the store lists them by number: 1, 2, 3.
  EXPECT_EQ(stored(StockQuestionIdentity::kUser), (std::vector<DWORD>{1, 2, 3}));
  EXPECT_EQ(stored(StockQuestionIdentity::kAdmin), std::vector<DWORD>{9});
  // Identity 0 with an empty cookie, its next page with "c1", then identity 1.
  const auto pages = m_core.fake().requests(kQuestions, 1);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].body, QByteArray("\x00\x00", 2));
  // The literal is split because a hex escape takes in every hex digit after it; written in one
  // piece, \x02c1 would be read as a single escape. The explicit lengths are needed because the
  // bodies contain zero bytes.
  EXPECT_EQ(pages[1].body, QByteArray("\x00\x02"
                                      "c1",
                                      4));
  EXPECT_EQ(pages[2].body, QByteArray("\x01\x00", 2));

  // A second refresh whose second page is refused keeps what the stores held.
  m_core.fake().queue(kQuestions, 1, Page("c1", {{5, 1}}));
  // Question 5 came with the first page but must not show up in the store: the refusal of the
  // second page discards the whole refresh, and no reload is announced.
  m_core.fake().queue(kQuestions, 1, FakeScriptedService::Result(0x10001));
  const auto failed = Results::Make();
  ASSERT_EQ(m_questions->UpdateAllStockQuestion(failed->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !failed->results.empty(); }));
  EXPECT_EQ(failed->codes(), std::vector<LONG>{GroupResult::Failed});
  EXPECT_EQ(stored(StockQuestionIdentity::kUser), (std::vector<DWORD>{1, 2, 3}));
  EXPECT_EQ(stored(StockQuestionIdentity::kAdmin), std::vector<DWORD>{9});
  EXPECT_EQ(m_core.events().reloaded, 1);

  ComPtr<IBaseArray> list;
  EXPECT_EQ(m_questions->GetStockQuestionList(2, list.Put()), E_INVALIDARG);
}

TEST_F(StockQuestionTest, AskSendsItsFieldsAndAnOutstandingAskRefusesASecondOne) {
  // Silence keeps the first ask outstanding, the state in which a second one must be refused.
  m_core.fake().setSilent(kQuestions, 0, true);
  const auto asked = Results::Make();
  ASSERT_EQ(m_questions->UserAskStockQuestion(77, question(0, 30000).get(), asked->plain()), S_OK);
  EXPECT_EQ(m_questions->UserAskStockQuestion(77, question(0, 0).get(), nullptr), E_PENDING);
  // Group 0 is refused as an invalid argument even while an ask is outstanding, so the arguments
  // are checked before the pending ask is.
  EXPECT_EQ(m_questions->UserAskStockQuestion(0, question(0, 0).get(), nullptr), E_INVALIDARG);
  ASSERT_TRUE(m_core.waitRequests(kQuestions, 0, 1));
  const auto sent = m_core.fake().requests(kQuestions, 0).front();
  EXPECT_EQ(sent.header.toUin, 77u);
  // Not appointed: the administrator goes out as 0.
  EXPECT_EQ(sent.body, QByteArray("\x02"
                                  "600000\0Bank\0up?\0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                                  29));

  // Refused with an empty message: the text of the code.
  m_core.fake().answerHeld(kQuestions, 0, FakeScriptedService::Result(0x204FF0A));
  ASSERT_TRUE(testing_support::runUntil([&] { return !asked->results.empty(); }));
  EXPECT_EQ(asked->codes(), std::vector<LONG>{GroupResult::Failed});
  // The code is written in lower-case hex without leading zeros.
  EXPECT_EQ(Str(asked->results.front().data.get(), u"strRetMsg"), u"error code=0x204ff0a"_s);
  EXPECT_TRUE(stored(StockQuestionIdentity::kUser).empty());

  // Accepted: the question joins the user's store.
  m_core.fake().setSilent(kQuestions, 0, false);
  QByteArray accepted = FakeScriptedService::Result(0);
  // After the result code the service sends the number it gave the question, and 41 is the number
  // under which the question is then stored.
  FakeScriptedService::PutDword(accepted, 41);
  m_core.fake().queue(kQuestions, 0, accepted);
  const auto second = Results::Make();
  ASSERT_EQ(m_questions->UserAskStockQuestion(77, question(1, 30000).get(), second->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !second->results.empty(); }));
  EXPECT_EQ(second->codes(), std::vector<LONG>{GroupResult::Success});
  // The caller's data named neither the asker nor the group; the manager adds both before it hands
  // the record back.
  EXPECT_EQ(Dword(second->results.front().data.get(), u"dwAskerUin"), kSelf);
  EXPECT_EQ(Dword(second->results.front().data.get(), u"dwQuestionGroupId"), 77u);
  EXPECT_EQ(stored(StockQuestionIdentity::kUser), std::vector<DWORD>{41});
}

TEST_F(StockQuestionTest, AnswersCountsAndPushes) {
  ComPtr<IBaseData> answer;
  ASSERT_TRUE(BaseData::CreateData(answer.Put()));
  answer->SetDword(u"dwQuestIndex", 9);
  // Flag 2 without strProcessDesc is refused before a request is sent. With flag 1, as the
  // time-out test below shows, the text may be missing.
  answer->SetByte(u"btProcessFlg", 2);
  EXPECT_EQ(m_questions->AdmAnswerStockQuestion(77, answer.get(), nullptr), E_INVALIDARG);  // no text
  EXPECT_EQ(m_core.fake().count(kQuestions, 3), 0);

  // A new question pushed to the user as administrator.
  QByteArray pushed;
  // In a push the asker comes before the question number, the reverse of their order in a list
  // page.
  FakeScriptedService::PutDword(pushed, 20002);  // asker
  FakeScriptedService::PutDword(pushed, 9);
  FakeScriptedService::PutByte(pushed, 1);
  for (const QString& text : {u"600000"_s, u"Bank"_s, u"up?"_s}) FakeScriptedService::PutText(pushed, text);
  FakeScriptedService::PutByte(pushed, 0);
  FakeScriptedService::PutDword(pushed, 0);
  for (int i = 0; i < 3; ++i) FakeScriptedService::PutByte(pushed, 0);
  FakeScriptedService::PutDword(pushed, 0);
  FakeScriptedService::PutDword(pushed, 77);
  // Two blocks, first the user's and then the administrator's, each with a byte and a total. A
  // total of 0 ends its block; the administrator's total of 1 is followed by a 16-bit entry count
  // and one pair, group 77 with 1 question.
  QByteArray counts = FakeScriptedService::Result(0);
  FakeScriptedService::PutByte(counts, 1);
  FakeScriptedService::PutDword(counts, 0);  // no user questions: no user list on the wire
  FakeScriptedService::PutByte(counts, 1);
  FakeScriptedService::PutDword(counts, 1);
  FakeScriptedService::PutWord(counts, 1);
  FakeScriptedService::PutDword(counts, 77);
  FakeScriptedService::PutDword(counts, 1);
  // Queued before the push, because a new question makes the manager fetch the counts again
  // without being asked.
  m_core.fake().queue(kQuestions, 2, counts);
  ASSERT_EQ(push(0xFF44, pushed), S_OK);
  // The announcement and the stored record are there when push() returns, but the counts need a
  // round trip to the service and are therefore waited for.
  EXPECT_EQ(m_core.events().newQuestions, std::vector<DWORD>{9});
  EXPECT_EQ(stored(StockQuestionIdentity::kAdmin), std::vector<DWORD>{9});
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_core.events().counts.empty(); }));
  EXPECT_EQ(m_core.events().counts.front(), (std::pair<DWORD, DWORD>{0, 1}));
  DWORD userTotal = 5, adminTotal = 0;
  ComPtr<IBaseArray> userGroups, adminGroups;
  ASSERT_EQ(m_questions->GetQuestionCount(&userTotal, userGroups.Put(), &adminTotal, adminGroups.Put()), S_OK);
  UINT entries = 0;
  ASSERT_EQ(adminGroups->GetCount(&entries), S_OK);
  EXPECT_EQ(entries, 1u);
  EXPECT_EQ(adminTotal, 1u);

  // The administrator answers it: the record takes the handling.
  QByteArray processed = FakeScriptedService::Result(0);
  // The time of handling comes from the service's reply and ends up in the record as
  // dwProcessTime.
  FakeScriptedService::PutDword(processed, 123456);
  m_core.fake().queue(kQuestions, 3, processed);
  // The same data object that was refused above is now complete, so the missing text alone was the
  // reason for that refusal.
  answer->SetStr(u"strProcessDesc", u"hold");
  const auto answered = Results::Make();
  ASSERT_EQ(m_questions->AdmAnswerStockQuestion(77, answer.get(), answered->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !answered->results.empty(); }));
  EXPECT_EQ(answered->codes(), std::vector<LONG>{GroupResult::Success});
  ComPtr<IBaseArray> list;
  ComPtr<IBaseData> record;
  // The record is fetched again from the store, which shows that the answer changed the stored
  // question 9 and not just the data given to the call-back.
  ASSERT_EQ(m_questions->GetStockQuestionList(StockQuestionIdentity::kAdmin, list.Put()), S_OK);
  ASSERT_EQ(list->GetData(0, record.Put()), S_OK);
  EXPECT_EQ(Str(record.get(), u"strProcessDesc"), u"hold"_s);
  EXPECT_EQ(Dword(record.get(), u"dwProcessTime"), 123456u);
  EXPECT_EQ(Dword(record.get(), u"dwProcessUin"), kSelf);

  // Both pushes carry too few bytes for their fields, and the manager reports this to the network
  // side as E_FAIL.
  EXPECT_EQ(push(0xFF46, {}), E_FAIL);
  EXPECT_EQ(push(0xFF45, QByteArray("\x00", 1)), E_FAIL);  // a body too short
}

TEST_F(StockQuestionTest, CountAndMarkReadTimeOutsTellEveryJoinedCallerAndAnnounceTheHeldCounts) {
  // Both calls have the same signature, so a table of sub-command and member pointer lets one loop
  // check that they treat joined callers alike.
  const std::pair<WORD, HRESULT (IStockQuestionMgr::*)(ISinkHelper*)> requests[] = {
      {2, &IStockQuestionMgr::UpdateQuestionCount},
      {4, &IStockQuestionMgr::UserMarkQuestionReadFlag},
  };
  std::vector<decltype(Results::Make())> callers;
  for (const auto& [subCommand, call] : requests) {
    m_core.fake().setSilent(kQuestions, subCommand, true);
    const auto first = Results::Make();
    const auto joined = Results::Make();
    ASSERT_EQ((m_questions.get()->*call)(first->plain()), S_OK) << subCommand;
    // S_FALSE tells the second caller that no request of its own was sent; it is still called back
    // when the shared one ends.
    EXPECT_EQ((m_questions.get()->*call)(joined->plain()), S_FALSE) << subCommand;
    ASSERT_TRUE(m_core.waitRequests(kQuestions, subCommand, 1));
    EXPECT_EQ(m_core.fake().requests(kQuestions, subCommand).size(), 1u) << subCommand;
    // Keeps the four call-back objects past the end of the loop body, since their results arrive
    // only after the sender is stopped.
    callers.push_back(first);
    callers.push_back(joined);
  }
  m_core.timeOutWaiting();
  ASSERT_TRUE(testing_support::runUntil(
      [&] { return std::ranges::none_of(callers, [](const auto& caller) { return caller->results.empty(); }); }));
  for (const auto& caller : callers) EXPECT_EQ(caller->codes(), std::vector<LONG>{GroupResult::TimeOut});
  // The two requests time out together but the counts are announced once, with the totals the
  // manager holds: none had been received, so both are 0.
  EXPECT_EQ(m_core.events().counts, (std::vector<std::pair<DWORD, DWORD>>{{0, 0}}));
}

TEST_F(StockQuestionTest, AsksAndAnswersThatTimeOutTellTheirCallerWhy) {
  // With both requests held, an ask and an answer are outstanding together, which shows that one
  // does not block the other.
  for (WORD subCommand : {0, 3}) m_core.fake().setSilent(kQuestions, subCommand, true);
  ComPtr<IBaseData> answer;
  ASSERT_TRUE(BaseData::CreateData(answer.Put()));
  answer->SetDword(u"dwQuestIndex", 9);
  answer->SetByte(u"btProcessFlg", 1);
  const auto asked = Results::Make();
  const auto answered = Results::Make();
  ASSERT_EQ(m_questions->UserAskStockQuestion(77, question(0, 0).get(), asked->plain()), S_OK);
  // Question 9 is in no store here, yet the answer is sent: the manager does not need to know the
  // question to pass the answer on.
  ASSERT_EQ(m_questions->AdmAnswerStockQuestion(77, answer.get(), answered->plain()), S_OK);
  ASSERT_TRUE(m_core.waitRequests(kQuestions, 0, 1) && m_core.waitRequests(kQuestions, 3, 1));
  m_core.timeOutWaiting();
  ASSERT_TRUE(testing_support::runUntil([&] { return !asked->results.empty() && !answered->results.empty(); }));
  EXPECT_EQ(asked->codes(), std::vector<LONG>{GroupResult::TimeOut});
  EXPECT_EQ(Str(asked->results.front().data.get(), u"strRetMsg"), u"服务器无响应"_s);
  EXPECT_EQ(answered->codes(), std::vector<LONG>{GroupResult::TimeOut});
  // The answer has a time-out text of its own, different from that of the ask, so a caller can
  // show which of the two went without a reply.
  EXPECT_EQ(Str(answered->results.front().data.get(), u"strRetMsg"), u"管理员答股服务器无响应"_s);
}

// ---- experts ------------------------------------------------------------------------------

QByteArray ExpertList(DWORD next, std::initializer_list<std::pair<DWORD, INT>> experts) {
  // The result code, a 32-bit next value, a 16-bit count and then four 32-bit values for each
  // expert.
  QByteArray out = FakeScriptedService::Result(0);
  FakeScriptedService::PutDword(out, next);
  FakeScriptedService::PutWord(out, WORD(experts.size()));
  for (const auto& [uin, week] : experts) {
    FakeScriptedService::PutDword(out, uin);
    // Signed values travel as their 32-bit pattern: -4 is sent as 0xFFFFFFFC and must be read back
    // as -4.
    FakeScriptedService::PutDword(out, DWORD(week));
    FakeScriptedService::PutDword(out, DWORD(-3));
    FakeScriptedService::PutDword(out, 60);
  }
  return out;
}

class ExpertListener final : public ComObject<ExpertListener, SingleThreadCount, IStkExpertEventSink> {
 public:
  HRESULT OnStkExpertListChanged() override {
    ++changes;
    return S_OK;
  }
  int changes = 0;

 private:
  // Being private, the destructor keeps the listener off the stack, so it is held through a
  // counted pointer.
  ~ExpertListener() = default;
};

TEST_F(StockQuestionTest, ExpertListReplacesTheStoredExpertsAndARefusalKeepsThem) {
  const auto experts = m_core.service<IStkExpertMgr>();
  ASSERT_TRUE(experts);
  const auto listener = ExpertListener::Make();
  m_core.registerSink(uuidof<IStkExpertEventSink>(), static_cast<IStkExpertEventSink*>(listener.get()));
  // Three replies for three refreshes: a full list, a shorter one and a refusal with a message.
  // The waits between the refreshes make sure that each has been dealt with before the next
  // starts.
  m_core.fake().queue(11, 6, ExpertList(0, {{30001, 12}, {30002, -4}}));
  m_core.fake().queue(11, 6, ExpertList(0, {{30002, 5}}));
  m_core.fake().queue(11, 6, FakeScriptedService::Result(3, u"closed"_s));
  // Hides the fixture's stored(), which reads question numbers; this one reads the expert list,
  // whose elements are plain numbers and not records.
  const auto stored = [&] {
    ComPtr<IBaseArray> list;
    std::vector<DWORD> out;
    UINT count = 0;
    if (FAILED(experts->GetStkExpertList(list.Put())) || FAILED(list->GetCount(&count))) return out;
    for (UINT i = 0; i < count; ++i) {
      DWORD uin = 0;
      (void)list->GetDword(i, &uin);
      out.push_back(uin);
    }
    return out;
  };
  ASSERT_EQ(experts->RefreshStkExpertList(), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return listener->changes == 1; }));
  EXPECT_EQ(m_core.fake().requests(11, 6).front().body, QByteArray("\x03\x00\x05", 3));
  EXPECT_EQ(stored(), (std::vector<DWORD>{30001, 30002}));
  ComPtr<IBaseData> record;
  ASSERT_EQ(experts->GetStkExpertInfo(30002, record.Put()), S_OK);
  INT week = 0;
  ASSERT_EQ(record->GetInt(u"nWeekProfitability", &week), S_OK);
  EXPECT_EQ(week, -4);

  // The next list drops 30001.
  ASSERT_EQ(experts->RefreshStkExpertList(), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return listener->changes == 2; }));
  EXPECT_EQ(stored(), std::vector<DWORD>{30002});
  // Emptied before reuse, so that the check for an empty record below speaks of this call and not
  // of the expert fetched earlier.
  record.reset();
  // An unknown expert is no error: the call returns S_OK and leaves the record empty, so callers
  // have to test the pointer as well as the result.
  EXPECT_EQ(experts->GetStkExpertInfo(30001, record.Put()), S_OK);
  EXPECT_FALSE(record);

  // A refusal keeps the list.
  ASSERT_EQ(experts->RefreshStkExpertList(), S_OK);
  // A refusal raises no event to wait for, so the test waits for the third request and then runs
  // the loop a little longer to let the reply be handled.
  ASSERT_TRUE(m_core.waitRequests(11, 6, 3));
  testing_support::runFor(50);
  EXPECT_EQ(listener->changes, 2);
  EXPECT_EQ(stored(), std::vector<DWORD>{30002});

  ComPtr<IBaseArray> taken;
  ASSERT_EQ(experts->GetStkExpertList(taken.Put()), S_OK);
  // The manager takes a pointer that already holds a list as a wrong argument, so callers must
  // pass an empty one.
  IBaseArray* held = taken.get();
  EXPECT_EQ(experts->GetStkExpertList(&held), E_INVALIDARG);  // already holds one
  EXPECT_EQ(experts->GetStkExpertList(nullptr), E_INVALIDARG);
}

}  // namespace
