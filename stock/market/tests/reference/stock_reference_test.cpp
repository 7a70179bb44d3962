// The reference list: paging against the version held, the cache that spares the next start a
// download, the ends of an update and the look-ups by key and index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "market_packets.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "stock_reference.h"
#include "testing/login/reply_writer.h"
#include "testing/stock/fast_writer.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_center.h"
#include "testing/stubs/fake_stock_market.h"
#include "testing/stubs/recording_sink.h"

namespace {

using namespace Qt::StringLiterals;
using stock::CStockReference;
using testing_login::PutDword;
using testing_login::PutText;
using testing_login::PutWord;
using testing_stock::FastMessage;
using testing_stock::MemoryStorage;
using testing_stock::RecordingCenter;
using testing_stubs::FakeStockMarket;
using testing_stubs::RecordingSink;

struct StockRow {
  DWORD index;
  QByteArray code;
  DWORD marketType;
  QString name;
};

// Each row becomes its own FastMessage(2) in the field order index, code, market type, name in
// UTF-8 and spelling, and the messages are joined with nothing between them. The spelling is "SP"
// for each row, so a test cannot tell two stocks apart by it.
QByteArray Records(const std::vector<StockRow>& rows) {
  QByteArray records;
  for (const StockRow& row : rows)
    records += FastMessage(2).u(row.index).str(row.code).u(row.marketType).bin(row.name.toUtf8()).str("SP").bytes();
  return records;
}

// The zero and the empty text stand where Refusal puts its code and prompt. The count is the
// caller's word and is not taken from the records, so both must be kept in step by hand. The byte
// length goes out as a WORD, so records must stay below 65,536 bytes or the length written would
// wrap.
QByteArray Page(WORD page, WORD count, DWORD tradeDate, DWORD version, const QByteArray& records) {
  QByteArray body;
  PutDword(body, 0);
  PutText(body, {});
  PutWord(body, page);
  PutWord(body, count);
  PutDword(body, tradeDate);
  PutDword(body, version);
  PutWord(body, WORD(records.size()));
  return body + records;
}

QByteArray Refusal(DWORD code, const QString& text) {
  QByteArray body;
  PutDword(body, code);
  PutText(body, text);
  return body;
}

// The body a reference request must have. The closing 100 is the page size asked for, the same
// number of rows that makes a page full in the tests below.
QByteArray Request(DWORD version, WORD page) {
  QByteArray body;
  PutDword(body, version);
  PutWord(body, page);
  PutWord(body, 100);
  return body;
}

// The result of GetStr is dropped and the text starts empty, so a failed read shows up as a
// mismatch in the caller's comparison.
QString Str(IBaseData* data, const char16_t* key) {
  QString text;
  (void)BaseData::GetStr(data, key, text);
  return text;
}

// Market type and code together identify a stock; the same code under another market type is
// another key.
ComPtr<IBaseData> Key(DWORD marketType, const QString& code) {
  ComPtr<IBaseData> key;
  EXPECT_TRUE(BaseData::CreateData(key.Put()));
  (void)key->SetDword(u"dwMarketType", marketType);
  (void)key->SetStr(u"strStockCode", BaseData::Wide(code));
  return key;
}

class StockReferenceTest : public ::testing::Test {
 protected:
  // Notes what the reference update asks of the market service, in order with the sinks.
  void SetUp() override {
    // Both hooks write to the one log that a test's sink may also write to, so a single comparison
    // proves the order across objects.
    market->onReset = [this] { log.push_back("reset market"); };
    market->onResend = [this] { log.push_back("resend subscriptions"); };
  }

