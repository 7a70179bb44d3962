// The gift manager against the fake service: presents and the balance with their waiters,
// refusal texts and time-outs, the present and deposit pushes, and the page addresses.
#include <gtest/gtest.h>

#include <QDateTime>

#include "common/time_util.h"
#include "gifts/gift_mgr.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/group_notices.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "testing/login/groups_core.h"

namespace {

using namespace testing_login::groups;
using GiftWire::kCommand;

// The outcomes of page requests.
class PageResults final : public ComObject<PageResults, SingleThreadCount, IKeyedCallbackSink> {
 public:
  // The key is kept beside the code so that a test can tell which page an answer is for. The
  // append is also what ends the runUntil waits on results.
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    results.push_back({code, key, data});
    return S_OK;
  }
  IKeyedSinkBase* keyed() { return this; }
  std::vector<Results::Result> results;

 private:
  // A private destructor keeps tests from putting a sink on the stack or deleting it by hand; it
  // has to be made with Make() and held by reference.
  ~PageResults() = default;
};

// The balance follows the result code only on success. Money(9, 0) is a bare refusal, and the
// money argument is then ignored.
QByteArray Money(DWORD code, DWORD money) {
  QByteArray out = FakeScriptedService::Result(code);
  if (code == 0) FakeScriptedService::PutDword(out, money);
  return out;
}

QByteArray PageUrl(const QString& url) {
  QByteArray out = FakeScriptedService::Result(0);
  FakeScriptedService::PutText(out, url);
  return out;
}

// The answer to the catalogue address request: download needed or not, version, address.
QByteArray CatalogueAddress(bool download, DWORD version, const QString& url) {
  QByteArray out = FakeScriptedService::Result(0);
  // The flag is one byte and the version after it is a DWORD, so a wider flag would shift both the
  // version and the address.
  FakeScriptedService::PutByte(out, download ? 1 : 0);
  FakeScriptedService::PutDword(out, version);
  FakeScriptedService::PutText(out, url);
  return out;
}

// Writes the body in wire order. Only the acceptor and the time are parameters, because the
// acceptor decides whether the detail page is asked for and the time decides whether the room
// event is raised.
QByteArray PresentNotice(DWORD acceptor, DWORD time) {
  QByteArray out;
  FakeScriptedService::PutDword(out, 20002);  // operator
  FakeScriptedService::PutDword(out, 3);      // room
  FakeScriptedService::PutText(out, u"Room"_s);
  FakeScriptedService::PutDword(out, acceptor);
  FakeScriptedService::PutDword(out, 7);  // gift
  // Two bytes, unlike its neighbours; writing a DWORD here would shift the time that follows.
  FakeScriptedService::PutWord(out, 2);
  FakeScriptedService::PutDword(out, time);
  return out;
}

class GiftMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use m_core and
    // m_gifts without checking them again.
    ASSERT_TRUE(m_core.ready());
    m_gifts = gifts::CGiftMgr::Make();
    // Without the global information storage there are no stored gifts.
    ASSERT_EQ(m_gifts->OnStart(), E_FAIL);
    ComPtr<IBaseData> item;
    ASSERT_EQ(m_gifts->GetGiftInfo(5, item.Put()), E_FAIL);
  }
  // Delivers a server push by the manager's own route: the receiver sink comes from GetExtension,
  // the two Uins go into the header and the body into a buffer. The result is the one from
  // OnReceive; E_UNEXPECTED means the helper itself could not be set up, which differs from the
  // S_OK, S_FALSE and E_FAIL the tests expect.
  HRESULT push(DWORD type, DWORD to, DWORD from, const QByteArray& body) {
    ComPtr<IUnknown> provider;
    ComPtr<ICSReceiverSink> receiver;
    ComPtr<IBaseData> header;
    if (FAILED(m_gifts->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, provider.Put())) ||
        FAILED(provider.As(receiver)) || !BaseData::CreateData(header.Put()))
      return E_UNEXPECTED;
    header->SetDword(u"dwToUin", to);
    header->SetDword(u"dwMsgFromUin", from);
    CBuffer bytes(body.constData(), DWORD(body.size()));
    return receiver->OnReceive(type, header.get(), bytes.GetBuffer());
  }
  // The value starts at 0, so a failed read would look like an empty balance; the expectation on
  // the return code tells the two apart.
  DWORD balance() {
    DWORD value = 0;
    EXPECT_EQ(m_gifts->GetZVMoney(&value), S_OK);
    return value;
  }
  // Keeps only the events of kind 'r', in the order they were recorded, so that other events the
  // core notes do not disturb the comparison.
  std::vector<DWORD> roomEvents() const {
    std::vector<DWORD> out;
    for (const auto& e : m_core.events().events)
      if (e.kind == 'r') out.push_back(e.id);
    return out;
  }

  // Declared before m_gifts and therefore destroyed after it: the manager is released while the
  // core is still there.
  GroupsCore m_core;
  ComPtr<gifts::CGiftMgr> m_gifts;
};

