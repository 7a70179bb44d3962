// The stock centre: logs the user in to the Market and Rebuild stock servers, each a TCP
// connection of NetWork turned into a tunnel by SKT_CREATE_TUNNEL with the service ticket,
// keeps both alive with heartbeats and a network watch, reports the online and initialising
// states through IStockLoginEvent and IStockStatusEvent, retries lost logins (CAutoRelogin)
// and refreshes the reference data while the servers initialise (CAutoUpdateReference).
// Every other Stock class sends to the servers through SendToRebuild / SendToMarket. Every
// login attempt ends in exactly one outcome told to its waiting sinks. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QString>

#include "interfaces/cs_processor.h"
#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "shared/service_source.h"
#include "stock_svr_ip_mgr.h"
#include "tunnel_keeper.h"

struct IBuffer;
template <typename Owner>
class CSReplyAdapter;

namespace stock {

template <typename Owner>
class SinkHelperAdapter;
class CAutoRelogin;
class CAutoUpdateReference;
class CStockCenterEvents;

inline constexpr CLSID CLSID_CStockCenter = "{F1D02151-C52F-41E4-A5EF-9E846778810C}"_guid;

// What the centre asks of the machine and the IM side; tests replace them.
struct StockCenterEnvironment {
  std::function<bool()> networkUp;
  std::function<bool()> imOnline;
  std::function<int()> random;
  // Everything from the system (ContactUtil through `services`, UtilNetWorkHelper, MiscUtil).
  static StockCenterEnvironment System(const ServiceSource& services);
};

class ZV_TEST_API CStockCenter
    : public ComObject<CStockCenter, SingleThreadCount, DispatchStub<IStockCenter>, DispatchStub<IIMComponent>>,
      private ITunnelKeeperOwner {
 public:
  static constexpr WORD kDefaultHeartbeatSeconds = 60;
  static constexpr DWORD kInitialising = 206;
  static constexpr DWORD kTicketRefused = 204;

  CStockCenter();
  CStockCenter(ServiceSource services, StockCenterEnvironment environment);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  // IStockCenter
  HRESULT Login(ISinkHelper* sink) override;
  HRESULT SendToRebuild(IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) override;
  HRESULT SendToMarket(IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) override;
  HRESULT Relogin(ISinkHelper* sink) override;
  BOOL IsLoginIdle() override { return !m_logining; }
  HRESULT Logout() override;
  BOOL IsStockOffline() override { return !m_stockOnline; }
  BOOL IsInitDone() override { return !m_doingInit; }
  BOOL IsAutoReloginStopped() override;
  HRESULT GetNextReloginTick(DWORD* tick) override;
  HRESULT RaiseMarketNetbroken(LONG error) override;
  HRESULT RaiseRebuildNetbroken(LONG error) override;
  HRESULT GetTicket(BSTR* ticket) override;
  HRESULT InternalOnMarketInitNotice() override;
  HRESULT InternalOnMarketInitFinished() override;
  HRESULT StartAutoUpdateReference() override;
  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override { return 0; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  int LoginSuccTimes() const { return m_loginSuccTimes; }

  // Call-backs of the pre-login, the tunnel replies, the reference update and the events.
  HRESULT OnPreLoginData(LONG code, IBaseData* data);
  HRESULT OnRecvReply_Market(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut_Market(IBaseData* request);
  HRESULT OnRecvReply_Rebuild(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut_Rebuild(IBaseData* request);
  HRESULT OnUpdateReferenceDone(LONG code, IBaseData* data);
  HRESULT OnReferenceUpdated();
  HRESULT OnSelfStockChanged(DWORD folder, IBaseArray* keys);
  HRESULT OnRecvPush(DWORD subCommand, IBaseData* data, IBuffer* body);

 protected:
  ~CStockCenter() override;

 private:
  friend class ComObject<CStockCenter, SingleThreadCount, DispatchStub<IStockCenter>, DispatchStub<IIMComponent>>;

  struct Server {
    const char16_t* name;
    QString ip;
    WORD port = 0;
    ComPtr<IIMCSProcessorForLogin> connector;
    ComPtr<IIMCSProcessorForLogin> processor;
    WORD heartbeatSeconds = kDefaultHeartbeatSeconds;
    DWORD tunnelCode = 0;
    std::unique_ptr<CTunnelKeeper> keeper;
  };

  // ITunnelKeeperOwner
  void OnConnectionBroken(CTunnelKeeper* keeper, BOOL netWorkBroken, BOOL serverKickout) override;
  void OnNetReconnected(CTunnelKeeper* keeper) override;
  HRESULT Send(CTunnelKeeper* keeper, IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) override;

  void Step0_GetSvrList();
  bool SelectIpToLogin();
  // S_OK when the tunnel request went out or the attempt has ended; a failure code when
  // the connection could not even be started.
  HRESULT ConnectServer(Server& server, ICSReplySink* replySink);
  HRESULT OnTunnelReply(Server& server, IBaseData* reply, IBaseData* request);
  void OnLoginSucceed();
  void OnLoginFail(const QString& prompt, LONG netResult);
  HRESULT CancelLogin();
  void DoLogout(bool fireEvent);
  void GotoStatusOP(bool online, bool init, bool fireEvent);
  void ActivateSelfStocks();
  void UpdateTicket();
  void StopServers();
  void StopKeepers();
  HRESULT SendVia(Server& server, IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink);
  bool IsTunnelRequest(IBaseData* request) const;

  ServiceSource m_services;
  StockCenterEnvironment m_environment;
  bool m_logining = false;
  bool m_stockOnline = false;
  bool m_doingInit = false;
  int m_loginSuccTimes = 0;
  int m_loginAttempts = 0;
  CCallbackSinkList m_loginSinks;
  Server m_market{u"Market"};
  Server m_rebuild{u"Rebuild"};
  QList<CStockSvrIPMgr::Address> m_preMarket;
  QList<CStockSvrIPMgr::Address> m_preRebuild;
  CStockSvrIPMgr m_marketCache{QStringLiteral("StockMarket"), m_services};
  CStockSvrIPMgr m_rebuildCache{QStringLiteral("StockRebuild"), m_services};
  std::unique_ptr<CAutoRelogin> m_autoRelogin;
  std::unique_ptr<CAutoUpdateReference> m_autoReference;
  ComPtr<SinkHelperAdapter<CStockCenter>> m_preLoginSink;
  ComPtr<SinkHelperAdapter<CStockCenter>> m_referenceSink;
  ComPtr<CSReplyAdapter<CStockCenter>> m_marketReplySink;
  ComPtr<CSReplyAdapter<CStockCenter>> m_rebuildReplySink;
  ComPtr<CStockCenterEvents> m_events;
  bool m_selfStockEventRegistered = false;
};

}  // namespace stock
