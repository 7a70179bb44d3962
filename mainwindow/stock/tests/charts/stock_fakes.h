// Stand-ins of the stock services the card's views read, served through one service source,
// and helpers that build their records.
#pragma once

#include <map>
#include <vector>

#include "charts/view_links.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_stock_market.h"
#include "testing/stubs/fake_stock_reference.h"
#include "testing/stubs/stock_stubs.h"

namespace chartfakes {

// One day's input for DayList. Prices are whole thousandths, so a price of 10.5 is written 10500,
// while the volume goes into the record unscaled.
struct Day {
  DWORD open;  // thousandths
  DWORD high;
  DWORD low;
  DWORD close;
  INT64 volume;
};

// Builds the record list a day K-line service would hand out, one record per day in the order
// given. The list creates each record itself, so the fields are filled in after the record already
// belongs to it. An empty vector gives an empty list rather than a null pointer, which lets a test
// tell "no days" from "no data".
inline ComPtr<IBaseArray> DayList(const std::vector<Day>& days) {
  ComPtr<IBaseArray> list;
  (void)BaseData::CreateArray(list.Put());
  for (const Day& day : days) {
    ComPtr<IBaseData> item;
    (void)list->CreateData(item.Put());
    // Every day carries the same date, so only the position in the list tells the records apart;
    // code that looks days up by date cannot be tested with this list.
    item->SetDword(u"dwTxDate", 20110501);
    item->SetDword(u"dwOpenPx", day.open);
    item->SetDword(u"dwHighPx", day.high);
    item->SetDword(u"dwLowPx", day.low);
    item->SetDword(u"dwClosePx", day.close);
    item->SetInt64(u"n64TotalVolume", day.volume);
  }
  return list;
}

// Serves day K-lines from a map the test fills by stock index. Only the read is implemented; the
// subscribe and update calls return E_NOTIMPL, so a view under test must cope with their failure.
class FakeDayKLine final : public ComObject<FakeDayKLine, SingleThreadCount, IStkDayKLine> {
 public:
  HRESULT SetDayKLineInterest(WORD, BOOL) override { return E_NOTIMPL; }
  HRESULT UpdateNowDayKLineData(WORD, IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetDayKLineData(WORD index, IBaseArray** list) override {
    // Noted before the lookup, so requests for stocks without records are counted as well.
    asked.push_back(index);
    const auto found = records.find(index);
    // A missing stock fails and leaves the caller's pointer untouched. On a hit, the temporary
    // ComPtr takes a reference of its own and Detach passes it to the caller, who must release it;
    // the map keeps its own reference and can serve the same list again.
    if (found == records.end()) return HResult(0x80070490);
    *list = ComPtr<IBaseArray>(found->second).Detach();
    return S_OK;
  }
  std::map<WORD, ComPtr<IBaseArray>> records;
  std::vector<WORD> asked;

 private:
  ~FakeDayKLine() override = default;
};

// One object behind two interfaces, with asset and news lists kept in separate maps, so a stock
// can have one and lack the other.
class FakeAssetInfo final : public ComObject<FakeAssetInfo, SingleThreadCount, IStkAssetInfo, IStkInfoMine> {
 public:
  HRESULT UpdateNowAssetInfoData(IBaseArray*, IUnknown*, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetAssetInfoData(WORD index, IBaseArray** list) override { return give(assets, index, list); }
  HRESULT UpdateNowInfoMineData(WORD, IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetInfoMineData(WORD index, IBaseArray** list) override { return give(news, index, list); }
  std::map<WORD, ComPtr<IBaseArray>> assets;
  std::map<WORD, ComPtr<IBaseArray>> news;

 private:
  // The shared lookup of both getters, with the same contract as the day K-line read: a new
  // reference on success, and an untouched out pointer on failure.
  static HRESULT give(const std::map<WORD, ComPtr<IBaseArray>>& lists, WORD index, IBaseArray** list) {
    const auto found = lists.find(index);
    if (found == lists.end()) return HResult(0x80070490);
    *list = ComPtr<IBaseArray>(found->second).Detach();
    return S_OK;
  }
  ~FakeAssetInfo() override = default;
};

class FakeCenter final : public ComObject<FakeCenter, SingleThreadCount, testing_stubs::StockCenterStub> {
 public:
  BOOL IsInitDone() override { return initDone; }
  // Starts as ready; a test sets it to FALSE to show a view a centre that has not finished
  // initialising.
  BOOL initDone = TRUE;

 private:
  ~FakeCenter() override = default;
};

// Serves minute lists and radar scores from one object. Minutes are keyed by a DWORD index and
// scores by a WORD, as their interfaces ask, and a missing entry answers E_FAIL.
class FakeMinutes final : public ComObject<FakeMinutes, SingleThreadCount, IStockMinute, IStockRadarChart> {
 public:
  HRESULT SubscribeMinute(DWORD, BOOL) override { return E_NOTIMPL; }
  HRESULT UpdateMinuteData(DWORD, IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetMinuteDataList(DWORD index, IBaseArray** list) override {
    const auto found = minutes.find(index);
    if (found == minutes.end()) return E_FAIL;
    *list = ComPtr<IBaseArray>(found->second).Detach();
    return S_OK;
  }
  HRESULT NeedUpdateMinuteData(DWORD) override { return E_NOTIMPL; }
  HRESULT GetMinuteIndex(DWORD, LONGLONG, DWORD*) override { return E_NOTIMPL; }
  HRESULT ResetAllMinuteData() override { return E_NOTIMPL; }
  HRESULT ClearMinuteUpdateFlags() override { return E_NOTIMPL; }
  HRESULT UpdateAllSubscribedMinuteData() override { return E_NOTIMPL; }
  HRESULT UpdateMinuteFromMarket(IBaseArray*) override { return E_NOTIMPL; }

  HRESULT SubscribeRadarChart(WORD, BOOL) override { return E_NOTIMPL; }
  HRESULT CommitRadarSubscription() override { return E_NOTIMPL; }
  HRESULT GetRadarChartData(WORD index, IBaseData** data) override {
    const auto found = scores.find(index);
    if (found == scores.end()) return E_FAIL;
    *data = ComPtr<IBaseData>(found->second).Detach();
    return S_OK;
  }
  HRESULT InternalResetAllActiveRadarChartToServer(IUnknown*, DWORD*) override { return E_NOTIMPL; }
  HRESULT RadarChartDataUpdate(WORD, IBaseData*, IBaseData**, IUnknown**) override { return E_NOTIMPL; }

  std::map<DWORD, ComPtr<IBaseArray>> minutes;
  std::map<WORD, ComPtr<IBaseData>> scores;

 private:
  ~FakeMinutes() override = default;
};

// Every stand-in, served by interface; a test leaves one out by clearing its pointer.
struct StockServices {
  ComPtr<FakeDayKLine> dayKLine = FakeDayKLine::Make();
  ComPtr<FakeAssetInfo> assets = FakeAssetInfo::Make();
  ComPtr<FakeCenter> center = FakeCenter::Make();
  ComPtr<testing_stubs::FakeStockMarket> market = testing_stubs::FakeStockMarket::Make();
  ComPtr<testing_stubs::FakeStockReference> reference = testing_stubs::FakeStockReference::Make();
  ComPtr<FakeMinutes> minutes = FakeMinutes::Make();

  // The returned function holds this struct by address, so the struct must stay in place and
  // outlive every view using the source. The pointers are read anew at each request, so clearing
  // one also affects views that already exist.
  ServiceSource source() {
    return [this](REFIID riid, void** service) -> HRESULT {
      for (IUnknown* fake : {static_cast<IUnknown*>(static_cast<IStkDayKLine*>(dayKLine.get())),
                             static_cast<IUnknown*>(static_cast<IStkAssetInfo*>(assets.get())),
                             static_cast<IUnknown*>(static_cast<IStockCenter*>(center.get())),
                             static_cast<IUnknown*>(static_cast<IStockMarket*>(market.get())),
                             static_cast<IUnknown*>(static_cast<IStockReference*>(reference.get())),
                             static_cast<IUnknown*>(static_cast<IStockMinute*>(minutes.get()))}) {
        // A cleared pointer stays null through the casts and is skipped here. Each fake is listed
        // under one interface only, but QueryInterface also finds its others: a request for
        // IStkInfoMine is answered by the assets entry.
        if (fake && SUCCEEDED(fake->QueryInterface(riid, service))) return S_OK;
      }
      return E_NOINTERFACE;
    };
  }
};

// Links that record registrations and opened pages.
struct RecordedLinks {
  std::vector<IID> registered;
  std::vector<IID> unregistered;
  std::vector<std::pair<stockcharts::StockEntry, DWORD>> opened;

  // The callbacks write into this object, so it must outlive the views given the links. Without an
  // indicator maker the links carry an empty function.
  stockcharts::ViewLinks links(ServiceSource services, stockcharts::DayIndicatorMaker indicators = {}) {
    stockcharts::ViewLinks result;
    result.services = std::move(services);
    // Registration is always accepted and the sink itself is dropped, so nothing here ever raises
    // an event; a test calls the view's handler directly instead.
    result.registerSink = [this](REFGUID event, IUnknown*) {
      registered.push_back(event);
      return true;
    };
    result.unregisterSink = [this](REFGUID event, IUnknown*) { unregistered.push_back(event); };
    result.openEntry = [this](stockcharts::StockEntry entry, DWORD stock) { opened.emplace_back(entry, stock); };
    result.indicators = std::move(indicators);
    return result;
  }
};

}  // namespace chartfakes
