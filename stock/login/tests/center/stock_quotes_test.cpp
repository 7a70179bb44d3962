// A user's road to quotes against the fake stock servers: sign in (which loads the reference
// list), subscribe a stock, receive its pushed market data and its minute line, and search
// stocks by code and by the initials of their names' pinyin.
#include <gtest/gtest.h>

#include <vector>

#include "port/bstr.h"
#include "port/codepage.h"
#include "shared/str_util.h"
#include "stock_center_fixture.h"
#include "stock_market.h"
#include "stock_minute.h"
#include "stock_reference.h"
#include "stock_searcher.h"
#include "testing/stock/fast_writer.h"
#include "testing/stock/memory_storage.h"

namespace stock_test {
namespace {

using namespace Qt::StringLiterals;
using testing_stock::FastMessage;
using testing_stock::MemoryStorage;

// The spell code the servers give a name: the initials of its pinyin.
QByteArray Initials(const QString& name) { return StrUtil::GbkToPinyin(port::ToCp936(name), 0).toUpper(); }

// The spell is derived from the name, so a search by initials can match only what Initials()
// yields for it.
FakeStockServer::Stock Listed(DWORD index, const QByteArray& code, DWORD marketType, const QString& name,
                              DWORD preClose) {
  return {index, code, marketType, name, Initials(name), preClose, 1000000};
}

// Records the stock index of each event in arrival order, so a test can check both which stock was
// announced and how often. One object serves both event interfaces, and the private destructor
// leaves its lifetime to the reference count.
class QuoteEvents final : public ComObject<QuoteEvents, SingleThreadCount, IStockMarketEvent, IStockMinuteEvent> {
 public:
  std::vector<DWORD> marketUpdates;
  std::vector<DWORD> minuteUpdates;
  HRESULT OnMarketDataUpdated(IBaseArray* indexes) override {
    for (DWORD index : BaseData::DwordsOf(indexes)) marketUpdates.push_back(index);
    return S_OK;
  }
  HRESULT OnMinuteDataUpdated(DWORD index, IBaseArray*) override {
    minuteUpdates.push_back(index);
    return S_OK;
  }

 private:
  ~QuoteEvents() = default;
};

class StockQuotesTest : public StockCenterTest {
 protected:
  // The service source is set on each object before its OnStart, because the objects reach one
  // another and the storage only through it. The fake server's list is set last, but before a test
  // signs in and requests it.
  void SetUp() override {
    StockCenterTest::SetUp();
    // With UTC the times in the minute patch fall into the same minute on a machine in any time
    // zone.
    minute->SetTimeZone(QTimeZone::utc());
    const ServiceSource services = [this](REFIID riid, void** out) -> HRESULT {
      // The center is made by MakeCenter() after this runs, so it is looked up at each call; until
      // then the request ends in E_NOINTERFACE.
      if (riid == uuidof<IStockCenter>() && center) return center->QueryInterface(riid, out);
      if (riid == uuidof<IStockReference>()) return reference_->QueryInterface(riid, out);
      if (riid == uuidof<IStockMarket>()) return market_->QueryInterface(riid, out);
      if (riid == uuidof<IStockMinute>()) return minute->QueryInterface(riid, out);
      if (riid == uuidof<IStockSearcher>()) return searcher->QueryInterface(riid, out);
      if (riid == uuidof<IStkInfoStorage>() || riid == uuidof<IIMInfoStorage>())
        return storage->QueryInterface(riid, out);
      return E_NOINTERFACE;
    };
    extraServices = services;
    reference_->SetServiceSource(services);
    market_->SetServiceSource(services);
    minute->SetServiceSource(services);
    searcher->SetServiceSource(services);
    ASSERT_EQ(reference_->OnStart(), S_OK);
    ASSERT_EQ(minute->OnStart(), S_OK);
    ASSERT_EQ(searcher->OnStart(), S_OK);
    // Each registration needs the pointer of its own interface: the two event bases are separate
    // parts of the object, so the casts decide which one the caller gets.
    core.registerExtension(uuidof<IStockMarketEvent>(), static_cast<IStockMarketEvent*>(quotes.get()));
    core.registerExtension(uuidof<IStockMinuteEvent>(), static_cast<IStockMinuteEvent*>(quotes.get()));
    // The market types end in 0 for the two indexes and in 1 for the three shares. The 3 after the
    // list is the version that the sign-in test expects to find.
    server.setReference(
        {Listed(1, "1A0001", 0x1100, u"上证指数"_s, 3000000), Listed(2, "2A01", 0x1200, u"深证成指"_s, 9000000),
         Listed(3, "600000", 0x1101, u"浦发银行"_s, 10500), Listed(4, "600036", 0x1101, u"招商银行"_s, 35000),
         Listed(5, "000001", 0x1201, u"平安银行"_s, 11000)},
        3, 20261214);
  }
  void TearDown() override { (void)searcher->OnStop(); }