TEST_F(GiftMgrTest, PresentSharesOneRequestAndSetsTheBalance) {
  // Each row zeroes one required argument: the group, then the receiver, then the count.
  for (const auto& [group, to, count] : {std::tuple{0u, 5u, 1}, {9u, 0u, 1}, {9u, 5u, 0}})
    EXPECT_EQ(m_gifts->PresentGifts(group, 1, to, 1, WORD(count), nullptr), E_INVALIDARG);
  EXPECT_EQ(m_core.fake().count(kCommand, GiftWire::kPresent), 0);

  // The answer is queued before the call, so it is ready when the request arrives.
  m_core.fake().queue(kCommand, GiftWire::kPresent, Money(0, 480));
  const auto first = Results::Make();
  const auto second = Results::Make();
  EXPECT_EQ(m_gifts->PresentGifts(9001, 3, 20003, 7, 2, first->plain()), S_OK);
  // No event loop has run since the first call, so its request is still open. The same present
  // asked again joins it, and S_FALSE reports that nothing new was sent.
  EXPECT_EQ(m_gifts->PresentGifts(9001, 3, 20003, 7, 2, second->plain()), S_FALSE);
  // Waiting for the second sink alone is enough, because the waiters are called in the order they
  // asked.
  ASSERT_TRUE(testing_support::runUntil([&] { return !second->results.empty(); }));
  EXPECT_EQ(first->codes(), std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(second->codes(), std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(m_core.fake().count(kCommand, GiftWire::kPresent), 1);
  EXPECT_EQ(balance(), 480u);
  // The reply holds only a code and the money, so the receiver and the gift in the result must
  // have been remembered from the request.
  IBaseData* result = first->results[0].data.get();
  EXPECT_EQ(Dword(result, u"dwToUin"), 20003u);
  EXPECT_EQ(Dword(result, u"dwGiftId"), 7u);
  EXPECT_EQ(Dword(result, u"dwZVMoney"), 480u);

  const testing_net::CsRequest sent = m_core.fake().requests(kCommand, GiftWire::kPresent).front();
  // The receiver travels in the packet header. The body holds the group, the room and the gift as
  // DWORDs and the count as a WORD: 4 + 4 + 4 + 2 = 14 bytes.
  EXPECT_EQ(sent.header.toUin, 20003u);
  QByteArray body;
  for (DWORD value : {9001u, 3u, 7u}) FakeScriptedService::PutDword(body, value);
  FakeScriptedService::PutWord(body, 2);
  EXPECT_EQ(sent.body, body);
}

TEST_F(GiftMgrTest, RefusalsCarryTheReturnCodeTextAndKeepTheBalance) {
  // A starting balance of 100 instead of 0 makes it visible if a refusal were to overwrite it.
  m_core.fake().queue(kCommand, GiftWire::kBalance, Money(0, 100));
  const auto balanceSink = Results::Make();
  ASSERT_EQ(m_gifts->UpdateZVMoney(balanceSink->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !balanceSink->results.empty(); }));
  ASSERT_EQ(balance(), 100u);

  // The fake answers in queue order (the last answer repeats).
  for (DWORD code : {9u, 0x1Fu, 1u}) m_core.fake().queue(kCommand, GiftWire::kPresent, Money(code, 0));
  // Codes without a text of their own are shown in lower-case hexadecimal without padding, so 0x1F
  // becomes 0x1f. The third queued code, 1, is left for the present after the loop.
  for (const QString& expected : {u"提示:赠送礼物失败(error code=0x9)"_s, u"提示:赠送礼物失败(error code=0x1f)"_s}) {
    const auto sink = Results::Make();
    ASSERT_EQ(m_gifts->PresentGifts(9001, 0, 20003, 0, 1, sink->plain()), S_OK);
    // The answer must arrive before the next round, since an equal present asked meanwhile would
    // join this one instead of taking the next queued code.
    ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
    EXPECT_EQ(sink->codes(), std::vector<LONG>{CallbackResult::ServerError});
    EXPECT_EQ(Str(sink->results[0].data.get(), u"@CallbackResult_strFailPrompt"), expected);
    EXPECT_EQ(balance(), 100u);
  }
  // A known code gets its resource text, or the number when the text is missing.
  const auto lessMoney = Results::Make();
  ASSERT_EQ(m_gifts->PresentGifts(9001, 0, 20003, 0, 1, lessMoney->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !lessMoney->results.empty(); }));
  const QString prompt = Str(lessMoney->results[0].data.get(), u"@CallbackResult_strFailPrompt");
  // The prefix is 10 characters long, so a size above 10 shows that something follows the bracket,
  // whether a text or a number.
  EXPECT_TRUE(prompt.startsWith(u"提示:赠送礼物失败("_s) && prompt.size() > 10) << prompt.toStdString();
}

