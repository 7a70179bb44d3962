// The two server-list managers. Each request opens its own connection to a balance server
// through a fresh client-server processor, sends unenciphered, and lets the processor go when
// the request is finished.
#pragma once

#include <map>

#include <QString>

#include "interfaces/platform_core.h"
#include "interfaces/server_list.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "services/service_source.h"

namespace kernel {

// The parts of the signed-in session a request needs.
struct BalanceServer {
  QString address;
  WORD port = 0;
};

class ZV_TEST_API CServerListMgr final
    : public ComObject<CServerListMgr, SingleThreadCount, DispatchStub<IServerListMgr>, DispatchStub<IIMObject>> {
 public:
  CServerListMgr();

  HRESULT GetServerList(BYTE type, IBaseArray** list) override;
  HRESULT RequestServerList(BYTE type, IKeyedCallbackSink* sink) override;
  HRESULT RemoveSink(IKeyedCallbackSink* sink) override;
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

 private:
  ~CServerListMgr() override;

  HRESULT SendForType(BYTE type, IBaseData* request);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void Finish(LONG code, BYTE type, IBaseData* data);

  std::map<BYTE, ComPtr<IBaseArray>> m_lists;
  CKeyedSinkMap m_requests;
  ComPtr<CSReplyAdapter<CServerListMgr>> m_adapter;
  std::map<BYTE, ComPtr<ICSSender>> m_connections;
  ServiceSource m_services = PlatformService;
};

class CMiscSvrListMgr final
    : public ComObject<CMiscSvrListMgr, SingleThreadCount, DispatchStub<IMiscSvrListMgr>, DispatchStub<IIMObject>> {
 public:
  CMiscSvrListMgr();

  HRESULT RequestMiscSvrList(BYTE type, IKeyedCallbackSink* sink) override;
  // Loads the balance-server list once per process.
  HRESULT OnStart() override;
  HRESULT OnStop() override;

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

 private:
  ~CMiscSvrListMgr() override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void Finish(LONG code, IBaseData* data, IBaseData* request);

  CKeyedSinkMap m_requests;
  ComPtr<CSReplyAdapter<CMiscSvrListMgr>> m_adapter;
  std::map<BYTE, ComPtr<IIMCSProcessorForLogin>> m_processors;
  ServiceSource m_services = PlatformService;
};

// The own network type of the signed-in session (0 when unknown).
BYTE OwnNetType(const ServiceSource& services);

}  // namespace kernel
