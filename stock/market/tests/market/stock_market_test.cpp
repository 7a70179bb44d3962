// Market subscriptions counted per stock and sent in batches, the subscription replies with
// previous close prices, and the pushed market data.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "shared/base_data.h"
#include "stock_market.h"
#include "testing/login/reply_writer.h"
#include "testing/stock/fast_writer.h"
#include "testing/stock/recording_center.h"
#include "testing/stubs/fake_stock_reference.h"
#include "testing/stubs/recording_sink.h"

namespace {

using namespace Qt::StringLiterals;
using stock::CStockMarket;
using testing_login::PutDword;
using testing_login::PutText;
using testing_login::PutWord;
using testing_stock::FastMessage;
using testing_stock::RecordingCenter;
using testing_stubs::FakeStockReference;
using testing_stubs::RecordingSink;

// A subscription reply: code and text, and for code 0 the price messages. With any other code
// nothing follows the text.
QByteArray Reply(DWORD code, const QByteArray& prices = {}) {
  QByteArray body;
  PutDword(body, code);
  PutText(body, code ? u"版本不对"_s : QString());
  if (code == 0) {
    // This word is the length of the messages in bytes, not their number.
    PutWord(body, WORD(prices.size()));
    body += prices;
  }
  return body;
}

// The body of a subscription request: version 7, the operator type and the indexes.
QByteArray Subscription(BYTE op, const std::vector<WORD>& indexes) {
  // Operator 1 adds, 2 removes and 0 sends the full list. The 7 must match the version set in
  // SetUp.
  QByteArray body;
  PutDword(body, 7);
  body.append(char(op));
  PutWord(body, WORD(indexes.size()));
  for (WORD index : indexes) PutWord(body, index);
  return body;
}

ComPtr<IBaseData> Push(const QByteArray& body) {
  ComPtr<IBaseData> push;
  EXPECT_TRUE(BaseData::CreateData(push.Put()));
  CBuffer buffer(body.constData(), DWORD(body.size()));
  (void)push->SetMem(u"bufBodyBuf", buffer.GetBuffer());
  return push;
}

// The odd start value shows up in a failed comparison when the key is missing, where 0 could pass
// for a real value.
DWORD DwordOf(IBaseData* data, const char16_t* key) {
  DWORD value = 0xDEAD;
  (void)data->GetDword(key, &value);
  return value;
}

class StockMarketTest : public ::testing::Test {
 protected:
  // The table test also calls this by hand for each case, since a new market object has no
  // services until its source is set.
  void SetUp() override {
    reference->version = 7;
    reference->Add(1, {0x1100, u"1A0001"_s, u"上证指数"_s});  // the first default index
    // The source captures the fixture and reads its members when it is asked, so it hands out
    // whichever centre is current at that moment.
    market->SetServiceSource([this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IStockCenter>()) return center->QueryInterface(riid, out);
      if (riid == uuidof<IStockReference>()) return reference->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
  }

  // The bodies sent since the last call.
  std::vector<QByteArray> Sent() {
    // Moves the mark to the end of the recorded requests, so each call returns what was sent since
    // the one before. A test that replaces the centre must set the mark back to 0.
    std::vector<QByteArray> bodies;
    for (size_t i = seen; i < center->sent.size(); ++i) {
      EXPECT_TRUE(center->sent[i].market);
      bodies.push_back(center->sent[i].body);
    }
    seen = center->sent.size();
    return bodies;
  }

  ComPtr<RecordingCenter> center = RecordingCenter::Make();
  ComPtr<FakeStockReference> reference = FakeStockReference::Make();
  ComPtr<CStockMarket> market = CStockMarket::Make();
  size_t seen = 0;
};

TEST_F(StockMarketTest, SubscriptionsAreCountedAndOnlyChangesAreSent) {
  using Step = std::pair<DWORD, BOOL>;
  // Rounds and sent run in step: sent holds, for each round, the bodies its commit must produce,
  // and an empty entry means that nothing goes out.
  struct Case {
    const char* name;
    std::vector<std::vector<Step>> rounds;  // each round ends with a commit
    std::vector<std::vector<QByteArray>> sent;
  };
  // In the first case the count of stock 5 runs 1, 2, 1: only the step from 0 to 1 is sent, and it
  // never returns to 0. In the last case 0x10000 would become index 0 if cut to a word; it is left
  // out of the request instead.
  const std::vector<Case> cases = {
      {"twice up, once down", {{{5, TRUE}}, {{5, TRUE}}, {{5, FALSE}}}, {{Subscription(1, {5})}, {}, {}}},
      {"up and down cancel", {{{5, TRUE}, {5, FALSE}}}, {{}}},
      {"down without up", {{{5, FALSE}}}, {{}}},
      {"removals go first",
       {{{3, TRUE}, {1, TRUE}}, {{1, FALSE}, {4, TRUE}}},
       {{Subscription(1, {1, 3})}, {Subscription(2, {1}), Subscription(1, {4})}}},
      {"an index past a word stays home", {{{0x10000, TRUE}, {5, TRUE}}}, {{Subscription(1, {5})}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh objects for each case, as counts left by the case before would change what a commit
    // sends.
    center = RecordingCenter::Make();
    market = CStockMarket::Make();
    SetUp();
    seen = 0;
    for (size_t round = 0; round < c.rounds.size(); ++round) {
      for (const auto& [index, up] : c.rounds[round]) (void)market->SubscribeStock(index, up);
      EXPECT_EQ(market->CommitSubscription(), S_OK);
      EXPECT_EQ(Sent(), c.sent[round]) << "round " << round;
    }
  }
}

TEST_F(StockMarketTest, TheReplyBringsPreviousClosesAndTheFullListGoesOutAgain) {
  (void)market->SubscribeStock(5, TRUE);
  (void)market->SubscribeStock(6, TRUE);
  ASSERT_EQ(market->CommitSubscription(), S_OK);
  auto sink = RecordingSink::Make();
  DWORD key = 0;
  ASSERT_EQ(market->InternalResetAllActiveMarketToServer(static_cast<IKeyedCallbackSink3*>(sink.get()), &key), S_OK);
  EXPECT_EQ(key, 2u) << "the commit's request took key 1";
  EXPECT_EQ(center->sent.back().body, Subscription(0, {5, 6}));

  // The messages carry index, previous close and float shares. 3000000000 is above the largest
  // signed 32-bit value, 2147483647, so it shows that the shares are kept in 64 bits.
  ASSERT_EQ(center->answer(1, Reply(0, FastMessage(4).u(5).u(10520).u(3000000000ULL).bytes() +
                                           FastMessage(4).u(6).u(880).u(12).bytes())),
            S_OK);
  ASSERT_EQ(sink->results.size(), 1u);
  EXPECT_EQ(sink->results[0].code, -2);
  EXPECT_EQ(sink->results[0].key, 2u);
  // The closes are handed on to the reference service, while the float shares are read from the
  // market record below.
  EXPECT_EQ(reference->preClose, (std::map<DWORD, DWORD>{{5, 10520}, {6, 880}}));
  ComPtr<IBaseData> data;
  ASSERT_EQ(market->GetMarketData(5, data.Put()), S_OK);
  INT64 shares = 0;
  EXPECT_EQ(data->GetInt64(u"u64FloatShare", &shares), S_OK);
  EXPECT_EQ(shares, 3000000000LL);
  // The reply carries no time, so the record keeps the value that marks none.
  EXPECT_EQ(DwordOf(data.get(), u"dwStkTxtime"), 0xFFFFFFFFu);

  (void)market->SubscribeStock(5, FALSE);
  (void)market->SubscribeStock(6, FALSE);
  ASSERT_EQ(market->CommitSubscription(), S_OK);
  // Committing the removal also drops the record, so the stock is no longer found; an empty
  // subscription list then gives S_FALSE.
  EXPECT_EQ(market->GetMarketData(5, data.Put()), HRESULT(0x80070490));
  EXPECT_EQ(market->InternalResetAllActiveMarketToServer(nullptr, nullptr), S_FALSE);
}

TEST_F(StockMarketTest, AnOutdatedReferenceStartsItsUpdateAndEachRequestHearsItsOwnEnd) {
  (void)market->SubscribeStock(5, TRUE);
  ASSERT_EQ(market->CommitSubscription(), S_OK);
  auto first = RecordingSink::Make();
  auto second = RecordingSink::Make();
  ASSERT_EQ(market->InternalResetAllActiveMarketToServer(static_cast<IKeyedCallbackSink3*>(first.get()), nullptr),
            S_OK);
  ASSERT_EQ(market->InternalResetAllActiveMarketToServer(static_cast<IKeyedCallbackSink3*>(second.get()), nullptr),
            S_OK);
  // Request 0 is the commit, 1 belongs to the first caller and 2 to the second. The mismatch
  // starts the reference update and still ends the first caller's request as a refusal, with the
  // server's text.
  ASSERT_EQ(center->answer(1, Reply(CStockMarket::kVersionMismatch)), S_OK);
  EXPECT_EQ(center->autoReferenceUpdates, 1);
  ASSERT_EQ(first->codes, std::vector<LONG>{-4});
  QString prompt;
  (void)BaseData::GetStr(first->last(), u"@CallbackResult_strFailPrompt", prompt);
  EXPECT_EQ(prompt, u"版本不对"_s);
  EXPECT_TRUE(second->codes.empty());
  ASSERT_EQ(center->timeOut(2), S_OK);
  EXPECT_EQ(second->codes, std::vector<LONG>{-5});
  EXPECT_EQ(first->codes.size(), 1u);
  // Code 9 is refused too, but must not start a second update. The commit has no caller to tell.
  ASSERT_EQ(center->answer(0, Reply(9)), S_OK);
  EXPECT_EQ(center->autoReferenceUpdates, 1) << "only the version mismatch starts the update";

  center->refuseSends = true;
  (void)market->SubscribeStock(8, TRUE);
  EXPECT_EQ(market->CommitSubscription(), E_FAIL);
}

TEST_F(StockMarketTest, PushesUpdateTheRecordsAndStopAtADamagedMessage) {
  // Field order: index, last price, signed change, a second signed value, turnover rate, high and
  // low. The negative change checks that the sign survives.
  const QByteArray one = FastMessage(1).u(9).u(10100).i(-150).i(-15).u(33).u(10300).u(9900).bytes();
  const QByteArray two = FastMessage(1).u(4).u(2000).i(10).i(1).u(2).u(2100).u(1900).bytes();
  EXPECT_EQ(market->OnMarketDataUpdate(0x0A05, Push(QByteArray(2, '\0') + one + two).get(), nullptr, nullptr), S_OK);
  ComPtr<IBaseData> data;
  ASSERT_EQ(market->GetMarketData(9, data.Put()), S_OK) << "a push for a stock without a record makes one";
  // The push carries no time either, so the mark for none stays although the prices are filled.
  EXPECT_EQ(DwordOf(data.get(), u"dwStkTxtime"), 0xFFFFFFFFu);
  EXPECT_EQ(DwordOf(data.get(), u"dwLastPx"), 10100u);
  EXPECT_EQ(DwordOf(data.get(), u"dwHighPx"), 10300u);
  EXPECT_EQ(DwordOf(data.get(), u"dwLowPx"), 9900u);
  EXPECT_EQ(DwordOf(data.get(), u"dwTurnoverRate"), 33u);
  INT change = 0;
  (void)data->GetInt(u"nUpDecline", &change);
  EXPECT_EQ(change, -150);
  BOOL zero = TRUE;
  EXPECT_EQ(market->IsLastPxZero(data.get(), &zero), S_OK);
  EXPECT_FALSE(zero);

  // A stock index that no subscription can name makes no record.
  const QByteArray beyond = FastMessage(1).u(70000).u(1).i(1).i(1).u(1).u(1).u(1).bytes();
  // The push as a whole succeeds: a stock out of range is passed over, while a message that cannot
  // be decoded fails.
  EXPECT_EQ(market->OnMarketDataUpdate(0x0A05, Push(QByteArray(2, '\0') + beyond).get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(market->GetMarketData(70000, data.Put()), HRESULT(0x80070490));

  // A message cut inside its last price fails; the one before it stays.
  const QByteArray cut = FastMessage(1).u(12).u(777777).bytes().chopped(1);
  EXPECT_EQ(market->OnMarketDataUpdate(0x0A05, Push(QByteArray(2, '\0') + two + cut).get(), nullptr, nullptr), E_FAIL);
  // The index 12 was readable before the cut, so this checks that a message read in part leaves no
  // record.
  EXPECT_EQ(market->GetMarketData(12, data.Put()), HRESULT(0x80070490));

  // Two bytes precede the first message, so these bodies hold no message at all and give S_FALSE.
  for (const QByteArray& tiny : {QByteArray(), QByteArray(1, '\0'), QByteArray(2, '\0')}) {
    EXPECT_EQ(market->OnMarketDataUpdate(0x0A05, Push(tiny).get(), nullptr, nullptr), S_FALSE) << tiny.size();
  }
}

TEST_F(StockMarketTest, TheMarketTimeIsThatOfTheFirstIndexAndResetsClearEveryRecord) {
  DWORD time = 0;
  // Before stock 1 has a record the call fails, and it still writes the mark for no time into the
  // out value.
  EXPECT_EQ(market->GetMarketTime(&time), E_FAIL);
  EXPECT_EQ(time, 0xFFFFFFFFu);
  const QByteArray one = FastMessage(1).u(1).u(3000).i(0).i(0).u(0).u(3000).u(3000).bytes();
  (void)market->OnMarketDataUpdate(0x0A05, Push(QByteArray(2, '\0') + one).get(), nullptr, nullptr);
  EXPECT_EQ(market->GetMarketTime(&time), S_OK);
  EXPECT_EQ(market->ResetAllMarketData(), S_OK);
  ComPtr<IBaseData> data;
  // The reset empties the fields but keeps the record: the stock is still found, with a last price
  // of 0.
  ASSERT_EQ(market->GetMarketData(1, data.Put()), S_OK);
  EXPECT_EQ(DwordOf(data.get(), u"dwLastPx"), 0u);
  BOOL zero = FALSE;
  EXPECT_EQ(market->IsLastPxZero(data.get(), &zero), S_OK);
  EXPECT_TRUE(zero);
  (void)data->Remove(u"dwLastPx", 0);
  // A missing price is an error and not a zero price, so callers must check the result before they
  // use the flag.
  EXPECT_EQ(market->IsLastPxZero(data.get(), &zero), E_FAIL);
}

}  // namespace