TEST_F(GiftMgrTest, TimeOutsReachEveryWaiterOnce) {
  m_core.fake().setSilent(kCommand, GiftWire::kBalance, true);
  m_core.fake().setSilent(kCommand, GiftWire::kPresent, true);
  // One sink serves both balance calls, so a second entry in its results would show that it had
  // been listed twice.
  const auto balanceSinks = Results::Make();
  const auto presentSink = Results::Make();
  ASSERT_EQ(m_gifts->UpdateZVMoney(balanceSinks->plain()), S_OK);
  // Unlike PresentGifts, a balance call that joins returns S_OK as well; only the request count
  // checked below shows that nothing more was sent.
  ASSERT_EQ(m_gifts->UpdateZVMoney(balanceSinks->plain()), S_OK);  // joins; kept once
  ASSERT_EQ(m_gifts->PresentGifts(9001, 0, 20003, 0, 1, presentSink->plain()), S_OK);
  // The request must have reached the fake first, so that the time-out ends a wait for a reply and
  // not an unsent request.
  ASSERT_TRUE(m_core.waitRequests(kCommand, GiftWire::kPresent, 1));
  // This also leaves the sender stopped, which is why the last call of this test is refused.
  m_core.timeOutWaiting();
  ASSERT_TRUE(
      testing_support::runUntil([&] { return !presentSink->results.empty() && !balanceSinks->results.empty(); }));
  EXPECT_EQ(balanceSinks->codes(), std::vector<LONG>{CallbackResult::TimeOut});
  EXPECT_EQ(presentSink->codes(), std::vector<LONG>{CallbackResult::TimeOut});
  EXPECT_EQ(Str(presentSink->results[0].data.get(), u"@CallbackResult_strFailPrompt"), u"赠送礼物超时，服务器无响应"_s);
  EXPECT_EQ(m_core.fake().count(kCommand, GiftWire::kBalance), 1);

  // The lists are free again: a later request is sent (and refused by the stopped sender).
  EXPECT_EQ(m_gifts->UpdateZVMoney(nullptr), S_FALSE);
}

