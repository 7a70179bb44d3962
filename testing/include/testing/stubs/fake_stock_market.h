// The market data service as tests set it: the quotes by stock index that the test writes
// (0x80070490 for a stock without one), whether a quote holds a last price, and the market time
// (none while 0). Subscriptions, commits and the bodies of market pushes are recorded; a reset
// of the market data and a resend of the subscriptions run the test's hooks.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QByteArray>

#include "interfaces/stock.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace testing_stubs {

class FakeStockMarket final : public ComObject<FakeStockMarket, SingleThreadCount, IStockMarket> {
 public:
  std::map<DWORD, ComPtr<IBaseData>> quotes;  // by stock index
  DWORD marketTime = 0;
  std::vector<std::pair<DWORD, BOOL>> subscriptions;  // every SubscribeStock, in order
  int commits = 0;
  std::vector<QByteArray> pushes;  // the body of every market data push, in order
  std::function<void()> onReset;   // runs at ResetAllMarketData
  std::function<void()> onResend;  // runs at InternalResetAllActiveMarketToServer

  // The stock's quote, made empty when it has none, for the test to fill.
  IBaseData* Quote(DWORD index) {
    ComPtr<IBaseData>& quote = quotes[index];
    if (!quote) (void)BaseData::CreateData(quote.Put());
    return quote.get();
  }

  HRESULT SubscribeStock(DWORD index, BOOL subscribe) override {
    subscriptions.emplace_back(index, subscribe);
    return S_OK;
  }
  HRESULT CommitSubscription() override {
    ++commits;
    return S_OK;
  }
  HRESULT GetMarketData(DWORD index, IBaseData** data) override {
    const auto found = quotes.find(index);
    if (found == quotes.end()) return HResult(0x80070490);
    *data = ComPtr<IBaseData>(found->second).Detach();
    return S_OK;
  }
  // A quote without a last price counts as zero.
  HRESULT IsLastPxZero(IBaseData* data, BOOL* zero) override {
    DWORD last = 0;
    *zero = FAILED(data->GetDword(u"dwLastPx", &last)) || last == 0;
    return S_OK;
  }
  HRESULT GetMarketTime(DWORD* time) override {
    *time = marketTime;
    return marketTime ? S_OK : E_FAIL;
  }
  HRESULT InternalResetAllActiveMarketToServer(IUnknown*, DWORD*) override {
    if (onResend) onResend();
    return S_OK;
  }
  HRESULT ResetAllMarketData() override {
    if (onReset) onReset();
    return S_OK;
  }
  HRESULT OnMarketDataUpdate(WORD, IBaseData* push, IBaseData**, IUnknown**) override {
    CBuffer body;
    (void)BaseData::GetMem(push, u"bufBodyBuf", body);
    pushes.emplace_back(reinterpret_cast<const char*>(body.GetData()), qsizetype(body.GetSize()));
    return S_OK;
  }

 private:
  ~FakeStockMarket() = default;
};

}  // namespace testing_stubs
