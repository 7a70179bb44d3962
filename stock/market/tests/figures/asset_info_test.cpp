// Asset figures: asked once per trade date for the stocks not yet current, up to five dated
// entries kept per stock, and each request heard by its own caller.
#include "figures_fixture.h"
#include "stk_asset_info.h"

namespace {

using namespace figures_test;
using namespace Qt::StringLiterals;
using stock::CStkAssetInfo;

ComPtr<IBaseArray> Words(const std::vector<WORD>& indexes) {
  ComPtr<IBaseArray> array;
  EXPECT_TRUE(BaseData::CreateArray(array.Put()));
  for (WORD index : indexes) (void)array->AddWord(index);
  return array;
}

QByteArray Request(const std::vector<WORD>& indexes) {
  QByteArray body(1, char(indexes.size()));
  for (WORD index : indexes) PutWord(body, index);
  return body;
}

void PutInt64(QByteArray& out, INT64 value) {
  PutDword(out, DWORD(uint64_t(value) >> 32));
  PutDword(out, DWORD(value));
}

// One stock's record: the dates of suffixes 1 to 5, the missing ones 0xFFFFFFFF (no entry);
// entry n has asset n*100 and profit -n.
QByteArray Record(WORD index, const std::vector<DWORD>& dates) {
  QByteArray record;
  PutWord(record, index);
  for (size_t n = 1; n <= 5; ++n) {
    PutDword(record, n <= dates.size() ? dates[n - 1] : 0xFFFFFFFF);
    PutInt64(record, INT64(n) * 100);
    PutInt64(record, -INT64(n));
  }
  return record;
}

QByteArray Assets(const std::vector<QByteArray>& records) {
  QByteArray fields(1, char(records.size()));
  for (const QByteArray& record : records) fields += record;
  return Reply(0, {}, fields);
}

using AssetInfoTest = FiguresTest<CStkAssetInfo>;

TEST_F(AssetInfoTest, DatedEntriesAreKeptNewestSuffixFirstAndUndatedOnesLeftOut) {
  auto sink = RecordingSink::Make();
  DWORD key = 0;
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({5, 6}).get(), Keyed(sink.get()), &key), S_OK);
  EXPECT_EQ(key, 1u);
  ASSERT_EQ(center->sent.size(), 1u);
  EXPECT_FALSE(center->sent[0].market);
  EXPECT_EQ(center->sent[0].body, Request({5, 6}));

  const std::vector<DWORD> dates = {20260930, 20260630, 0xFFFFFFFF, 20251231, 20250930};
  ASSERT_EQ(center->answer(0, Assets({Record(0, dates), Record(5, dates)})), S_OK);
  ASSERT_EQ(sink->results.size(), 1u);
  EXPECT_EQ(sink->results[0].code, -2);
  EXPECT_EQ(sink->results[0].key, 1u);
  EXPECT_EQ(listener->assets, std::vector<std::vector<DWORD>>{{5}}) << "a record of stock 0 is ignored";

  ComPtr<IBaseArray> list;
  ASSERT_EQ(subject->GetAssetInfoData(5, list.Put()), S_OK);
  std::vector<std::tuple<DWORD, INT64, INT64>> entries;
  for (const auto& entry : Elements(list.get()))
    entries.emplace_back(DwordOf(entry.get(), u"dwTxDate"), Int64Of(entry.get(), u"i64NetAsset"),
                         Int64Of(entry.get(), u"i64NetProfit"));
  const std::vector<std::tuple<DWORD, INT64, INT64>> expected = {
      {20250930, 500, -5}, {20251231, 400, -4}, {20260630, 200, -2}, {20260930, 100, -1}};
  EXPECT_EQ(entries, expected);
  IBaseArray* held = list.get();
  EXPECT_EQ(subject->GetAssetInfoData(5, &held), E_FAIL) << "the out pointer already holds an object";
  list = nullptr;
  EXPECT_EQ(subject->GetAssetInfoData(6, list.Put()), HRESULT(0x80070490)) << "the server did not answer for 6";
}

TEST_F(AssetInfoTest, OnlyStocksNotCurrentForTheTradeDateAreAskedFor) {
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({5}).get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({5}).get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(center->sent.size(), 2u) << "a stock whose request is under way is asked again";
  ASSERT_EQ(center->answer(0, Assets({Record(5, {20260930})})), S_OK);

  auto sink = RecordingSink::Make();
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({5}).get(), Keyed(sink.get()), nullptr), S_OK);
  EXPECT_EQ(center->sent.size(), 2u);
  EXPECT_TRUE(sink->codes.empty()) << "nothing to ask: the sink is not called";
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({5, 8}).get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(center->sent.back().body, Request({8}));

  reference->tradeDate += 1;
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({5}).get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(center->sent.back().body, Request({5}));
  EXPECT_EQ(subject->UpdateNowAssetInfoData(nullptr, nullptr, nullptr), E_FAIL);
}

TEST_F(AssetInfoTest, RefusalsAndTimeOutsReachTheirCallerAndLeaveTheStockToAskAgain) {
  auto refused = RecordingSink::Make();
  auto timedOut = RecordingSink::Make();
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({5}).get(), Keyed(refused.get()), nullptr), S_OK);
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({6}).get(), Keyed(timedOut.get()), nullptr), S_OK);
  ASSERT_EQ(center->answer(0, Reply(2, u"忙"_s)), S_OK);
  EXPECT_EQ(refused->codes, std::vector<LONG>{-4});
  EXPECT_EQ(PromptOf(refused->last()), u"忙"_s);
  EXPECT_TRUE(timedOut->codes.empty());
  ASSERT_EQ(center->timeOut(1), S_OK);
  EXPECT_EQ(timedOut->codes, std::vector<LONG>{-5});
  auto empty = RecordingSink::Make();
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({5, 6}).get(), Keyed(empty.get()), nullptr), S_OK);
  EXPECT_EQ(center->sent.back().body, Request({5, 6}));
  ASSERT_EQ(subject->OnReply(nullptr, center->sent.back().request.get()), S_OK);
  EXPECT_EQ(empty->codes, std::vector<LONG>{-3}) << "an answer without a reply is no success";

  // One request carries at most 255 stocks; a longer list is refused, not sent with a cut count.
  std::vector<WORD> many;
  for (WORD index = 1; index <= 256; ++index) many.push_back(index);
  const size_t before = center->sent.size();
  EXPECT_EQ(subject->UpdateNowAssetInfoData(Words(many).get(), nullptr, nullptr), E_FAIL);
  EXPECT_EQ(center->sent.size(), before);
  many.pop_back();
  EXPECT_EQ(subject->UpdateNowAssetInfoData(Words(many).get(), nullptr, nullptr), S_OK);
}

TEST_F(AssetInfoTest, EveryStartFetchesAfresh) {
  ASSERT_EQ(subject->UpdateNowAssetInfoData(Words({5}).get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(center->answer(0, Assets({Record(5, {20260930})})), S_OK);
  const ComPtr<CStkAssetInfo> next = Start();
  ComPtr<IBaseArray> list;
  EXPECT_EQ(next->GetAssetInfoData(5, list.Put()), HRESULT(0x80070490));
  ASSERT_EQ(next->UpdateNowAssetInfoData(Words({5}).get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(center->sent.size(), 2u);
}

}  // namespace
