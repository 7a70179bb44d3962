// The news items of stocks: asked from the Rebuild server for the items newer than the newest
// one held, appended to the stock's list in the user's info storage (kept across runs) and
// announced through IStkInfoMineSink. Each stock's request ends for that stock's callers
// only. Main thread only.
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

inline constexpr CLSID CLSID_CStkInfoMine = "{F592668F-A755-4070-A8FB-B2FFBE6F35A1}"_guid;

class ZV_TEST_API CStkInfoMine
    : public ComObject<CStkInfoMine, SingleThreadCount, IStkInfoMine, DispatchStub<IIMObject>> {
 public:
  static constexpr WORD kItemsAsked = 20;

  CStkInfoMine();
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

  // IStkInfoMine. `sink` answers one of the keyed call-back interfaces (or is null); it hears
  // the result keyed by the stock index, also when it joins a request already under way.
  HRESULT UpdateNowInfoMineData(WORD index, IUnknown* sink) override;
  HRESULT GetInfoMineData(WORD index, IBaseArray** list) override;
  // IIMObject: opens the cache; E_FAIL without the user's info storage.
  HRESULT OnStart() override;
  HRESULT OnStop() override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 protected:
  ~CStkInfoMine() override;

 private:
  DWORD LastMineTime(WORD index);
  void Finish(LONG code, WORD index, IBaseData* reply);
  bool Append(WORD index, IBaseArray* items);

  ServiceSource m_services;
  ComPtr<IIMInfoAspect> m_aspect;
  CKeyedSinkMap m_pending;
  ComPtr<CSReplyAdapter<CStkInfoMine>> m_replySink;
};

}  // namespace stock