TEST_F(GiftMgrTest, DepositNoticesSetTheBalanceOnlyForTheUser) {
  QByteArray body;
  FakeScriptedService::PutDword(body, 900);
  // The notice for another Uin comes first, while the balance is still 0, so wrongly taking the
  // 900 would show at once.
  EXPECT_EQ(push(GroupNotice::kDeposit, kSelf + 1, 0, body), S_FALSE);
  EXPECT_EQ(balance(), 0u);
  EXPECT_EQ(push(GroupNotice::kDeposit, kSelf, 0, body), S_OK);
  EXPECT_EQ(balance(), 900u);
  // One byte cannot fill the four-byte amount. The next push has a good body but an unknown type,
  // and neither changes the balance.
  EXPECT_EQ(push(GroupNotice::kDeposit, kSelf, 0, QByteArray("\x01", 1)), E_FAIL);  // too short
  EXPECT_EQ(push(0xFF0F, kSelf, 0, body), E_FAIL);
  EXPECT_EQ(balance(), 900u);
}

TEST_F(GiftMgrTest, PresentNoticesRaiseTheEventOnlyWhileRecent) {
  const DWORD now = DWORD(TimeUtil::GetServerTime());
  // A notice 100 seconds old is still accepted with S_OK but raises nothing. The later one is
  // dated 60 seconds ahead, so a slow test run cannot make it too old.
  EXPECT_EQ(push(GroupNotice::kGiftPresented, kSelf, 9001, PresentNotice(kSelf + 5, now - 100)), S_OK);
  EXPECT_TRUE(roomEvents().empty());
  EXPECT_EQ(push(GroupNotice::kGiftPresented, kSelf, 9001, PresentNotice(kSelf + 5, now + 60)), S_OK);
  // Must be an ASSERT: back() on an empty list is undefined.
  ASSERT_EQ(roomEvents(), std::vector<DWORD>{RoomEvent::kGiftPresented});
  const auto& event = m_core.events().events.back();
  // The group is the sender Uin of the header; the body names only the room.
  EXPECT_EQ(event.group, 9001u);
  EXPECT_EQ(Dword(event.data.get(), u"dwGiftId"), 7u);
  // Notices for others ask for nothing.
  EXPECT_EQ(m_core.fake().count(kCommand, GiftWire::kPageUrl), 0);
}

TEST_F(GiftMgrTest, PresentToTheUserAsksTheDetailPageOnce) {
  m_core.fake().queue(kCommand, GiftWire::kPageUrl, PageUrl(u"http://gifts.example/detail"_s));
  const DWORD now = DWORD(TimeUtil::GetServerTime());
  // The notice is too old for the room event, yet the page is still asked for: that depends on the
  // acceptor, not on the age.
  EXPECT_EQ(push(GroupNotice::kGiftPresented, kSelf, 9001, PresentNotice(kSelf, now - 100)), S_OK);
  ASSERT_TRUE(m_core.waitRequests(kCommand, GiftWire::kPageUrl, 1));
  QString url;
  // A push has no call-back to wait for, so the getter is polled until the address is there.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_gifts->GetGiftDetailUrl(&url) == S_OK && !url.isEmpty(); }));
  EXPECT_EQ(url, u"http://gifts.example/detail"_s);
  const testing_net::CsRequest sent = m_core.fake().requests(kCommand, GiftWire::kPageUrl).front();
  EXPECT_EQ(sent.header.toUin, 9001u);
  EXPECT_EQ(sent.body.at(0), char(GiftPage::kDetails));
  // The length is given because the leading zero bytes would otherwise end the string; 0x2329 is
  // 9001.
  EXPECT_TRUE(sent.body.endsWith(QByteArray("\x00\x00\x23\x29", 4)));  // the group, 9001

  // With the address known a further notice asks nothing.
  EXPECT_EQ(push(GroupNotice::kGiftPresented, kSelf, 9001, PresentNotice(kSelf, now - 100)), S_OK);
  EXPECT_EQ(m_core.fake().count(kCommand, GiftWire::kPageUrl), 1);
}

