// The figures of a stock through the fake stock servers' tunnels after sign-in: diagnosis
// scores subscribed on Market and pushed, day K-lines, asset figures and news items from
// Rebuild.
#include <gtest/gtest.h>

#include <vector>

#include "stk_asset_info.h"
#include "stk_day_kline.h"
#include "stk_info_mine.h"
#include "stock_center_fixture.h"
#include "stock_radar_chart.h"
#include "testing/stock/fast_writer.h"
#include "testing/stock/memory_storage.h"

namespace stock_test {
namespace {

using namespace Qt::StringLiterals;
using testing_stock::FastMessage;
using testing_stock::MemoryStorage;

// Adds the four figure services and a storage in memory to the stock centre, and logs in before
// each test, so that the test bodies start with both tunnels open.
class StockFiguresTest : public StockCenterTest {
 protected:
  void SetUp() override {
    StockCenterTest::SetUp();
    extraServices = [this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IStockCenter>() && center) return center->QueryInterface(riid, out);
      if (riid == uuidof<IStockRadarChart>()) return radar->QueryInterface(riid, out);
      if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
      return E_NOINTERFACE;
    };
    // The sources are set before OnStart below, so that a service can already look for others
    // while it starts.
    radar->SetServiceSource(extraServices);
    klines->SetServiceSource(extraServices);
    assets->SetServiceSource(extraServices);
    news->SetServiceSource(extraServices);
    // The services have different types, so they are started through their common base. They are
    // running before the centre is made and logs in.
    for (IIMObject* object : std::vector<IIMObject*>{radar.get(), klines.get(), assets.get(), news.get()})
      ASSERT_EQ(object->OnStart(), S_OK);
    MakeCenter();
    ComPtr<RecordingSink> login;
    // The sink's code of a successful login, written as a number; the requests further down report
    // their success with the same one.
    ASSERT_EQ(LoginAndWait(login), std::vector<LONG>{-2});
  }

  // Copies the elements into a vector, in order. The array must not be null, so callers check the
  // getter's result first. An element that cannot be read is left out, which the size checks of
  // the tests then show.
  static std::vector<ComPtr<IBaseData>> Elements(IBaseArray* array) {
    std::vector<ComPtr<IBaseData>> elements;
    UINT count = 0;
    (void)array->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> element;
      if (SUCCEEDED(array->GetData(i, element.Put()))) elements.push_back(element);
    }
    return elements;
  }

  ComPtr<MemoryStorage> storage = MemoryStorage::Make();
  ComPtr<stock::CStockRadarChart> radar = stock::CStockRadarChart::Make();
  ComPtr<stock::CStkDayKLine> klines = stock::CStkDayKLine::Make();
  ComPtr<stock::CStkAssetInfo> assets = stock::CStkAssetInfo::Make();
  ComPtr<stock::CStkInfoMine> news = stock::CStkInfoMine::Make();
};

// Subscribing only notes the index; the request goes to Market with the commit.
TEST_F(StockFiguresTest, DiagnosisScoresAreSubscribedAndPushed) {
  (void)radar->SubscribeRadarChart(3, TRUE);
  ASSERT_EQ(radar->CommitRadarSubscription(), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !server.diagnosisSubscriptions().empty(); }));
  EXPECT_EQ(server.diagnosisSubscriptions()[0].op, 1);
  // The server sees the one index that was asked for, in a single request.
  EXPECT_EQ(server.diagnosisSubscriptions()[0].indexes, std::vector<WORD>{3});

  // The message begins with index 3, the one subscribed above, and its last value, 50, is the one
  // read back as dwMoneyFlow.
  server.pushDiagnoses(FastMessage(5).u(3).u(60).u(70).u(80).u(90).u(50).bytes());
  ComPtr<IBaseData> scores;
  // A push has no sink to wait on, so the getter itself is asked again until it has data for the
  // index.
  ASSERT_TRUE(
      testing_support::runUntil([&] { return SUCCEEDED(radar->GetRadarChartData(3, scores.Put())) && scores; }));
  DWORD moneyFlow = 0;
  (void)scores->GetDword(u"dwMoneyFlow", &moneyFlow);
  EXPECT_EQ(moneyFlow, 50u);
}

