// Minute lines: the minute of a local time, the patches asked with the held-minutes map and
// followed through cookies, the merge of the summed differences, and each stock's update
// ending for its own callers.
#include <gtest/gtest.h>

#include <vector>

#include <QDateTime>

#include "minute_points.h"
#include "shared/base_data.h"
#include "stock_minute.h"
#include "testing/login/reply_writer.h"
#include "testing/stock/fast_writer.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_center.h"
#include "testing/stubs/fake_stock_reference.h"
#include "testing/stubs/recording_sink.h"

namespace {

using namespace Qt::StringLiterals;
using stock::CStockMinute;
using testing_login::PutDword;
using testing_login::PutText;
using testing_login::PutWord;
using testing_stock::FastMessage;
using testing_stock::MemoryStorage;
using testing_stock::RecordingCenter;
using testing_stubs::RecordingSink;

// One minute message: the differences to the message before it.
QByteArray Minute(DWORD time, DWORD open, DWORD high, INT low, INT last, UINT64 volume, UINT64 amount) {
  // The order is time, open, high, low, last, volume, amount. The first message counts from zero
  // and so carries full values; low and last are signed in the message.
  return FastMessage(3).u(time).u(open).u(high).i(low).i(last).u(volume).u(amount).bytes();
}

// A successful part of a patch: the points with their length in bytes, then the cookie behind a
// single length byte. A cookie of length 0 tells that the patch is complete.
QByteArray Reply(WORD index, DWORD preClose, const QByteArray& points, const QByteArray& cookie = {}) {
  QByteArray body;
  PutDword(body, 0);
  PutText(body, {});
  PutWord(body, index);
  PutDword(body, preClose);
  PutWord(body, WORD(points.size()));
  body += points;
  body.append(char(cookie.size()));
  return body + cookie;
}

QByteArray Refusal(DWORD code) {
  QByteArray body;
  PutDword(body, code);
  PutText(body, u"无数据"_s);
  return body;
}

// The map has one byte for each of the 240 minutes. An empty cookie asks for a patch from its
// start.
QByteArray Request(WORD index, const QByteArray& map, const QByteArray& cookie = {}) {
  QByteArray body;
  PutWord(body, index);
  body += map;
  body.append(char(cookie.size()));
  return body + cookie;
}

// The position in the list is the minute of trading, so a point is found without a search.
ComPtr<IBaseData> PointAt(IBaseArray* list, UINT minute) {
  ComPtr<IBaseData> point;
  EXPECT_EQ(list->GetData(minute, point.Put()), S_OK);
  return point;
}

DWORD DwordOf(IBaseData* data, const char16_t* key) {
  DWORD value = 0xDEAD;
  (void)data->GetDword(key, &value);
  return value;
}

INT IntOf(IBaseData* data, const char16_t* key) {
  INT value = -12345;
  (void)data->GetInt(key, &value);
  return value;
}

// The morning fills 0 to 119 and the afternoon 120 to 239, so 13:01 is 120 + 1 = 121. Times before
// the opening give 0 and times after the close 239; the break gives 119 at 12:00:00 and 120 at
// 12:59:59.
TEST(MinuteIndex, CountsTradingMinutesFromLocalMidnightInEachZone) {
  const std::vector<std::pair<QTime, DWORD>> table = {
      {QTime(8, 0, 0), 0},      {QTime(9, 30, 59), 0},    {QTime(9, 31, 0), 1},
      {QTime(11, 29, 59), 119}, {QTime(12, 0, 0), 119},   {QTime(12, 59, 59), 120},
      {QTime(13, 1, 0), 121},   {QTime(14, 59, 59), 239}, {QTime(15, 30, 0), 239},
  };
  // Shanghai keeps one offset all year; New York is on daylight saving time in July.
  for (const auto& [zoneName, date] :
       {std::pair{"Asia/Shanghai", QDate(2026, 12, 14)}, std::pair{"America/New_York", QDate(2026, 7, 15)}}) {
    const QTimeZone zone(zoneName);
    ASSERT_TRUE(zone.isValid()) << zoneName;
    for (const auto& [time, minute] : table) {
      // The local time is turned into epoch seconds with the offset of that date, so the right
      // minute comes back only if the same offset is applied again.
      const INT64 seconds = QDateTime(date, time, zone).toSecsSinceEpoch();
      EXPECT_EQ(stock::MinuteIndexOf(seconds, zone), minute) << zoneName << " " << time.toString().toStdString();
    }
  }
}

class StockMinuteTest : public ::testing::Test {
 protected:
  // UTC makes the minutes independent of the machine's zone: 35000 seconds after the epoch must be
  // 09:43:20 wherever the tests run.
  void SetUp() override {
    minute->SetTimeZone(QTimeZone::utc());
    minute->SetServiceSource([this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IStockCenter>()) return center->QueryInterface(riid, out);
      if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
      if (riid == uuidof<IStockReference>()) return reference->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
    ASSERT_EQ(minute->OnStart(), S_OK);
  }

  // Expects the stock to have a list already; a stock without one fails here.
  ComPtr<IBaseArray> List(DWORD index) {
    ComPtr<IBaseArray> list;
    EXPECT_EQ(minute->GetMinuteDataList(index, list.Put()), S_OK);
    return list;
  }

  IUnknown* Keyed(RecordingSink* sink) { return sink->keyed(); }

  ComPtr<RecordingCenter> center = RecordingCenter::Make();
  ComPtr<MemoryStorage> storage = MemoryStorage::Make();
  ComPtr<testing_stubs::FakeStockReference> reference = testing_stubs::FakeStockReference::Make();
  ComPtr<CStockMinute> minute = CStockMinute::Make();
};

TEST_F(StockMinuteTest, AFirstUpdateSumsTheDifferencesIntoANewList) {
  // A stock never asked for needs an update; the flag falls to 0 once a reply has been taken
  // successfully.
  EXPECT_EQ(minute->NeedUpdateMinuteData(5), 1);
  auto sink = RecordingSink::Make();
  ASSERT_EQ(minute->UpdateMinuteData(5, Keyed(sink.get())), S_OK);
  ASSERT_EQ(center->sent.size(), 1u);
  EXPECT_EQ(center->sent[0].body, Request(5, QByteArray(240, char(0xFF)))) << "nothing held yet";

  // 35,000 s is 09:43:20 UTC (minute 13); the second message is 60 s and 5 in open later.
  const QByteArray points = Minute(35000, 1000, 1010, 990, 1010, 100, 101000) + Minute(60, 5, 0, 0, -20, 50, 49500);
  ASSERT_EQ(center->answer(0, Reply(5, 1000, points)), S_OK);
  ASSERT_EQ(sink->results.size(), 1u);
  EXPECT_EQ(sink->results[0].code, -2);
  EXPECT_EQ(sink->results[0].key, 5u);
  EXPECT_EQ(minute->NeedUpdateMinuteData(5), 0);
  EXPECT_EQ(reference->preClose[5], 1000u);

  const ComPtr<IBaseArray> list = List(5);
  UINT count = 0;
  (void)list->GetCount(&count);
  EXPECT_EQ(count, 240u);
  const ComPtr<IBaseData> first = PointAt(list.get(), 13);
  const ComPtr<IBaseData> second = PointAt(list.get(), 14);
  EXPECT_EQ(DwordOf(first.get(), u"dwStkTxtime"), 35000u);
  EXPECT_EQ(DwordOf(first.get(), u"dwOpenPx"), 1000u);
  // The change against the previous close in units of 1/100000: (1010 - 1000) * 100000 / 1000 =
  // 1000. The second point closes at 1010 - 20 = 990 and gives -1000.
  EXPECT_EQ(IntOf(first.get(), u"nUpDecline"), 1000);
  // The average is ten times amount by volume: 101000 * 10 / 100 = 10100.
  EXPECT_EQ(DwordOf(first.get(), u"dwAveragePx"), 10100u);
  EXPECT_EQ(DwordOf(second.get(), u"dwStkTxtime"), 35060u);
  EXPECT_EQ(DwordOf(second.get(), u"dwOpenPx"), 1005u);
  EXPECT_EQ(DwordOf(second.get(), u"dwLastPx"), 990u);
  EXPECT_EQ(IntOf(second.get(), u"nUpDecline"), -1000);
  // Volume and amount are summed over the messages: 150500 * 10 / 150 = 10033, with the fraction
  // cut off.
  EXPECT_EQ(DwordOf(second.get(), u"dwAveragePx"), 10033u);
  // A minute without a point is present in the list and marked by this time.
  EXPECT_EQ(DwordOf(PointAt(list.get(), 12).get(), u"dwStkTxtime"), 0xFFFFFFFFu);

  // The next update shows what is held: the seconds of each held point.
  ASSERT_EQ(minute->UpdateMinuteData(5, nullptr), S_OK);
  // 0xFF marks a minute not held, a value no second can take. 35000 and 35060 both leave 20 when
  // divided by 60, hence 20 for minutes 13 and 14.
  QByteArray held(240, char(0xFF));
  held[13] = 20;
  held[14] = 20;
  EXPECT_EQ(center->sent[1].body, Request(5, held));
  // A point no newer than the held one does not replace it; a previous close of 0 gives no change ratio.
  ASSERT_EQ(center->answer(1, Reply(5, 0, Minute(35000, 7, 7, 7, 7, 1, 1) + Minute(3000, 1, 1, 1, 1, 1, 1))), S_OK);
  // Read through the list fetched before this update: the merge changes the points in place. The
  // open of 7 was dropped because its time equals that of the held point.
  EXPECT_EQ(DwordOf(PointAt(list.get(), 13).get(), u"dwOpenPx"), 1000u);
  // 35000 + 3000 = 38000 is 10:33:20, and 63 minutes after 09:30. The dropped point still counts
  // in the sum of times.
  const ComPtr<IBaseData> later = PointAt(list.get(), 63);
  EXPECT_EQ(DwordOf(later.get(), u"dwStkTxtime"), 38000u);
  EXPECT_EQ(IntOf(later.get(), u"nUpDecline"), 0);
}

TEST_F(StockMinuteTest, CookiesChainThePartsOfAPatch) {
  auto sink = RecordingSink::Make();
  ASSERT_EQ(minute->UpdateMinuteData(7, Keyed(sink.get())), S_OK);
  ASSERT_EQ(center->answer(0, Reply(7, 100, Minute(35000, 1, 1, 1, 1, 1, 1), "c1")), S_OK);
  ASSERT_EQ(center->sent.size(), 2u);
  // Minute 13 has arrived by now but is not marked as held, since the first part waits for the
  // rest.
  QByteArray held(240, char(0xFF));
  EXPECT_EQ(center->sent[1].body, Request(7, held, "c1")) << "points merge when the patch is complete";
  EXPECT_TRUE(sink->codes.empty());
  // The differences start again from zero in each part: 35060 is a full time here. Carried on from
  // the first part, it would be 70060 and the open 3, not 2.
  ASSERT_EQ(center->answer(1, Reply(7, 100, Minute(35060, 2, 2, 2, 2, 2, 2))), S_OK);
  EXPECT_EQ(sink->codes, std::vector<LONG>{-2});
  EXPECT_EQ(DwordOf(PointAt(List(7).get(), 13).get(), u"dwOpenPx"), 1u);
  EXPECT_EQ(DwordOf(PointAt(List(7).get(), 14).get(), u"dwOpenPx"), 2u);

  // A next part that cannot be asked for ends the update for its callers.
  ASSERT_EQ(minute->UpdateMinuteData(7, Keyed(sink.get())), S_OK);
  // Set between request and reply, so that the reply is accepted but the request for the next part
  // fails. The caller hears -3 through its sink, while a refused first request is told by the
  // return value.
  center->refuseSends = true;
  ASSERT_EQ(center->answer(2, Reply(7, 100, {}, "c2")), S_OK);
  EXPECT_EQ(sink->codes, (std::vector<LONG>{-2, -3}));
  EXPECT_EQ(minute->UpdateMinuteData(8, nullptr), E_FAIL);
  center->refuseSends = false;
  EXPECT_EQ(minute->UpdateMinuteData(0, nullptr), E_FAIL) << "index 0 names no stock";
}

TEST_F(StockMinuteTest, EachStocksUpdateEndsForItsOwnCallers) {
  auto five = RecordingSink::Make();
  auto six = RecordingSink::Make();
  auto late = RecordingSink::Make();
  auto seven = RecordingSink::Make();
  ASSERT_EQ(minute->UpdateMinuteData(5, Keyed(five.get())), S_OK);
  ASSERT_EQ(minute->UpdateMinuteData(6, Keyed(six.get())), S_OK);
  ASSERT_EQ(minute->UpdateMinuteData(5, Keyed(late.get())), S_OK);
  ASSERT_EQ(minute->UpdateMinuteData(7, Keyed(seven.get())), S_OK);
  ASSERT_EQ(center->sent.size(), 3u) << "a caller for a pending stock waits for its update";

  // The requests are 0 for stock 5, 1 for 6 and 2 for 7. A reply without points is a success and
  // ends the update of stock 6 alone.
  ASSERT_EQ(center->answer(1, Reply(6, 1, {})), S_OK);
  EXPECT_EQ(six->codes, std::vector<LONG>{-2});
  EXPECT_TRUE(five->codes.empty());
  EXPECT_TRUE(late->codes.empty());

  ASSERT_EQ(center->timeOut(2), S_OK);
  EXPECT_EQ(seven->codes, std::vector<LONG>{-5});
  EXPECT_TRUE(five->codes.empty());

  // The late caller joined request 0, so one refusal ends both and gives both the server's text.
  ASSERT_EQ(center->answer(0, Refusal(3)), S_OK);
  EXPECT_EQ(five->codes, std::vector<LONG>{-4});
  EXPECT_EQ(late->codes, std::vector<LONG>{-4});
  QString prompt;
  (void)BaseData::GetStr(late->last(), u"@CallbackResult_strFailPrompt", prompt);
  EXPECT_EQ(prompt, u"无数据"_s);
  // A refused update leaves the flag set, so the stock is asked for again; the empty but
  // successful reply for stock 6 cleared it.
  EXPECT_EQ(minute->NeedUpdateMinuteData(5), 1);
  EXPECT_EQ(minute->NeedUpdateMinuteData(6), 0);
}

TEST_F(StockMinuteTest, ADamagedPatchChangesNothingButTheUpdateEnds) {
  auto sink = RecordingSink::Make();
  ASSERT_EQ(minute->UpdateMinuteData(5, Keyed(sink.get())), S_OK);
  // A message of another template than the minute one, placed after a good point, so that decoding
  // fails when one point has already been read.
  const QByteArray foreign = FastMessage(1).u(5).u(1).i(1).i(1).u(1).u(1).u(1).bytes();
  ASSERT_EQ(center->answer(0, Reply(5, 1, Minute(35000, 1, 1, 1, 1, 1, 1) + foreign)), S_OK);
  // The server did answer with code 0, so callers hear -2; the code does not prove that points
  // were merged.
  EXPECT_EQ(sink->codes, std::vector<LONG>{-2});
  EXPECT_EQ(DwordOf(PointAt(List(5).get(), 13).get(), u"dwStkTxtime"), 0xFFFFFFFFu)
      << "a reply that does not decode whole merges none of its points";
}

TEST_F(StockMinuteTest, ResetEmptiesEveryListAndClearsTheFlags) {
  ASSERT_EQ(minute->UpdateMinuteData(5, nullptr), S_OK);
  ASSERT_EQ(center->answer(0, Reply(5, 1, Minute(35000, 1, 1, 1, 1, 1, 1))), S_OK);
  ASSERT_EQ(minute->ResetAllMinuteData(), S_OK);
  EXPECT_EQ(minute->NeedUpdateMinuteData(5), 1);
  // The list stays and its points are emptied, so holders of the list see the reset. Stock 9 never
  // had a list and is not found.
  EXPECT_EQ(DwordOf(PointAt(List(5).get(), 13).get(), u"dwStkTxtime"), 0xFFFFFFFFu);
  ComPtr<IBaseArray> none;
  EXPECT_EQ(minute->GetMinuteDataList(9, none.Put()), HRESULT(0x80070490));
  DWORD index = 0;
  // Works on the time alone: the points of stock 5 have just been emptied.
  EXPECT_EQ(minute->GetMinuteIndex(5, 35000, &index), S_OK);
  EXPECT_EQ(index, 13u);

  // An object that cannot get its lists from the storage must fail to start.
  storage->refuse = true;
  auto unstarted = CStockMinute::Make();
  unstarted->SetServiceSource([this](REFIID riid, void** out) { return storage->QueryInterface(riid, out); });
  EXPECT_EQ(unstarted->OnStart(), E_FAIL);
}

}  // namespace