TEST_F(GiftMgrTest, PageRequestsSharePerTypeAndReportTheirType) {
  EXPECT_EQ(m_gifts->UpdateGiftDetailUrl(0, nullptr), E_INVALIDARG);
  EXPECT_EQ(m_gifts->GetDepositUrl(nullptr), E_INVALIDARG);
  // The first answer serves the shared request and the second, a refusal, the later call. Had the
  // two callers not shared, the second would have received the refusal.
  m_core.fake().queue(kCommand, GiftWire::kPageUrl, PageUrl(u"http://gifts.example/pay"_s));
  m_core.fake().queue(kCommand, GiftWire::kPageUrl, FakeScriptedService::Result(3));
  const auto first = PageResults::Make();
  const auto second = PageResults::Make();
  EXPECT_EQ(m_gifts->UpdateDepositUrl(first->keyed()), S_OK);
  EXPECT_EQ(m_gifts->UpdateDepositUrl(second->keyed()), S_FALSE);
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->results.empty() && !second->results.empty(); }));
  for (const auto* sink : {first.get(), second.get()}) {
    ASSERT_EQ(sink->results.size(), 1u);
    EXPECT_EQ(sink->results[0].code, CallbackResult::Success);
    EXPECT_EQ(sink->results[0].key, DWORD(GiftPage::kDeposit));
  }
  EXPECT_EQ(m_core.fake().count(kCommand, GiftWire::kPageUrl), 1);
  // The deposit page belongs to no group, so the header names none, unlike the detail page with
  // its 9001.
  EXPECT_EQ(m_core.fake().requests(kCommand, GiftWire::kPageUrl).front().header.toUin, 0u);
  QString url;
  ASSERT_EQ(m_gifts->GetDepositUrl(&url), S_OK);
  EXPECT_EQ(url, u"http://gifts.example/pay"_s);

  // A refusal: code -4 with the prompt; the cached address stays.
  const auto refused = PageResults::Make();
  // A cached address does not stop an update: the request goes out again and takes the queued
  // refusal.
  EXPECT_EQ(m_gifts->UpdateDepositUrl(refused->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !refused->results.empty(); }));
  EXPECT_EQ(refused->results[0].code, CallbackResult::ServerError);
  EXPECT_TRUE(Str(refused->results[0].data.get(), u"@CallbackResult_strFailPrompt").endsWith(u"type=3)"_s));
  ASSERT_EQ(m_gifts->GetDepositUrl(&url), S_OK);
  EXPECT_EQ(url, u"http://gifts.example/pay"_s);
}

