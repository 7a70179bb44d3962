// Live market figures of the stocks the user interface shows: subscriptions are counted per
// stock and sent to the Market server in batches; the subscription reply carries each stock's
// previous close and floating shares, and the server then pushes market data updates, kept in
// one record per stock and announced through IStockMarketEvent. A reply saying that the
// reference data is outdated switches on the automatic reference update. Main thread only.
#pragma once

#include <map>
#include <vector>

#include "fast_codec_holder.h"
#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "shared/service_source.h"
#include "subscription_request.h"

template <typename Owner>
class CSReplyAdapter;

namespace stock {

inline constexpr CLSID CLSID_CStockMarket = "{0142423B-7706-49E5-9BAC-2A59590235A3}"_guid;

class ZV_TEST_API CStockMarket : public ComObject<CStockMarket, SingleThreadCount, IStockMarket, IdleIMObject> {
 public:
  static constexpr DWORD kVersionMismatch = 208;

  CStockMarket();
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

  // IStockMarket
  HRESULT SubscribeStock(DWORD index, BOOL subscribe) override;
  HRESULT CommitSubscription() override;
  HRESULT GetMarketData(DWORD index, IBaseData** data) override;
  HRESULT IsLastPxZero(IBaseData* data, BOOL* zero) override;
  HRESULT GetMarketTime(DWORD* time) override;
  // `sink` answers one of the keyed call-back interfaces (or is null).
  HRESULT InternalResetAllActiveMarketToServer(IUnknown* sink, DWORD* key) override;
  HRESULT ResetAllMarketData() override;
  HRESULT OnMarketDataUpdate(WORD command, IBaseData* push, IBaseData** outData, IUnknown** outObject) override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 protected:
  ~CStockMarket() override;

 private:
  struct Record {
    DWORD stkTxtime = 0xFFFFFFFF;
    DWORD openPx = 0;
    DWORD highPx = 0;
    DWORD lowPx = 0;
    DWORD lastPx = 0;
    DWORD averagePx = 0;
    INT64 totalVolume = 0;
    INT64 totalAmount = 0;
    INT upDecline = 0;
    INT panCha = 0;
    INT volumeRatio = 0;
    INT64 floatShare = 0;
    INT upDownValue = 0;
    DWORD turnoverRate = 0;
  };

  HRESULT InternalActiveMarketToServer(BYTE op, const std::vector<DWORD>& indexes, IUnknown* sink, DWORD* outKey);
  HRESULT DecodePreClosePrices(const QByteArray& body);
  static void FireUpdated(const std::vector<DWORD>& indexes);

  ServiceSource m_services;
  SubscriptionBook m_book;
  std::map<DWORD, Record> m_records;
  CKeyedSinkMap m_sinks;
  DWORD m_lastKey = 0;
  CFastCodecHolder m_codec;
  ComPtr<CSReplyAdapter<CStockMarket>> m_replySink;
};

}  // namespace stock