  // Returns 0 when the stock is not found, which cannot be taken for a hit because the listed
  // indexes start at 1.
  DWORD IndexOf(DWORD marketType, const QString& code) {
    ComPtr<IBaseData> key;
    DWORD index = 0;
    if (!BaseData::CreateData(key.Put())) return 0;
    (void)key->SetDword(u"dwMarketType", marketType);
    (void)key->SetStr(u"strStockCode", BaseData::Wide(code));
    (void)reference_->GetStockIndex(key.get(), &index);
    return index;
  }

  // Keeps the order of the results, so the expectations check the ranking as well as the hits. A
  // failed search gives an empty list, the same as a search without hits.
  std::vector<DWORD> Found(const QString& text) {
    ComPtr<IBaseArray> results;
    std::vector<DWORD> indexes;
    if (FAILED(searcher->SearchStock(BStr(text).get(), results.Put()))) return indexes;
    UINT count = 0;
    (void)results->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> item;
      DWORD index = 0;
      if (SUCCEEDED(results->GetData(i, item.Put())) && SUCCEEDED(item->GetDword(u"dwStockIndex", &index)))
        indexes.push_back(index);
    }
    return indexes;
  }

  // GoogleTest builds a new fixture for each test, so no list, subscription or quote passes from
  // one test to the next.
  ComPtr<MemoryStorage> storage = MemoryStorage::Make();
  ComPtr<stock::CStockReference> reference_ = stock::CStockReference::Make();
  ComPtr<stock::CStockMarket> market_ = stock::CStockMarket::Make();
  ComPtr<stock::CStockMinute> minute = stock::CStockMinute::Make();
  ComPtr<stock::CStockSearcher> searcher = stock::CStockSearcher::Make();
  ComPtr<QuoteEvents> quotes = QuoteEvents::Make();
};

TEST_F(StockQuotesTest, SignInLoadsTheListAndASubscribedStockReceivesQuotesAndMinutes) {
  MakeCenter();
  ComPtr<RecordingSink> login;
  // Comparing the whole vector checks two things: the code is -2, and the sink was called exactly
  // once.
  ASSERT_EQ(LoginAndWait(login), std::vector<LONG>{-2});
  EXPECT_EQ(server.referenceRequests(), 1);
  DWORD version = 0;
  (void)reference_->GetReferenceVer(&version);
  EXPECT_EQ(version, 3u);
  const DWORD pufa = IndexOf(0x1101, u"600000"_s);
  ASSERT_EQ(pufa, 3u);

  // The login subscribes the two market indexes.
  ASSERT_TRUE(testing_support::runUntil([&] { return !server.subscriptions().empty(); }));
  EXPECT_EQ(server.subscriptions()[0].op, 1);
  // Indexes 1 and 2 are the stocks listed as 1A0001 and 2A01.
  EXPECT_EQ(server.subscriptions()[0].indexes, (std::vector<WORD>{1, 2}));
  EXPECT_EQ(server.subscriptions()[0].referenceVersion, 3u);

  (void)market_->SubscribeStock(pufa, TRUE);
  // The previous close prices come with the reply to the subscription, so the price has to be
  // awaited after the commit.
  ASSERT_EQ(market_->CommitSubscription(), S_OK);
  DWORD preClose = 0;
  ASSERT_TRUE(testing_support::runUntil([&] { return SUCCEEDED(reference_->GetPreClosePx(pufa, &preClose)); }));
  EXPECT_EQ(preClose, 10500u);

  // The values fit the previous close of 10500: 10600 is 100 higher, and 100 * 100000 / 10500
  // truncates to 952, the scale that MakeMinutePoint uses too.
  server.pushMarketData(FastMessage(1).u(pufa).u(10600).i(952).i(100).u(12).u(10650).u(10480).bytes());
  ASSERT_TRUE(testing_support::runUntil([&] { return !quotes->marketUpdates.empty(); }));
  EXPECT_EQ(quotes->marketUpdates, std::vector<DWORD>{pufa});
  ComPtr<IBaseData> data;
  ASSERT_EQ(market_->GetMarketData(pufa, data.Put()), S_OK);
  DWORD last = 0;
  (void)data->GetDword(u"dwLastPx", &last);
  EXPECT_EQ(last, 10600u);

  // A minute patch in two parts joined by the server's cookie.
  server.setMinutePatch(WORD(pufa), 10500,
                        {FastMessage(3).u(35000).u(10500).u(10510).i(10490).i(10505).u(100).u(1050000).bytes(),
                         FastMessage(3).u(35060).u(10505).u(10520).i(10500).i(10515).u(300).u(3154000).bytes()});
  (void)minute->SubscribeMinute(pufa, TRUE);
  auto minuteSink = RecordingSink::Make();
  ASSERT_EQ(minute->UpdateMinuteData(pufa, minuteSink->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !minuteSink->codes.empty(); }));
  EXPECT_EQ(minuteSink->codes, std::vector<LONG>{-2});
  ASSERT_EQ(server.minuteRequests().size(), 2u);
  // The second request returns the cookie of the first reply, which is how the server knows which
  // part to send next.
  EXPECT_EQ(server.minuteRequests()[1].cookie, "1");
  // Listeners hear of the patch once, although it came in two replies.
  EXPECT_EQ(quotes->minuteUpdates, std::vector<DWORD>{pufa});
  ComPtr<IBaseArray> list;
  ASSERT_EQ(minute->GetMinuteDataList(pufa, list.Put()), S_OK);
  ComPtr<IBaseData> point;
  // Minute 14 was only in the second part, so its price shows that the later reply was merged as
  // well.
  ASSERT_EQ(list->GetData(14, point.Put()), S_OK);
  DWORD lastPx = 0;
  (void)point->GetDword(u"dwLastPx", &lastPx);
  EXPECT_EQ(lastPx, 10515u);
}