TEST_F(GiftMgrTest, CatalogueAddressWithoutDownloadEndsTheRefresh) {
  m_core.fake().queue(kCommand, GiftWire::kConfigUrl,
                      CatalogueAddress(false, 12, u"http://gifts.example/GiftConfig.xml"_s));
  const auto first = Results::Make();
  const auto second = Results::Make();
  // The joining call does not force the refresh as the first does, and still shares its address
  // request.
  EXPECT_EQ(m_gifts->UpdateGiftsInfo(first->plain(), TRUE), S_OK);
  EXPECT_EQ(m_gifts->UpdateGiftsInfo(second->plain(), FALSE), S_FALSE);
  ASSERT_TRUE(testing_support::runUntil([&] { return !first->results.empty() && !second->results.empty(); }));
  EXPECT_EQ(first->codes(), std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(second->codes(), std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(m_core.fake().count(kCommand, GiftWire::kConfigUrl), 1);
  BSTR url = nullptr;
  // S_FALSE comes with a filled string here, so the pointer has to be checked as well as the code,
  // and the caller must free it.
  EXPECT_EQ(m_gifts->GetDownloadUrl(0x0FFFFFFF, &url), S_FALSE);
  ASSERT_TRUE(url);
  EXPECT_EQ(QString::fromUtf16(url), u"http://gifts.example/GiftConfig.xml"_s);
  SysFreeString(url);
}

}  // namespace

namespace {

TEST_F(GiftMgrTest, CatalogueRefreshNeverLeavesItsWaitersBusy) {
  // A reply that asks for a download without naming an address ends as a failure.
  m_core.fake().queue(kCommand, GiftWire::kConfigUrl, CatalogueAddress(true, 13, QString()));
  const auto needsDownload = Results::Make();
  ASSERT_EQ(m_gifts->UpdateGiftsInfo(needsDownload->plain(), FALSE), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !needsDownload->results.empty(); }));
  // The reply itself carried code 0, so the outcome is Failed and not ServerError.
  EXPECT_EQ(needsDownload->codes(), std::vector<LONG>{CallbackResult::Failed});

  // Silence: the refresh and the address caller both hear the time-out.
  m_core.fake().setSilent(kCommand, GiftWire::kConfigUrl, true);
  const auto refresh = Results::Make();
  const auto address = Results::Make();
  ASSERT_EQ(m_gifts->UpdateGiftsInfo(refresh->plain(), FALSE), S_OK);
  ASSERT_EQ(m_gifts->UpdateGiftConfigFileUrl(0, address->plain()), S_FALSE);  // joins
  // Two in all: the answered request from above and the silent one. The joined address call adds
  // none.
  ASSERT_TRUE(m_core.waitRequests(kCommand, GiftWire::kConfigUrl, 2));
  m_core.timeOutWaiting();
  ASSERT_TRUE(testing_support::runUntil([&] { return !refresh->results.empty() && !address->results.empty(); }));
  EXPECT_EQ(refresh->codes(), std::vector<LONG>{CallbackResult::TimeOut});
  EXPECT_EQ(address->codes(), std::vector<LONG>{CallbackResult::TimeOut});

  // The stopped sender refuses the next refresh: the caller hears it at once and nothing
  // stays busy, so a refresh once the sender runs again is sent and answered.
  const auto refused = Results::Make();
  EXPECT_TRUE(FAILED(m_gifts->UpdateGiftsInfo(refused->plain(), TRUE)));
  // timeOutWaiting left the sender stopped; without the restart the last refresh would be refused
  // too.
  m_core.restart();
  m_core.fake().setSilent(kCommand, GiftWire::kConfigUrl, false);
  const auto later = Results::Make();
  // The last queued answer repeats, so this refresh again gets the reply without an address. The
  // test asks only that an outcome arrives, not that it is a success.
  ASSERT_EQ(m_gifts->UpdateGiftsInfo(later->plain(), FALSE), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !later->results.empty(); }));
  // The error return was the refused caller's only report. Checking after a whole further refresh
  // would also reveal a late call-back.
  EXPECT_TRUE(refused->results.empty());
}

// A caller that refreshes again as soon as it hears the outcome of a refresh.
class RefreshesAgain final : public ComObject<RefreshesAgain, SingleThreadCount, ISinkHelper> {
 public:
  explicit RefreshesAgain(IGiftMgr* gifts) : m_gifts(gifts) {}
  HRESULT OnResult(LONG code, IBaseData*) override {
    codes.push_back(code);
    // Only the first outcome asks again; without the size check each answer would start another
    // refresh without end.
    if (codes.size() == 1) again = m_gifts->UpdateGiftsInfo(this, FALSE);
    return S_OK;
  }
  std::vector<LONG> codes;
  // Starts as an error, so S_OK later proves that the nested call was really made.
  HRESULT again = E_UNEXPECTED;

 private:
  // Not counted: the fixture's m_gifts keeps the manager alive for the whole test.
  IGiftMgr* m_gifts;
  ~RefreshesAgain() = default;
};

TEST_F(GiftMgrTest, ARefreshAskedFromACallBackIsSentAndAnswered) {
  m_core.fake().queue(kCommand, GiftWire::kConfigUrl, CatalogueAddress(false, 12, QString()));
  const auto caller = RefreshesAgain::Make(m_gifts.get());
  ASSERT_EQ(m_gifts->UpdateGiftsInfo(caller.get(), FALSE), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return caller->codes.size() == 2; }));
  // S_OK and not S_FALSE: the finished refresh can no longer be joined when its waiters are
  // called, so the nested one sends a request of its own.
  EXPECT_EQ(caller->again, S_OK);
  EXPECT_EQ(caller->codes, (std::vector<LONG>{CallbackResult::Success, CallbackResult::Success}));
  EXPECT_EQ(m_core.fake().count(kCommand, GiftWire::kConfigUrl), 2);
}

}  // namespace
