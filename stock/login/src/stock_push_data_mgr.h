// The push dispatch of the stock servers: the event sinks of the Market and Rebuild
// processors. Market pushes go by command to the market service (2565, dropped while the
// servers initialise), the diagnosis service (2574) or the stock centre (2563, the start of the
// day's initialisation); a closed channel is a broken connection of that server. The Rebuild
// server is not expected to push. Main thread only.
#pragma once

#include "interfaces/cs_processor.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace stock {

struct ZV_INTERFACE IStockPushDataMgr : IUnknown {
  static constexpr IID iid = "{B2F0E918-1851-4BE3-85D1-4A66FB36AC79}"_guid;
  // Makes the Market / Rebuild sink the processor's event sink.
  virtual HRESULT SetMarketProcessor(IIMCSProcessorForLogin* processor) = 0;
  virtual HRESULT SetRebuildProcessor(IIMCSProcessorForLogin* processor) = 0;

 protected:
  ~IStockPushDataMgr() = default;
};

inline constexpr CLSID CLSID_CStockPushDataMgr = "{3A611DD8-8022-4CAF-B08E-2BA83A00BF35}"_guid;
inline constexpr WORD MKT_NOTIFY_INIT = 0x0A03;
inline constexpr WORD kMarketDataPush = 0x0A05;
inline constexpr WORD MKT_STOCK_DIAGNOSES = 0x0A0E;

template <typename Owner>
class PushSinkAdapter;

class ZV_TEST_API CStockPushDataMgr
    : public ComObject<CStockPushDataMgr, SingleThreadCount, IStockPushDataMgr, DispatchStub<IIMObject>> {
 public:
  CStockPushDataMgr();
  explicit CStockPushDataMgr(ServiceSource services);

  HRESULT SetMarketProcessor(IIMCSProcessorForLogin* processor) override;
  HRESULT SetRebuildProcessor(IIMCSProcessorForLogin* processor) override;
  HRESULT OnStart() override { return S_OK; }
  // Later pushes and closings are swallowed.
  HRESULT OnStop() override;

  // The sinks' handlers: 0, or 1 when the push was dropped or its service is missing.
  HRESULT OnMarketPush(WORD command, IBaseData* push, IBaseData** outData, IUnknown** outObject);
  HRESULT OnMarketClose(LONG error);
  HRESULT OnRebuildPush(WORD command, IBaseData* push, IBaseData** outData, IUnknown** outObject);
  HRESULT OnRebuildClose(LONG error);

 protected:
  ~CStockPushDataMgr() override;

 private:
  ServiceSource m_services;
  ComPtr<PushSinkAdapter<CStockPushDataMgr>> m_marketSink;
  ComPtr<PushSinkAdapter<CStockPushDataMgr>> m_rebuildSink;
};

}  // namespace stock
