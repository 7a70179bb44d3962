// The news items of stocks: asked from the Rebuild server for the items newer than the newest
// one held, appended to the stock's list in the user's info storage (kept across runs) and
// announced through IStkInfoMineSink. Each stock's request ends for that stock's callers
// only. Main thread only.
#pragma once

#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "port/visibility.h"
#include "shared/service_source.h"
#include "stock_index_query.h"

namespace stock {

inline constexpr CLSID CLSID_CStkInfoMine = "{F592668F-A755-4070-A8FB-B2FFBE6F35A1}"_guid;

class ZV_TEST_API CStkInfoMine
    : public ComObject<CStkInfoMine, SingleThreadCount, IStkInfoMine, DispatchStub<IIMObject>> {
 public:
  static constexpr WORD kItemsAsked = 20;

  CStkInfoMine();
  void SetServiceSource(ServiceSource source) { m_query.SetServiceSource(std::move(source)); }

  // IStkInfoMine. `sink` answers one of the keyed call-back interfaces (or is null); it hears
  // the result keyed by the stock index, also when it joins a request already under way.
  HRESULT UpdateNowInfoMineData(WORD index, IUnknown* sink) override;
  HRESULT GetInfoMineData(WORD index, IBaseArray** list) override;
  // IIMObject: opens the cache; E_FAIL without the user's info storage.
  HRESULT OnStart() override;
  HRESULT OnStop() override;

 protected:
  ~CStkInfoMine() override = default;

 private:
  DWORD LastMineTime(WORD index);
  void Finish(LONG code, WORD index, IBaseData* reply);
  bool Append(WORD index, IBaseArray* items);

  CStockIndexQuery m_query;
};

}  // namespace stock
