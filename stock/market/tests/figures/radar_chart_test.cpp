// Diagnosis scores: subscriptions counted per stock and committed in batches, the full list
// sent again, and the pushed scores kept per stock and announced.
#include "figures_fixture.h"
#include "stock_radar_chart.h"
#include "testing/stock/fast_writer.h"

namespace {

using namespace figures_test;
using namespace Qt::StringLiterals;
using stock::CStockRadarChart;
using testing_stock::FastMessage;

// The expected body: the reference version 7 set by the fixture, the operator, the count and the
// indexes. Operator 1 adds, 2 removes and 0 replaces the full list. The bytes are compared whole,
// so the indexes must be given in ascending order, the order in which the class sends them.
QByteArray Subscription(BYTE op, const std::vector<WORD>& indexes) {
  QByteArray body;
  PutDword(body, 7);
  body.append(char(op));
  PutWord(body, WORD(indexes.size()));
  for (WORD index : indexes) PutWord(body, index);
  return body;
}

// Five scores in a row from the base, so each field has its own value: Scores(4, 20) carries 20 to
// 24 for stock 4.
QByteArray Scores(DWORD index, DWORD base) {
  return FastMessage(5).u(index).u(base).u(base + 1).u(base + 2).u(base + 3).u(base + 4).bytes();
}

// Wraps raw bytes as the centre hands over a push, with the body under bufBodyBuf.
ComPtr<IBaseData> Push(const QByteArray& body) {
  ComPtr<IBaseData> push;
  EXPECT_TRUE(BaseData::CreateData(push.Put()));
  CBuffer buffer(body.constData(), DWORD(body.size()));
  (void)push->SetMem(u"bufBodyBuf", buffer.GetBuffer());
  return push;
}

using RadarChartTest = FiguresTest<CStockRadarChart>;

TEST_F(RadarChartTest, CommitsSendOnlyTheChangesRemovalsFirst) {
  using Step = std::pair<WORD, BOOL>;
  // Counts after each round: first 5 has 2, 3 has 1 and 9 is back at 0, so 3 and 5 are added. Then
  // 5 drops to 1 and nothing is sent. Then 5 and 3 reach 0 and 8 reaches 1, while the step down
  // for 4 has no effect, which gives one removal and one addition.
  const std::vector<std::vector<Step>> rounds = {
      {{5, TRUE}, {5, TRUE}, {3, TRUE}, {9, TRUE}, {9, FALSE}},  // 9 came and went
      {{5, FALSE}},                                              // 5 is still wanted once
      {{5, FALSE}, {3, FALSE}, {8, TRUE}, {4, FALSE}},           // 4 was never wanted
      {},
  };
  const std::vector<std::vector<QByteArray>> sent = {
      {Subscription(1, {3, 5})}, {}, {Subscription(2, {3, 5}), Subscription(1, {8})}, {}};
  // Kept across the rounds, so each round compares just the bodies its own commit sent.
  size_t seen = 0;
  for (size_t round = 0; round < rounds.size(); ++round) {
    for (const auto& [index, up] : rounds[round]) EXPECT_EQ(subject->SubscribeRadarChart(index, up), S_OK);
    EXPECT_EQ(subject->CommitRadarSubscription(), S_OK);
    std::vector<QByteArray> bodies;
    for (; seen < center->sent.size(); ++seen) {
      EXPECT_TRUE(center->sent[seen].market);
      bodies.push_back(center->sent[seen].body);
    }
    EXPECT_EQ(bodies, sent[round]) << "round " << round;
  }
  center->refuseSends = true;
  (void)subject->SubscribeRadarChart(2, TRUE);
  EXPECT_EQ(subject->CommitRadarSubscription(), E_FAIL);
}

TEST_F(RadarChartTest, TheFullListGoesOutAgainAndItsCallerHearsTheEnd) {
  // With no subscription there is no list to send: S_FALSE tells this apart from a failure, and no
  // request goes out.
  EXPECT_EQ(subject->InternalResetAllActiveRadarChartToServer(nullptr, nullptr), S_FALSE);
  EXPECT_TRUE(center->sent.empty());
  (void)subject->SubscribeRadarChart(6, TRUE);
  (void)subject->SubscribeRadarChart(2, TRUE);
  ASSERT_EQ(subject->CommitRadarSubscription(), S_OK);

  auto refused = RecordingSink::Make();
  auto timedOut = RecordingSink::Make();
  DWORD key = 0;
  ASSERT_EQ(subject->InternalResetAllActiveRadarChartToServer(Keyed(refused.get()), &key), S_OK);
  EXPECT_EQ(key, 2u) << "the commit's request took key 1";
  // Stock 6 was subscribed before 2, yet the list goes out in ascending order.
  EXPECT_EQ(center->sent.back().body, Subscription(0, {2, 6}));
  ASSERT_EQ(subject->InternalResetAllActiveRadarChartToServer(Keyed(timedOut.get()), &key), S_OK);

  // Request 0 is the commit, 1 and 2 are the two full lists. Refusing 1 must end its own caller
  // and leave the other waiting.
  ASSERT_EQ(center->answer(1, Reply(5, u"未开通"_s)), S_OK);
  EXPECT_EQ(refused->codes, std::vector<LONG>{-4});
  EXPECT_EQ(PromptOf(refused->last()), u"未开通"_s);
  EXPECT_TRUE(timedOut->codes.empty());
  ASSERT_EQ(center->timeOut(2), S_OK);
  EXPECT_EQ(timedOut->codes, std::vector<LONG>{-5});
  // The commit has no caller, so its late answer must not reach the one that has already heard its
  // end.
  ASSERT_EQ(center->answer(0, Reply(0, {})), S_OK);
  EXPECT_EQ(refused->codes.size(), 1u);
  auto empty = RecordingSink::Make();
  ASSERT_EQ(subject->InternalResetAllActiveRadarChartToServer(Keyed(empty.get()), nullptr), S_OK);
  // Calls the handler directly with a null reply, to reach the case where the request ends without
  // an error code from the server; it gives -3, apart from -4 for a refusal and -5 for a timeout.
  ASSERT_EQ(subject->OnReply(nullptr, center->sent.back().request.get()), S_OK);
  EXPECT_EQ(empty->codes, std::vector<LONG>{-3}) << "an answer without a reply is no success";
}

TEST_F(RadarChartTest, PushedScoresAreKeptAndAnnouncedUpToADamagedMessage) {
  ASSERT_EQ(subject->RadarChartDataUpdate(0x0A0E, Push(QByteArray(2, '\0') + Scores(9, 10) + Scores(4, 20)).get(),
                                          nullptr, nullptr),
            S_OK);
  ASSERT_EQ(listener->radar.size(), 1u);
  // One push gives one event, naming the stocks in message order, not sorted.
  EXPECT_EQ(listener->radar[0], (std::vector<DWORD>{9, 4}));
  ComPtr<IBaseData> scores;
  ASSERT_EQ(subject->GetRadarChartData(4, scores.Put()), S_OK);
  std::vector<DWORD> got;
  // The keys stand in the order of the message fields, so the values must come out as 20 to 24.
  for (const char16_t* key :
       {u"dwFinanceRisk", u"dwPriceRisk", u"dwAgencyRating", u"dwCompanyOperation", u"dwMoneyFlow"})
    got.push_back(DwordOf(scores.get(), key));
  EXPECT_EQ(got, (std::vector<DWORD>{20, 21, 22, 23, 24}));
  IBaseData* held = scores.get();
  EXPECT_EQ(subject->GetRadarChartData(4, &held), E_FAIL) << "the out pointer already holds an object";
  // The call refuses an out pointer that is not null, as just checked, so the old object is let go
  // before the next one.
  scores = nullptr;
  EXPECT_EQ(subject->GetRadarChartData(5, scores.Put()), HRESULT(0x80070490));

  // The second message is of the minute template: the first is kept and told, the push fails.
  const QByteArray minute = FastMessage(3).u(1).u(1).u(1).i(1).i(1).u(1).u(1).bytes();
  EXPECT_EQ(
      subject->RadarChartDataUpdate(0x0A0E, Push(QByteArray(2, '\0') + Scores(7, 1) + minute).get(), nullptr, nullptr),
      E_FAIL);
  ASSERT_EQ(listener->radar.size(), 2u);
  EXPECT_EQ(listener->radar[1], std::vector<DWORD>{7});

  // Scores of a stock no subscription can name are not kept.
  EXPECT_EQ(subject->RadarChartDataUpdate(0x0A0E, Push(QByteArray(2, '\0') + Scores(70000, 1)).get(), nullptr, nullptr),
            S_OK);
  // 70000 cut to a word is 4464. Looking there shows that the index is not truncated and its
  // scores stored under another stock.
  EXPECT_EQ(subject->GetRadarChartData(WORD(70000 & 0xFFFF), scores.Put()), HRESULT(0x80070490));
  EXPECT_EQ(listener->radar.size(), 2u);

  // Two bytes stand ahead of the first message, so a body of up to two bytes holds none. That is
  // S_FALSE, not the E_FAIL of a damaged message.
  for (const QByteArray& tiny : {QByteArray(), QByteArray(1, '\0'), QByteArray(2, '\0')})
    EXPECT_EQ(subject->RadarChartDataUpdate(0x0A0E, Push(tiny).get(), nullptr, nullptr), S_FALSE) << tiny.size();
}

TEST_F(RadarChartTest, ScoresOfAnEarlierRunAreEmptiedAtStart) {
  ASSERT_EQ(subject->RadarChartDataUpdate(0x0A0E, Push(QByteArray(2, '\0') + Scores(9, 10)).get(), nullptr, nullptr),
            S_OK);
  const ComPtr<CStockRadarChart> next = Start();
  ComPtr<IBaseData> scores;
  // Success with a null object: stock 9 is still known from the storage but has no scores yet.
  // Stock 8 was never known and gives not found, so a caller must check the pointer as well as the
  // result.
  EXPECT_EQ(next->GetRadarChartData(9, scores.Put()), S_OK);
  EXPECT_FALSE(scores) << "emptied at start and not pushed since";
  EXPECT_EQ(next->GetRadarChartData(8, scores.Put()), HRESULT(0x80070490));
}

}  // namespace
