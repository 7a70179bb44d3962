// The recent day K-lines of stocks: 60 days asked from the Rebuild server, decoded from their
// FAST differences and kept per stock in the user's info storage across runs. Viewers that
// show interest in a stock hear when its K-lines arrive. Each stock's request ends for that
// stock's callers only. Main thread only.
#pragma once

#include "fast_codec_holder.h"
#include "interest_counts.h"
#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "port/visibility.h"
#include "shared/service_source.h"
#include "stock_index_query.h"

namespace stock {

inline constexpr CLSID CLSID_CStkDayKLine = "{988111FC-2D92-4AE0-8C1B-326B0A26DFD8}"_guid;

class ZV_TEST_API CStkDayKLine
    : public ComObject<CStkDayKLine, SingleThreadCount, IStkDayKLine, DispatchStub<IIMObject>> {
 public:
  static constexpr WORD kDayCount = 60;

  CStkDayKLine();
  void SetServiceSource(ServiceSource source) { m_query.SetServiceSource(std::move(source)); }

  // IStkDayKLine
  HRESULT SetDayKLineInterest(WORD index, BOOL add) override;
  // `sink` answers one of the keyed call-back interfaces (or is null); it hears the result
  // keyed by the stock index, also when it joins a request already under way.
  HRESULT UpdateNowDayKLineData(WORD index, IUnknown* sink) override;
  HRESULT GetDayKLineData(WORD index, IBaseArray** list) override;
  // IIMObject: opens the cache; E_FAIL without the user's info storage.
  HRESULT OnStart() override;
  HRESULT OnStop() override;

 protected:
  ~CStkDayKLine() override;

 private:
  void Finish(LONG code, WORD index, IBaseData* reply);
  void Store(WORD index, IBaseData* reply);

  InterestCounts m_interest;
  CFastCodecHolder m_codec;
  CStockIndexQuery m_query;
};

}  // namespace stock