TEST_F(StockQuotesTest, StocksAreFoundByCodeAndPinyinInitialsAndNewStocksAfterAnUpdate) {
  MakeCenter();
  ComPtr<RecordingSink> login;
  ASSERT_EQ(LoginAndWait(login), std::vector<LONG>{-2});
  // Both codes match at position 0 and have the same type, so the remaining text decides: "00"
  // comes before "36".
  EXPECT_EQ(Found(u"6000"_s), (std::vector<DWORD>{3, 4}));
  // The spell codes are upper case, so this hit also shows that the case of the typed text does
  // not matter.
  EXPECT_EQ(Found(u"pf"_s), std::vector<DWORD>{3});
  // 招商银行 spells ZS..., 上证指数 SZZS: the earlier position first.
  EXPECT_EQ(Found(u"ZS"_s), (std::vector<DWORD>{4, 1}));
  EXPECT_EQ(Found(u"招商"_s), std::vector<DWORD>{4});

  // The new list holds only stock 6, under version 4. The search below still expects stocks 4 and
  // 1, so an update must add to the held list and not replace it.
  server.setReference({Listed(6, "600999", 0x1101, u"招商证券"_s, 2000)}, 4, 20261214);
  auto update = RecordingSink::Make();
  ASSERT_EQ(reference_->UpdateReference(update->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !update->codes.empty(); }));
  ASSERT_EQ(update->codes, std::vector<LONG>{-2});
  // Stocks 4 and 6 both match at position 0, and the next letter of their spells puts Y before Z.
  // Stock 1 matches only at position 2 and stays last.
  EXPECT_EQ(Found(u"ZS"_s), (std::vector<DWORD>{4, 6, 1}));
}

}  // namespace
}  // namespace stock_test
