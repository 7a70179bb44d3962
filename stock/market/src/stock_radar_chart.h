// The five diagnosis scores of stocks that the radar chart draws: interest is counted per
// stock and committed to the Market server in batches, which then pushes the scores; they are
// kept per stock in the user's info storage, emptied at every start, and announced through
// IStockRadarChartSink. Main thread only.
#pragma once

#include <set>

#include "fast_codec_holder.h"
#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "shared/service_source.h"
#include "subscription_request.h"

struct IIMInfoAspect;
template <typename Owner>
class CSReplyAdapter;

namespace stock {

inline constexpr CLSID CLSID_CStockRadarChart = "{3DE28BE3-4B03-4003-BD93-45A98DC7EAD5}"_guid;

class ZV_TEST_API CStockRadarChart
    : public ComObject<CStockRadarChart, SingleThreadCount, IStockRadarChart, DispatchStub<IIMObject>> {
 public:
  CStockRadarChart();
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

  // IStockRadarChart
  HRESULT SubscribeRadarChart(WORD index, BOOL subscribe) override;
  HRESULT CommitRadarSubscription() override;
  // E_FAIL for a null out pointer or one that already holds an object; S_OK and no object for
  // a stock whose scores were emptied at start and not pushed since.
  HRESULT GetRadarChartData(WORD index, IBaseData** data) override;
  // `sink` answers one of the keyed call-back interfaces (or is null).
  HRESULT InternalResetAllActiveRadarChartToServer(IUnknown* sink, DWORD* key) override;
  HRESULT RadarChartDataUpdate(WORD command, IBaseData* push, IBaseData** outData, IUnknown** outObject) override;
  // IIMObject: opens and empties the score cache; E_FAIL without the user's info storage.
  HRESULT OnStart() override;
  HRESULT OnStop() override { return S_OK; }

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 protected:
  ~CStockRadarChart() override;

 private:
  HRESULT InternalActiveRadarChartToServer(BYTE op, const std::vector<DWORD>& indexes, IUnknown* sink, DWORD* outKey);

  ServiceSource m_services;
  SubscriptionBook m_book;
  CKeyedSinkMap m_sinks;
  DWORD m_lastKey = 0;
  ComPtr<IIMInfoAspect> m_aspect;
  std::set<DWORD> m_emptiedAtStart;
  CFastCodecHolder m_codec;
  ComPtr<CSReplyAdapter<CStockRadarChart>> m_replySink;
};

}  // namespace stock
