// Day K-lines: the request, the differences summed into daily records, the list kept per
// stock, and each stock's request ending for its own callers.
#include "figures_fixture.h"
#include "stk_day_kline.h"
#include "testing/stock/fast_writer.h"

namespace {

using namespace figures_test;
using namespace Qt::StringLiterals;
using stock::CStkDayKLine;
using testing_stock::FastMessage;

QByteArray Day(DWORD date, std::vector<INT> prices, INT64 volume = 0, INT64 amount = 0) {
  FastMessage message(6);
  message.u(date);
  for (INT price : prices) message.i(price);
  return message.i(volume).i(amount).bytes();
}

QByteArray KLines(WORD index, const QByteArray& messages) {
  QByteArray fields;
  PutWord(fields, index);
  PutDword(fields, DWORD(messages.size()));
  return Reply(0, {}, fields + messages);
}

QByteArray Request(WORD index) {
  QByteArray body;
  PutWord(body, index);
  body.append(char(1));
  PutDword(body, 0);
  PutWord(body, 60);
  return body;
}

using DayKLineTest = FiguresTest<CStkDayKLine>;

TEST_F(DayKLineTest, TheDifferencesBecomeDailyRecordsKeptAcrossRuns) {
  (void)subject->SetDayKLineInterest(5, TRUE);
  auto sink = RecordingSink::Make();
  ASSERT_EQ(subject->UpdateNowDayKLineData(5, Keyed(sink.get())), S_OK);
  ASSERT_EQ(center->sent.size(), 1u);
  EXPECT_FALSE(center->sent[0].market);
  EXPECT_EQ(center->sent[0].body, Request(5));

  const QByteArray days = Day(7, {1000, 10, 20, -5, 15}, 100, 5000) + Day(1, {0, 0, 0, 0, 0}, 50, 2500);
  ASSERT_EQ(center->answer(0, KLines(5, days)), S_OK);
  ASSERT_EQ(sink->results.size(), 1u);
  EXPECT_EQ(sink->results[0].code, -2);
  EXPECT_EQ(sink->results[0].key, 5u);
  ASSERT_EQ(listener->klines.size(), 1u);
  EXPECT_EQ(listener->klines[0].index, 5);
  EXPECT_EQ(listener->klines[0].first, 7u);
  EXPECT_EQ(listener->klines[0].last, 8u);

  // A new object on the same storage reads what the first stored.
  const ComPtr<CStkDayKLine> later = Start();
  ComPtr<IBaseArray> list;
  ASSERT_EQ(later->GetDayKLineData(5, list.Put()), S_OK);
  const auto records = Elements(list.get());
  ASSERT_EQ(records.size(), 2u);
  const std::vector<std::vector<DWORD>> expected = {{7, 1000, 1010, 1020, 995, 1015},
                                                    {8, 1015, 1015, 1015, 1015, 1015}};
  for (size_t i = 0; i < records.size(); ++i) {
    std::vector<DWORD> got;
    for (const char16_t* key : {u"dwTxDate", u"dwPreClosePx", u"dwOpenPx", u"dwHighPx", u"dwLowPx", u"dwClosePx"})
      got.push_back(DwordOf(records[i].get(), key));
    EXPECT_EQ(got, expected[i]) << "day " << i;
  }
  EXPECT_EQ(Int64Of(records[1].get(), u"n64TotalVolume"), 150);
  EXPECT_EQ(Int64Of(records[1].get(), u"n64TotalAmount"), 7500);
  EXPECT_EQ(later->GetDayKLineData(6, list.Put()), HRESULT(0x80070490));
}

TEST_F(DayKLineTest, RepliesThatBringNoUsableDaysKeepTheListAndStaySilent) {
  (void)subject->SetDayKLineInterest(5, TRUE);
  ASSERT_EQ(subject->UpdateNowDayKLineData(5, nullptr), S_OK);
  ASSERT_EQ(center->answer(0, KLines(5, Day(3, {500, 0, 0, 0, 0}))), S_OK);
  ASSERT_EQ(listener->klines.size(), 1u);

  struct Case {
    const char* name;
    QByteArray days;
  };
  const std::vector<Case> cases = {
      {"no days", {}},
      {"a day of another template", Day(4, {600, 0, 0, 0, 0}) + FastMessage(5).u(5).u(1).u(1).u(1).u(1).u(1).bytes()},
      {"a day cut short", Day(4, {600, 0, 0, 0, 0}).chopped(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sink = RecordingSink::Make();
    ASSERT_EQ(subject->UpdateNowDayKLineData(5, Keyed(sink.get())), S_OK);
    ASSERT_EQ(center->answer(center->sent.size() - 1, KLines(5, c.days)), S_OK);
    EXPECT_EQ(sink->codes, std::vector<LONG>{-2});
    EXPECT_EQ(listener->klines.size(), 1u);
    ComPtr<IBaseArray> list;
    ASSERT_EQ(subject->GetDayKLineData(5, list.Put()), S_OK);
    const auto records = Elements(list.get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(DwordOf(records[0].get(), u"dwTxDate"), 3u);
  }

  // Without interest the list is stored but nobody is told.
  (void)subject->SetDayKLineInterest(5, FALSE);
  (void)subject->SetDayKLineInterest(5, FALSE);
  ASSERT_EQ(subject->UpdateNowDayKLineData(5, nullptr), S_OK);
  ASSERT_EQ(center->answer(center->sent.size() - 1, KLines(5, Day(9, {1, 0, 0, 0, 0}))), S_OK);
  EXPECT_EQ(listener->klines.size(), 1u);
  ComPtr<IBaseArray> list;
  ASSERT_EQ(subject->GetDayKLineData(5, list.Put()), S_OK);
  EXPECT_EQ(DwordOf(Elements(list.get())[0].get(), u"dwTxDate"), 9u);
}

TEST_F(DayKLineTest, EachStocksRequestEndsForItsOwnCallers) {
  auto five = RecordingSink::Make();
  auto late = RecordingSink::Make();
  auto six = RecordingSink::Make();
  ASSERT_EQ(subject->UpdateNowDayKLineData(5, Keyed(five.get())), S_OK);
  ASSERT_EQ(subject->UpdateNowDayKLineData(6, Keyed(six.get())), S_OK);
  ASSERT_EQ(subject->UpdateNowDayKLineData(5, Keyed(late.get())), S_OK);
  ASSERT_EQ(center->sent.size(), 2u) << "a caller for a pending stock waits for its request";

  ASSERT_EQ(center->answer(1, Reply(3, u"无数据"_s)), S_OK);
  EXPECT_EQ(six->codes, std::vector<LONG>{-4});
  EXPECT_EQ(PromptOf(six->last()), u"无数据"_s);
  EXPECT_TRUE(five->codes.empty()) << "another stock's end leaves this one waiting";

  ASSERT_EQ(center->timeOut(0), S_OK);
  EXPECT_EQ(five->codes, std::vector<LONG>{-3});
  EXPECT_EQ(late->codes, std::vector<LONG>{-3});
  ComPtr<IBaseArray> list;
  EXPECT_EQ(subject->GetDayKLineData(5, list.Put()), HRESULT(0x80070490));

  // A request that cannot be sent leaves nothing pending; index 0 names no stock.
  center->refuseSends = true;
  EXPECT_EQ(subject->UpdateNowDayKLineData(7, nullptr), E_FAIL);
  center->refuseSends = false;
  EXPECT_EQ(subject->UpdateNowDayKLineData(7, nullptr), S_OK);
  EXPECT_EQ(center->sent.size(), 3u);
  EXPECT_EQ(subject->UpdateNowDayKLineData(0, nullptr), E_FAIL);

  // After the stop late answers reach nobody.
  ASSERT_EQ(subject->OnStop(), S_OK);
  EXPECT_EQ(center->answer(2, KLines(7, Day(1, {1, 0, 0, 0, 0}))), 0);
  EXPECT_EQ(subject->GetDayKLineData(7, list.Put()), HRESULT(0x80070490));
}

TEST_F(DayKLineTest, StartingNeedsTheUsersStorage) {
  storage->refuse = true;
  auto unstarted = CStkDayKLine::Make();
  unstarted->SetServiceSource([this](REFIID riid, void** out) { return storage->QueryInterface(riid, out); });
  EXPECT_EQ(unstarted->OnStart(), E_FAIL);
}

}  // namespace
