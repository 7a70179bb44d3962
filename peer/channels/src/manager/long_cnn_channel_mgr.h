// The channel manager: every smart channel obtains its channels to the peer here. A session
// registers; the manager starts connection attempts (one connector per way of reaching the
// peer), exchanges each attempt's connection information with the peer (inside the handshake
// or as a client-server notice), follows the peer's notices and relay instructions, hands
// ready channels to the session, answers the Hires the peer sends over pooled channels and
// keeps channels for reuse in its pools. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "connectors/connector.h"
#include "interfaces/peer_channel.h"
#include "interfaces/platform_core.h"
#include "manager/connector_switches.h"
#include "pools/channel_pool_mgr.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBuffer;
namespace peerway {
template <typename Owner>
class CCsReplyAdapter;
template <typename Owner>
class CCsReceiverAdapter;
}  // namespace peerway

class ZV_TEST_API CLongCnnChannelMgr : public ComObject<CLongCnnChannelMgr, SingleThreadCount,
                                                        DispatchStub<IIMComponent>, ILongCnnChannelMgr, ClassInfoStub>,
                                       public VConnectorCallback {
 public:
  using ConnectorFactory = std::function<CConDBase*(WORD kind, BOOL bActive)>;

  // The served object: the platform's services, the real connectors, "nat.xml" beside the
  // platform's files.
  CLongCnnChannelMgr();
  CLongCnnChannelMgr(ServiceSource services, ConnectorFactory connectors, peerway::ConnectorSwitches switches);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;
  // ILongCnnChannelMgr
  HRESULT Register(ILongCnnChnMgrCallback* callback, ILongConnectionConfig* config) override;
  HRESULT Unregister(ILongCnnChnMgrCallback* callback) override;
  HRESULT PreCreate(ILongCnnChnMgrCallback* callback, WORD connectorId, IBuffer* context) override;
  HRESULT GetChannel(ILongCnnChnMgrCallback* callback, DWORD connectionType, DWORD unused) override;
  // VConnectorCallback
  void OnConnectorBindInfo(CConDBase* connector, DWORD dwError, IBuffer** ppListenInfo) override;
  void OnConnectFinish(CConDBase* connector, DWORD dwError, ILongCnnChannelSetup* pChannel) override;

  // The server pushes 0xff14 (the peer's connector information) and 0xff22 (the peer's relay
  // instruction); E_FAIL for any other command.
  HRESULT OnCCExDataCome(DWORD command, IBaseData* header, IBuffer* body);
  // The owner sink of every channel the manager holds.
  HRESULT OnHire(BYTE* error, DWORD sessionId, BOOL active, ILongCnnChannelSetup* channel);
  HRESULT OnClosed(IBaseData* context, ILongCnnChannelSetup* channel);
  // The client-server sender gave up on a connector-information notice.
  HRESULT OnCCExTimeOut(IBaseData* request);
  // A sign-in finished: a different account than before empties the pools.
  HRESULT OnLoginSucc(LONG offlineUse, LONG successCount);

  [[nodiscard]] peerway::CChannelPoolMgr& Pools() { return *m_pools; }
  [[nodiscard]] bool IsConnectorEnabled(const peerway::SessionRecord& session, WORD connectorId);

 protected:
  ~CLongCnnChannelMgr() override;

 private:
  class OwnerSink;
  class LoginSink;
  friend class ComObject<CLongCnnChannelMgr, SingleThreadCount, DispatchStub<IIMComponent>, ILongCnnChannelMgr,
                         ClassInfoStub>;

  struct NetworkFacts {
    BYTE proxyType = 0;
    bool outsideLan = false;
  };
  [[nodiscard]] NetworkFacts ReadNetwork() const;

  // 1 when an attempt started or an idle channel already serves; 0 otherwise.
  int CreatePrepareChn(peerway::SessionMapId id, WORD connectorId, DWORD connectionType, bool provide,
                       WORD presetSequence, IBuffer* peerBindInfo, IBaseData* specificParam);
  // A new attempt of the session with its connector; null when no connector can be made.
  [[nodiscard]] std::unique_ptr<peerway::PrepareEntry> NewAttempt(peerway::SessionMapId id,
                                                                  const peerway::SessionRecord& session,
                                                                  WORD connectorId, DWORD connectionType);
  // "wApplyType" and "wTargetVer" of the session, for the relay connectors.
  [[nodiscard]] static bool FillTargetParams(const peerway::SessionRecord& session, IBaseData* param);
  // Adds those and "bStrategySwitch" for an applying relay connector.
  [[nodiscard]] bool FillApplyParams(peerway::SessionMapId id, const peerway::SessionRecord& session, IBaseData* param);
  // The specific parameter of a relay connector the peer's instruction starts: the room to
  // open, or what an applying connector needs.
  [[nodiscard]] bool FillRelayParams(peerway::SessionMapId id, const peerway::SessionRecord& session, WORD kind,
                                     IBaseData* relay, IBaseData* param);
  [[nodiscard]] bool NotifyConnectorInfoToTarget(peerway::PrepareEntry& entry, const peerway::SessionRecord& session,
                                                 IBuffer* bindInfo);
  // The sender of a notice must be the session's peer.
  HRESULT OnConnectorNotice(IBaseData* header, IBuffer* body);
  HRESULT OnUseRelayServer(IBaseData* header, IBuffer* body);
  HRESULT ProvideChannel(const peerway::SessionRecord& session, LONG code, ILongCnnChannelSetup* channel,
                         BYTE* hireError = nullptr);

  ServiceSource m_services;
  ConnectorFactory m_createConnector;
  peerway::ConnectorSwitches m_switches;
  ComPtr<OwnerSink> m_ownerSink;
  ComPtr<peerway::CCsReplyAdapter<CLongCnnChannelMgr>> m_replySink;
  ComPtr<peerway::CCsReceiverAdapter<CLongCnnChannelMgr>> m_pushSink;
  ComPtr<LoginSink> m_loginSink;
  std::unique_ptr<peerway::CChannelPoolMgr> m_pools;
  DWORD m_accountUin = 0;
};
