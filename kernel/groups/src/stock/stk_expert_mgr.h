// The stock-expert list: fetched from the server (command 11, sub-command 6), stored in the
// user's info storage in place of the previous list, announced to the listeners, and fetched
// again at the time the server names. Main thread only.
#pragma once

#include <map>

#include "interfaces/platform_core.h"
#include "interfaces/stk_expert.h"
#include "interfaces/timer_sink.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "services/service_source.h"

struct IKeyedSinkBase;

namespace stock {

class CStkExpertMgr final
    : public ComObject<CStkExpertMgr, SingleThreadCount, DispatchStub<IIMComponent>, DispatchStub<IStkExpertMgr>> {
 public:
  static constexpr UINT kNextFetchTimer = 4;

  explicit CStkExpertMgr(ServiceSource services = kernel::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IStkExpertMgr
  HRESULT GetStkExpertList(IBaseArray** list) override;
  HRESULT GetStkExpertInfo(DWORD uin, IBaseData** record) override;
  HRESULT RefreshStkExpertList() override;

  // IIMComponent
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) override;

  // Starts a fetch, or joins the one under way.
  HRESULT FetchStkExperList(ISinkHelper* callback);

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void OnTimer(UINT id);
  // The contact-information request of `cookie` ended: the experts' custom heads come next.
  HRESULT OnProfilesFetched(DWORD cookie);

 private:
  ~CStkExpertMgr() override;

  void EndFetch(LONG code, IBaseData* data);
  void FetchProfiles();

  class Forwarder;

  ServiceSource m_services;
  CCallbackSinkList m_waiters;
  ComPtr<CSReplyAdapter<CStkExpertMgr>> m_adapter;
  ComPtr<Forwarder> m_forwarder;  // the timer sink and the contact-information call-back
  std::map<DWORD, ComPtr<IBaseArray>> m_profileRequests;
};

}  // namespace stock
