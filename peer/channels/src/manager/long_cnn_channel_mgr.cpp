// The component, the sessions' operations and the starting of connection attempts.
#include "manager/long_cnn_channel_mgr.h"

#include <algorithm>
#include <utility>

#include "helpers/bound_method.h"
#include "interfaces/im_center.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/net_env.h"
#include "manager/channel_mgr_log.h"
#include "manager/channel_mgr_sinks.h"
#include "manager/connector_context.h"
#include "port/answer_as.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

using peerway::PrepareEntry;
using peerway::SessionMapId;
using peerway::SessionRecord;
using peerway::channel_mgr::Log;

namespace {

constexpr BYTE kHttpProxy = 4;

// Kinds of the UDP family that are not confined to the LAN; an HTTP proxy lets none through.
bool IsWanUdp(WORD connectorId) {
  int protocol = 0;
  int lan = 0;
  return GetConnectorTransport(connectorId, protocol, lan) && protocol == 1 && !lan;
}

bool IsApplyingRelay(WORD connectorId) {
  return connectorId == ConnectorKind::kRelayApplyTcp || connectorId == ConnectorKind::kRelayApplyUdp;
}

}  // namespace

CLongCnnChannelMgr::CLongCnnChannelMgr()
    : CLongCnnChannelMgr(
          peerway::PlatformService, [](WORD kind, BOOL active) { return CreateConnector(kind, active); },
          peerway::ConnectorSwitches()) {}

CLongCnnChannelMgr::CLongCnnChannelMgr(ServiceSource services, ConnectorFactory connectors,
                                       peerway::ConnectorSwitches switches)
    : m_services(std::move(services)),
      m_createConnector(std::move(connectors)),
      m_switches(std::move(switches)),
      m_ownerSink(OwnerSink::create(this)),
      m_replySink(
          peerway::CCsReplyAdapter<CLongCnnChannelMgr>::create(this, nullptr, &CLongCnnChannelMgr::OnCCExTimeOut)),
      m_pushSink(peerway::CCsReceiverAdapter<CLongCnnChannelMgr>::create(this, &CLongCnnChannelMgr::OnCCExDataCome)),
      m_loginSink(LoginSink::create(this)),
      m_pools(std::make_unique<peerway::CChannelPoolMgr>(m_services)) {}

CLongCnnChannelMgr::~CLongCnnChannelMgr() {
  m_ownerSink->Detach();
  m_replySink->Detach();
  m_pushSink->Detach();
  m_loginSink->Detach();
  m_pools.reset();
}

HRESULT CLongCnnChannelMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>() || riid == uuidof<IDispatch>())
    return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CLongCnnChannelMgr::OnStart() { return m_pools->StartTimers() ? S_OK : E_FAIL; }

HRESULT CLongCnnChannelMgr::OnStop() { return S_OK; }

HRESULT CLongCnnChannelMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_INVALIDARG;
  *provider = nullptr;
  if (pointId == uuidof<ICSReceiverSink>())
    return AnswerAs<IUnknown>(m_pushSink.get(), reinterpret_cast<void**>(provider));
  if (pointId == uuidof<IIMLoginEventSink>())
    return AnswerAs<IUnknown>(m_loginSink.get(), reinterpret_cast<void**>(provider));
  return E_NOINTERFACE;
}

HRESULT CLongCnnChannelMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CLongCnnChannelMgr::OnLoginSucc(LONG, LONG) {
  const DWORD uin = peerway::OwnUin(m_services);
  if (m_accountUin != 0 && uin != m_accountUin) m_pools->Clear();
  m_accountUin = uin;
  return S_OK;
}

HRESULT CLongCnnChannelMgr::Register(ILongCnnChnMgrCallback* callback, ILongConnectionConfig* config) {
  if (!callback || !config) return E_INVALIDARG;
  (void)m_pools->RegisterSession(callback, config);
  return S_OK;
}