TEST_F(StockFiguresTest, DayKLinesAssetsAndNewsComeFromRebuild) {
  // The second row holds differences from the first. Its date is 20261211 + 3 = 20261214, and its
  // zeros carry on the first row's close of 10400 + 100 = 10500; both are checked below.
  server.setDayKLines(3, FastMessage(6).u(20261211).i(10400).i(10).i(50).i(-20).i(100).i(1000).i(9000).bytes() +
                             FastMessage(6).u(3).i(0).i(0).i(0).i(0).i(0).i(500).i(4500).bytes());
  // The September entry is given first and the June entry second; the list read back below has
  // them the other way round.
  server.setAssets(3, {{20260930, 5000000, 120000}, {20260630, 4800000, 80000}});
  server.setNews(3, {{10, 1, u"a"_s, u"年报"_s, u"证券时报"_s}, {20, 1, u"b"_s, u"分红"_s, u"上海证券报"_s}});

  auto klineSink = RecordingSink::Make();
  auto assetSink = RecordingSink::Make();
  auto newsSink = RecordingSink::Make();
  // The three requests are sent one after another without waiting, so they are under way on the
  // Rebuild tunnel together. Each has its own sink, which keeps the answers apart.
  ASSERT_EQ(klines->UpdateNowDayKLineData(3, klineSink->keyed()), S_OK);
  // Asset figures are asked for by a list of indexes, so the single index 3 is wrapped in an
  // array.
  ComPtr<IBaseArray> asked;
  ASSERT_TRUE(BaseData::CreateArray(asked.Put()));
  (void)asked->AddWord(3);
  ASSERT_EQ(assets->UpdateNowAssetInfoData(asked.get(), assetSink->keyed(), nullptr), S_OK);
  ASSERT_EQ(news->UpdateNowInfoMineData(3, newsSink->keyed()), S_OK);
  // One wait covers the three answers, whatever order they come in.
  ASSERT_TRUE(testing_support::runUntil(
      [&] { return !klineSink->codes.empty() && !assetSink->codes.empty() && !newsSink->codes.empty(); }));
  EXPECT_EQ(klineSink->codes, std::vector<LONG>{-2});
  EXPECT_EQ(assetSink->codes, std::vector<LONG>{-2});
  EXPECT_EQ(newsSink->codes, std::vector<LONG>{-2});

  // The sinks only tell that the data is there; the figures themselves are read through the
  // getters.
  ComPtr<IBaseArray> list;
  ASSERT_EQ(klines->GetDayKLineData(3, list.Put()), S_OK);
  const auto days = Elements(list.get());
  ASSERT_EQ(days.size(), 2u);
  // Looks at the second day, because only that one shows that the differences were added up.
  DWORD date = 0, close = 0;
  (void)days[1]->GetDword(u"dwTxDate", &date);
  (void)days[1]->GetDword(u"dwClosePx", &close);
  EXPECT_EQ(date, 20261214u);
  EXPECT_EQ(close, 10500u);

  list = nullptr;
  ASSERT_EQ(assets->GetAssetInfoData(3, list.Put()), S_OK);
  const auto entries = Elements(list.get());
  ASSERT_EQ(entries.size(), 2u);
  (void)entries[0]->GetDword(u"dwTxDate", &date);
  EXPECT_EQ(date, 20260630u) << "the higher suffix comes first";

  list = nullptr;
  ASSERT_EQ(news->GetInfoMineData(3, list.Put()), S_OK);
  const auto items = Elements(list.get());
  // The news items keep the order in which the server holds them, so the second one is the item
  // numbered 20.
  ASSERT_EQ(items.size(), 2u);
  QString title;
  (void)BaseData::GetStr(items[1].get(), u"strTitle", title);
  EXPECT_EQ(title, u"分红"_s);
}

}  // namespace
}  // namespace stock_test
