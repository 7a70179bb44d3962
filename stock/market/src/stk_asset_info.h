// Net asset and net profit of stocks, up to five dated entries each, asked from the Rebuild
// server once per trade date and kept per stock in the user's info storage, emptied at every
// start. Stored figures are announced through IStkAssetInfoSink. Main thread only.
#pragma once

#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IIMInfoAspect;
template <typename Owner>
class CSReplyAdapter;

namespace stock {

inline constexpr CLSID CLSID_CStkAssetInfo = "{E10CE667-A6CC-4EA5-8F61-33B564657312}"_guid;

class ZV_TEST_API CStkAssetInfo
    : public ComObject<CStkAssetInfo, SingleThreadCount, IStkAssetInfo, DispatchStub<IIMObject>> {
 public:
  CStkAssetInfo();
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

  // IStkAssetInfo. S_OK without sending when every stock is current for the trade date; a
  // request carries at most 255 stocks (E_FAIL for more).
  HRESULT UpdateNowAssetInfoData(IBaseArray* indexes, IUnknown* sink, DWORD* key) override;
  // E_FAIL for a null out pointer or one that already holds an object.
  HRESULT GetAssetInfoData(WORD index, IBaseArray** list) override;
  // IIMObject: opens and empties the cache; E_FAIL without the user's info storage.
  HRESULT OnStart() override;
  HRESULT OnStop() override { return S_OK; }

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 protected:
  ~CStkAssetInfo() override;

 private:
  DWORD TradeDate() const;
  void StoreReply(DWORD key, IBaseData* reply);

  ServiceSource m_services;
  CKeyedSinkMap m_sinks;
  DWORD m_lastKey = 0;
  ComPtr<IIMInfoAspect> m_aspect;
  ComPtr<CSReplyAdapter<CStkAssetInfo>> m_replySink;
};

}  // namespace stock