HRESULT CLongCnnChannelMgr::Unregister(ILongCnnChnMgrCallback* callback) {
  if (!callback) return E_INVALIDARG;
  m_pools->UnregisterSession(callback);
  return S_OK;
}

CLongCnnChannelMgr::NetworkFacts CLongCnnChannelMgr::ReadNetwork() const {
  NetworkFacts facts;
  BOOL natDirect = FALSE;
  BOOL outsideLan = FALSE;
  if (const auto environment = FindService<INetworkEnv>(m_services);
      environment && SUCCEEDED(environment->GetNetworkType(&facts.proxyType, &natDirect, &outsideLan)))
    facts.outsideLan = outsideLan != FALSE;
  return facts;
}

bool CLongCnnChannelMgr::IsConnectorEnabled(const SessionRecord&, WORD connectorId) {
  if (!m_switches.IsSwitchedOn(connectorId)) return false;
  if (ReadNetwork().proxyType == kHttpProxy && IsWanUdp(connectorId)) return false;
  // The UDP relay rooms are never used.
  return connectorId != ConnectorKind::kRelayApplyUdp && connectorId != ConnectorKind::kRelayOpenUdp;
}

HRESULT CLongCnnChannelMgr::GetChannel(ILongCnnChnMgrCallback* callback, DWORD connectionType, DWORD) {
  if (!callback) return E_INVALIDARG;
  const SessionMapId id = peerway::MapIdOf(callback);
  const SessionRecord* found = m_pools->FindSession(id);
  if (!found) return E_INVALIDARG;
  const SessionRecord session = *found;
  Log(u"GetChannel,要求提供指定类型通道给上层,TargetUin[%u] SID[%u] bActive[%d],eCnnType[%d]", session.targetUin,
      session.sessionId, int(session.bActive), int(connectionType));
  if (const auto channel = m_pools->TakeIdle(session.targetUin, connectionType)) {
    Log(u"IdleChn Exsit ,Sumbit to SmartChn,TargetUin[%u] SID[%u] bActive[%d],eCnnType[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(connectionType));
    m_pools->MoveToBusy(id, session, channel.get(), connectionType);
    (void)ProvideChannel(session, ChnMgrCallbackCode::kChannelProvided, channel.get());
    return S_OK;
  }
  if (const auto channel = m_pools->TakePrepared(id, connectionType)) {
    Log(u"PrepareChn Exist,Submit to SmartChn,TargetUin[%u] SID[%u] bActive[%d],eCnnType[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(connectionType));
    m_pools->MoveToBusy(id, session, channel.get(), connectionType);
    (void)ProvideChannel(session, ChnMgrCallbackCode::kChannelProvided, channel.get());
    return S_OK;
  }
  Log(u"GetChannel,No Chn Provide,to Create,TargetUin[%u] SID[%u] bActive[%d],eCnnType[%d]", session.targetUin,
      session.sessionId, int(session.bActive), int(connectionType));
  std::vector<WORD> kinds;
  ConnectionTypeToConnectorKinds(int(connectionType), kinds);
  bool open = false;
  for (const WORD kind : kinds) {
    if (PrepareEntry* running = m_pools->FindPrepare(id, kind, connectionType)) {
      running->provide = true;
      Log(u"GetChannel SID[%u] bActive[%d] CnnID[%d],Already In PreChnPool", session.sessionId, int(session.bActive),
          int(kind));
      open = open || !running->failed;
      continue;
    }
    Log(u"GetChannel,New PreChn,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin, session.sessionId,
        int(session.bActive), int(kind));
    if (CreatePrepareChn(id, kind, connectionType, true, 0, nullptr, nullptr)) open = true;
  }
  return open ? S_OK : E_FAIL;
}

HRESULT CLongCnnChannelMgr::PreCreate(ILongCnnChnMgrCallback* callback, WORD connectorId, IBuffer* context) {
  if (!callback) return E_INVALIDARG;
  const SessionMapId id = peerway::MapIdOf(callback);
  const SessionRecord* found = m_pools->FindSession(id);
  if (!found) return E_INVALIDARG;
  const SessionRecord session = *found;
  if (connectorId == 0) {
    constexpr int kEnough = 2;
    if (const int count = m_pools->CountChannels(session.targetUin); count > kEnough) {
      Log(u"UnNeed PreCreate,Exsit Chn Num[%d] >[%d] ,TargetUin[%u] SID[%u] bActive[%d]", count, kEnough,
          session.targetUin, session.sessionId, int(session.bActive));
      return E_FAIL;
    }
    const NetworkFacts facts = ReadNetwork();
    Log(u"PreCreateChn,TargetUin[%u] SID[%u] bActive[%d]", session.targetUin, session.sessionId, int(session.bActive));
    std::vector<WORD> kinds{ConnectorKind::kLanTcpL};
    if (session.bActive) kinds.push_back(ConnectorKind::kLanUdpEC);
    if (facts.proxyType == 0) kinds.push_back(ConnectorKind::kWanTcpL);
    if (facts.outsideLan) kinds.push_back(session.bActive ? ConnectorKind::kWanUdpEC : ConnectorKind::kWanUdpEL);
    for (const WORD kind : kinds) (void)CreatePrepareChn(id, kind, 0, false, 0, nullptr, nullptr);
    return S_OK;
  }
  if (!context) return E_INVALIDARG;
  peerway::ConnectorContext peer;
  if (connectorId == ConnectorKind::kSynUdp) {
    peer.connectorId = connectorId;
    peer.bindInfo = context;
  } else {
    BYTE* bytes = nullptr;
    DWORD length = 0;
    if (FAILED(context->GetData(&bytes)) || FAILED(context->GetSize(&length)) ||
        !peerway::ReadConnectorContext(bytes, length, peer) || peer.connectorId != connectorId)
      return E_INVALIDARG;
  }
  const WORD local = peerway::LocalCounterpart(connectorId);
  PrepareEntry* entry = m_pools->FindPrepareBySequence(peer.sequenceId, id, local);
  if (!entry) {
    Log(u"PreCreateChn,InExsit,Create new Cnn,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(local));
    (void)CreatePrepareChn(id, local, 0, false, peer.sequenceId, peer.bindInfo.PeekBuffer(), nullptr);
    return S_OK;
  }
  if (!entry->connector || entry->failed) return S_OK;
  ConnectorParams params;
  if (!BuildConnectorParams(this, entry->connectionType, session.config.get(), params)) {
    m_pools->MarkPrepareFailed(entry);
    return S_OK;
  }
  Log(u"PreCreateChn,Exsit,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin, session.sessionId,
      int(session.bActive), int(local));
  IBuffer* bindInfo = peer.bindInfo.PeekBuffer();
  if (!entry->connector->Connect(params, &bindInfo, nullptr)) m_pools->MarkPrepareFailed(entry);
  return S_OK;
}

int CLongCnnChannelMgr::CreatePrepareChn(SessionMapId id, WORD connectorId, DWORD connectionType, bool provide,
                                         WORD presetSequence, IBuffer* peerBindInfo, IBaseData* specificParam) {
  const SessionRecord* found = m_pools->FindSession(id);
  if (!found) return 0;
  const SessionRecord session = *found;
  if (!IsConnectorEnabled(session, connectorId)) {
    Log(u"IsConnectorEnabled failed,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin, session.sessionId,
        int(session.bActive), int(connectorId));
    return 0;
  }
  if (!presetSequence && !provide && !specificParam && m_pools->HasLiveIdle(session.targetUin, connectorId)) {
    Log(u"CreatePrepareChn,ExistIdlChannel,not to Create,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]",
        session.targetUin, session.sessionId, int(session.bActive), int(connectorId));
    return 1;
  }
  if (connectionType == 0) connectionType = peerway::ConnectionTypeOf(connectorId);
  // An applying relay connector finds its room itself: it gets no peer address and
  // publishes none.
  const bool relay = IsApplyingRelay(connectorId);
  ConnectorParams params;
  if (!BuildConnectorParams(this, connectionType, session.config.get(), params)) return 0;
  std::unique_ptr<PrepareEntry> entry = NewAttempt(id, session, connectorId, connectionType);
  if (!entry) {
    Log(u"创建Connector[%d]失败", int(connectorId));
    return 0;
  }
  entry->provide = provide;
  ComPtr<IBaseData> param(specificParam);
  if (relay) {
    entry->timeout = PrepareEntry::kRelayTimeout;
    if (!param && !BaseData::CreateData(param.put())) return 0;
    if (!FillApplyParams(id, session, param.get())) return 0;
  } else if (presetSequence) {
    entry->sequenceId = presetSequence;
    entry->peerWaiting = true;
  }
  PrepareEntry* added = m_pools->AddPrepare(std::move(entry));
  // Set-aside entries keep their connector until the next destruction tick, so it outlives
  // whatever its own reports do to the entry.
  CConDBase* connector = added->connector.get();
  IBuffer* bindInfo = peerBindInfo;
  if (!connector->Connect(params, relay ? nullptr : &bindInfo, param.get())) {
    Log(u"启动连接失败,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin, session.sessionId,
        int(session.bActive), int(connectorId));
    m_pools->RemovePrepare(added);
    return 0;
  }
  ComPtr<IBuffer> listenInfo;
  if (!relay && connector->GetListenInfo(listenInfo.put())) {
    IBuffer* holder = listenInfo.get();
    OnConnectorBindInfo(connector, 0, &holder);
  }
  return 1;
}

std::unique_ptr<PrepareEntry> CLongCnnChannelMgr::NewAttempt(SessionMapId id, const SessionRecord& session,
                                                             WORD connectorId, DWORD connectionType) {
  auto entry = std::make_unique<PrepareEntry>();
  entry->connector.reset(m_createConnector(connectorId, session.bActive));
  if (!entry->connector) return nullptr;
  entry->sessionMapId = id;
  entry->connectorId = connectorId;
  entry->connectionType = connectionType;
  return entry;
}

bool CLongCnnChannelMgr::FillTargetParams(const SessionRecord& session, IBaseData* param) {
  WORD applyType = 0;
  WORD targetVersion = 0;
  if (!param || FAILED(session.config->GetApplyType(&applyType)) ||
      FAILED(session.config->GetTargetVer(&targetVersion)))
    return false;
  param->SetWord(u"wApplyType", applyType);
  param->SetWord(u"wTargetVer", targetVersion);
  return true;
}

bool CLongCnnChannelMgr::FillApplyParams(SessionMapId id, const SessionRecord& session, IBaseData* param) {
  if (!FillTargetParams(session, param)) return false;
  // A room asked for while the session already holds a channel is a switch by strategy.
  const bool switching = std::any_of(m_pools->Busy().begin(), m_pools->Busy().end(),
                                     [&](const peerway::BusyEntry& busy) { return busy.sessionMapId == id; });
  if (switching) Log(u"策略性通道切换");
  param->SetBool(u"bStrategySwitch", switching);
  return true;
}

HRESULT CLongCnnChannelMgr::ProvideChannel(const SessionRecord& session, LONG code, ILongCnnChannelSetup* channel,
                                           BYTE* hireError) {
  const auto user = ComPtr<ILongCnnChannelSetup>(channel).as<ILongCnnChannel>();
  ComPtr<IBaseData> data;
  if (!session.callback || !user || !BaseData::CreateData(data.put())) return E_FAIL;
  data->SetUnknown(LongCnnKey::kFeedbackChannel, uuidof<ILongCnnChannel>(), user.get());
  if (hireError) data->SetByte(LongCnnKey::kHireErrorCode, *hireError);
  const HRESULT result = session.callback->OnResult(code, data.get());
  if (hireError) (void)data->GetByte(LongCnnKey::kHireErrorCode, hireError);
  return result;
}