  // Each call builds and starts a new reference over the fixture's services. The storage is shared
  // between them, which is how a second reference finds what the first one saved.
  ComPtr<CStockReference> MakeReference() {
    auto reference = CStockReference::Make();
    // The lambda reads the members when it is called, not when it is set. A test that replaces
    // center must therefore do so before making the reference that should use it.
    reference->SetServiceSource([this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IStockCenter>()) return center->QueryInterface(riid, out);
      if (riid == uuidof<IStkInfoStorage>()) return storage->QueryInterface(riid, out);
      if (riid == uuidof<IStockMarket>()) return market->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
    EXPECT_EQ(reference->OnStart(), S_OK);
    return reference;
  }

  // An index of 0 is also what a failed look-up leaves here, so pass hr where a test must tell the
  // two apart.
  DWORD IndexOf(CStockReference* reference, DWORD marketType, const QString& code, HRESULT* hr = nullptr) {
    DWORD index = 0;
    const HRESULT result = reference->GetStockIndex(Key(marketType, code).get(), &index);
    if (hr) *hr = result;
    return index;
  }

  std::vector<std::string> log;
  ComPtr<RecordingCenter> center = RecordingCenter::Make();
  ComPtr<MemoryStorage> storage = MemoryStorage::Make();
  ComPtr<FakeStockMarket> market = FakeStockMarket::Make();
};

TEST_F(StockReferenceTest, AFullPageAsksForTheNextAndOnlyAShortPageEndsTheUpdate) {
  auto reference = MakeReference();
  auto sink = RecordingSink::Make();
  sink->onResult = [&] { log.push_back("sink " + std::to_string(sink->codes.back())); };
  ASSERT_EQ(reference->UpdateReference(sink->plain()), S_OK);
  ASSERT_EQ(center->sent.size(), 1u);
  EXPECT_FALSE(center->sent[0].market);
  EXPECT_EQ(center->sent[0].body, Request(0, 0)) << "an empty cache asks for everything";

  std::vector<StockRow> full;
  // The codes run from "61" to "6100", so the last row can be looked up further down as code
  // "6100" with index 100.
  for (DWORD i = 1; i <= 100; ++i) full.push_back({i, "6" + QByteArray::number(i), 0x1101, u"股票"_s});
  ASSERT_EQ(center->answer(0, Page(0, 100, 20261214, 9, Records(full))), S_OK);
  ASSERT_EQ(center->sent.size(), 2u) << "a page of exactly 100 asks for another";
  EXPECT_EQ(center->sent[1].body, Request(0, 1));
  EXPECT_TRUE(sink->codes.empty());

  // Page 1 holds no rows, and 0 is less than 100, so the update ends here without a third request.
  ASSERT_EQ(center->answer(1, Page(1, 0, 20261214, 9, {})), S_OK);
  EXPECT_EQ(center->sent.size(), 2u);
  // The sink hears -2 on success, and it comes last: the market has been reset and its
  // subscriptions sent again by then.
  EXPECT_EQ(log, (std::vector<std::string>{"reset market", "resend subscriptions", "sink -2"}))
      << "a new trade date resets the market data before the callers hear of success";
  DWORD version = 0;
  DWORD date = 0;
  EXPECT_EQ(reference->GetReferenceVer(&version), S_OK);
  EXPECT_EQ(reference->GetTradeDate(&date), S_OK);
  EXPECT_EQ(version, 9u);
  EXPECT_EQ(date, 20261214u);
  EXPECT_EQ(IndexOf(reference.get(), 0x1101, u"6100"_s), 100u);

  ComPtr<IBaseArray> all;
  ASSERT_EQ(reference->GetAllStockIndexes(all.Put()), S_OK);
  EXPECT_EQ(BaseData::DwordsOf(all.get()).size(), 100u);
}

TEST_F(StockReferenceTest, TheNextStartReadsTheCacheWithoutAskingTheServer) {
  {
    // The inner scope releases the first reference before the second is made, so the version and
    // stocks seen later can only come from storage.
    auto first = MakeReference();
    ASSERT_EQ(first->UpdateReference(nullptr), S_OK);
    // Two rows make a short page, so this one reply completes the update and fills the cache.
    ASSERT_EQ(
        center->answer(0, Page(0, 2, 20261214, 4,
                               Records({{7, "600000", 0x1101, u"浦发 银行"_s}, {8, "000001", 0x1201, u"平安银行"_s}}))),
        S_OK);
  }
  const size_t sentBefore = center->sent.size();
  auto second = MakeReference();
  EXPECT_EQ(center->sent.size(), sentBefore);
  DWORD version = 0;
  (void)second->GetReferenceVer(&version);
  EXPECT_EQ(version, 4u);
  EXPECT_EQ(IndexOf(second.get(), 0x1201, u"000001"_s), 8u);

  ComPtr<IBaseData> record;
  ASSERT_EQ(second->GetStkRefData(7, record.Put()), S_OK);
  EXPECT_EQ(Str(record.get(), u"strStockName"), u"浦发 银行"_s);
  // strSNTS is the name without its space, while strStockName keeps it. bNIS is true for the name
  // that had a space and false for the one that had none.
  EXPECT_EQ(Str(record.get(), u"strSNTS"), u"浦发银行"_s);
  BOOL spaced = FALSE;
  EXPECT_EQ(record->GetBool(u"bNIS", &spaced), S_OK);
  EXPECT_TRUE(spaced);
  ComPtr<IBaseData> plain;
  ASSERT_EQ(second->GetStkRefData(8, plain.Put()), S_OK);
  (void)plain->GetBool(u"bNIS", &spaced);
  // The variable still held TRUE from the stock before, so FALSE here shows that the read really
  // wrote it.
  EXPECT_FALSE(spaced);

  // The next update asks against the version held.
  ASSERT_EQ(second->UpdateReference(nullptr), S_OK);
  EXPECT_EQ(center->sent.back().body, Request(4, 0));
}

TEST_F(StockReferenceTest, CallersDuringAnUpdateWaitForItAndAreToldOnce) {
  auto reference = MakeReference();
  auto first = RecordingSink::Make();
  auto second = RecordingSink::Make();
  ASSERT_EQ(reference->UpdateReference(first->plain()), S_OK);
  ASSERT_EQ(reference->UpdateReference(second->plain()), S_OK);
  // The first sink is handed in twice on purpose: it must still be told once, and the three calls
  // must share one request.
  ASSERT_EQ(reference->UpdateReference(first->plain()), S_OK);
  EXPECT_EQ(center->sent.size(), 1u);
  ASSERT_EQ(center->answer(0, Page(0, 0, 1, 1, {})), S_OK);
  EXPECT_EQ(first->codes, std::vector<LONG>{-2});
  EXPECT_EQ(second->codes, std::vector<LONG>{-2});
}

TEST_F(StockReferenceTest, AFailedUpdateKeepsTheVersionAndTellsWhy) {
  struct Case {
    const char* name;
    std::function<void(RecordingCenter&)> end;
    LONG code;
    QString prompt;
  };
  // The server's own code 5 does not reach the sink: a refusal arrives as -4 with the server's
  // text, a time-out as -5. A next page that cannot be sent is also -4, with a prompt made on this
  // side.
  const std::vector<Case> cases = {
      {"refusal", [](RecordingCenter& c) { (void)c.answer(0, Refusal(5, u"忙"_s)); }, -4, u"忙"_s},
      {"time-out", [](RecordingCenter& c) { (void)c.timeOut(0); }, -5, u"向Rebuild服务器请求数据超时！"_s},
      {"next page not sent",
       [](RecordingCenter& c) {
         std::vector<StockRow> full;
         for (DWORD i = 1; i <= 100; ++i) full.push_back({i, QByteArray::number(i), 0x1101, u"x"_s});
         // Set before the answer, because the full page makes the reference ask for page 1 while
         // it is still handling that answer.
         c.refuseSends = true;
         (void)c.answer(0, Page(0, 100, 3, 3, Records(full)));
       },
       -4, u"_Reques_ReferenceData失败！"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new center makes request 0 the first one of this case. The storage stays the same, so a
    // failed update that saved its version would show in the next case.
    center = RecordingCenter::Make();
    auto reference = MakeReference();
    auto sink = RecordingSink::Make();
    ASSERT_EQ(reference->UpdateReference(sink->plain()), S_OK);
    c.end(*center);
    ASSERT_EQ(sink->codes, std::vector<LONG>{c.code});
    EXPECT_EQ(Str(sink->last(), u"@CallbackResult_strFailPrompt"), c.prompt);
    // Starting at 7 proves that 0 was written. In the last case a page with version 3 had already
    // arrived, yet the version counts only once the whole update has ended.
    DWORD version = 7;
    (void)reference->GetReferenceVer(&version);
    EXPECT_EQ(version, 0u);
    // The last case leaves sending refused, which would make the new update fail for the wrong
    // reason.
    center->refuseSends = false;
    EXPECT_EQ(reference->UpdateReference(nullptr), S_OK) << "a new update can start";
  }
  // When the very first request cannot be sent, the call itself fails; for a later page only the
  // sink can be told.
  center->refuseSends = true;
  auto reference = MakeReference();
  EXPECT_EQ(reference->UpdateReference(nullptr), E_FAIL);
}

TEST_F(StockReferenceTest, AStockWhoseCodeChangedNoLongerAnswersToItsOldCode) {
  auto reference = MakeReference();
  ASSERT_EQ(reference->UpdateReference(nullptr), S_OK);
  ASSERT_EQ(center->answer(0, Page(0, 1, 1, 1, Records({{5, "600001", 0x1101, u"旧"_s}}))), S_OK);
  ASSERT_EQ(reference->UpdateReference(nullptr), S_OK);
  // The second update is request 1 on the same center. It gives index 5 a new code, so the old key
  // must be dropped as well as the new one added, or "600001" would still lead to stock 5.
  ASSERT_EQ(
      center->answer(1, Page(0, 2, 1, 2, Records({{5, "600002", 0x1101, u"新"_s}, {6, "600003", 0x1101, u"另"_s}}))),
      S_OK);
  HRESULT hr = S_OK;
  IndexOf(reference.get(), 0x1101, u"600001"_s, &hr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(IndexOf(reference.get(), 0x1101, u"600002"_s), 5u);
  EXPECT_EQ(IndexOf(reference.get(), 0x1101, u"600003"_s), 6u);
}

TEST_F(StockReferenceTest, LookUpsByKeyAndIndex) {
  auto reference = MakeReference();
  ASSERT_EQ(reference->UpdateReference(nullptr), S_OK);
  ASSERT_EQ(
      center->answer(0, Page(0, 2, 1, 1, Records({{3, "1A0001", 0x1100, u"上证"_s}, {4, "2A01", 0x1200, u"深证"_s}}))),
      S_OK);
  DWORD index = 9;
  // A null key is no error: the call succeeds and overwrites the 9 with 0.
  EXPECT_EQ(reference->GetStockIndex(nullptr, &index), S_OK);
  EXPECT_EQ(index, 0u);

  ComPtr<IBaseArray> keys;
  ComPtr<IBaseArray> indexes;
  ASSERT_TRUE(BaseData::CreateArray(keys.Put()) && BaseData::CreateArray(indexes.Put()));
  (void)keys->AddData(Key(0x1200, u"2A01"_s).get());
  (void)keys->AddData(Key(0x1200, u"nope"_s).get());
  (void)keys->AddData(Key(0x1100, u"1A0001"_s).get());
  // One unknown key makes the whole call fail, but the indexes found are still delivered in key
  // order. No gap is left for "nope", so positions in the result do not match positions in the
  // keys.
  EXPECT_EQ(reference->GetStockIndexes(keys.get(), indexes.get()), E_FAIL);
  EXPECT_EQ(BaseData::DwordsOf(indexes.get()), (std::vector<DWORD>{4, 3}));

  ComPtr<IBaseArray> wanted;
  ComPtr<IBaseArray> found;
  ASSERT_TRUE(BaseData::CreateArray(wanted.Put()) && BaseData::CreateArray(found.Put()));
  (void)wanted->AddDword(3);
  (void)wanted->AddDword(99);
  // Here the unknown index 99 is no failure: it yields an empty record in its place, so result and
  // request stay aligned, unlike with GetStockIndexes.
  EXPECT_EQ(reference->GetStockKeys(wanted.get(), found.get()), S_OK);
  UINT count = 0;
  (void)found->GetCount(&count);
  ASSERT_EQ(count, 2u);
  ComPtr<IBaseData> key;
  ASSERT_EQ(found->GetData(0, key.Put()), S_OK);
  EXPECT_EQ(Str(key.get(), u"strStockCode"), u"1A0001"_s);
  ComPtr<IBaseData> empty;
  ASSERT_EQ(found->GetData(1, empty.Put()), S_OK);
  INT fields = -1;
  (void)empty->GetCount(&fields);
  EXPECT_EQ(fields, 0);

  ComPtr<IBaseData> record;
  EXPECT_EQ(reference->GetStkRefData(99, record.Put()), E_FAIL);
  ASSERT_EQ(reference->GetStkRefData(3, record.Put()), S_OK);
  // A borrowed pointer to the record that the ComPtr still owns. The call must refuse it and not
  // overwrite it, since overwriting an owning pointer would lose a reference.
  IBaseData* filled = record.get();
  EXPECT_EQ(reference->GetStkRefData(3, &filled), E_FAIL) << "an out pointer already filled";

  DWORD price = 0;
  // No price exists until one is set, even for a known stock; afterwards it is returned unchanged.
  EXPECT_EQ(reference->GetPreClosePx(3, &price), E_FAIL);
  EXPECT_EQ(reference->SetPreClosePx(3, 12340), S_OK);
  EXPECT_EQ(reference->GetPreClosePx(3, &price), S_OK);
  EXPECT_EQ(price, 12340u);
}

}  // namespace
