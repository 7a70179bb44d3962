// The component, the sessions' operations, the starting of connection attempts and what reaches
// the manager from outside.
#include "manager/long_cnn_channel_mgr.h"

#include <algorithm>
#include <utility>

#include "codec/long_cnn_bodies.h"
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
#include "shared/field_coder.h"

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

// Wires the manager to the platform's services, the global connector factory and the switches at
// their default path. The other constructor takes these three from its caller, which lets them be
// replaced.
CLongCnnChannelMgr::CLongCnnChannelMgr()
    : CLongCnnChannelMgr(
          peerway::PlatformService, [](WORD kind, BOOL active) { return CreateConnector(kind, active); },
          peerway::ConnectorSwitches()) {}

// The pools are built from the member m_services, because the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so m_services has to stay
// declared ahead of m_pools.
CLongCnnChannelMgr::CLongCnnChannelMgr(ServiceSource services, ConnectorFactory connectors,
                                       peerway::ConnectorSwitches switches)
    : m_services(std::move(services)),
      m_createConnector(std::move(connectors)),
      m_switches(std::move(switches)),
      m_ownerSink(OwnerSink::Make(this)),
      m_replySink(
          peerway::CCsReplyAdapter<CLongCnnChannelMgr>::Make(this, nullptr, &CLongCnnChannelMgr::OnCCExTimeOut)),
      m_pushSink(peerway::CCsReceiverAdapter<CLongCnnChannelMgr>::Make(this, &CLongCnnChannelMgr::OnCCExDataCome)),
      m_loginSink(LoginSink::Make(this)),
      m_pools(std::make_unique<peerway::CChannelPoolMgr>(m_services)) {}

// The sinks are handed to channels, to the command sender and through GetExtension, so others may
// still hold them when the manager goes. They are detached before the pools are destroyed, while
// the state their handlers use still exists.
CLongCnnChannelMgr::~CLongCnnChannelMgr() {
  m_ownerSink->Detach();
  m_replySink->Detach();
  m_pushSink->Detach();
  m_loginSink->Detach();
  m_pools.reset();
}

// Both interfaces are answered through the IIMComponent base, so the two requests yield the same
// pointer; the remaining ones go to ComObject.
HRESULT CLongCnnChannelMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>() || riid == uuidof<IDispatch>())
    return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

// The pools exist since construction, but their timers start here; when they cannot, the
// component's start fails.
HRESULT CLongCnnChannelMgr::OnStart() { return m_pools->StartTimers() ? S_OK : E_FAIL; }

HRESULT CLongCnnChannelMgr::OnStop() { return S_OK; }

// Hands out the manager's own push and login sinks, the same objects at each request. For any
// other point the caller gets E_NOINTERFACE and a pointer already set to null.
HRESULT CLongCnnChannelMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_INVALIDARG;
  *provider = nullptr;
  if (pointId == uuidof<ICSReceiverSink>())
    return AnswerAs<IUnknown>(m_pushSink.get(), reinterpret_cast<void**>(provider));
  if (pointId == uuidof<IIMLoginEventSink>())
    return AnswerAs<IUnknown>(m_loginSink.get(), reinterpret_cast<void**>(provider));
  return E_NOINTERFACE;
}

HRESULT CLongCnnChannelMgr::OnLoginSucc(LONG, LONG) {
  const DWORD uin = peerway::OwnUin(m_services);
  // Zero means that no account is known yet, so a first login clears nothing. After account 5,
  // another login of 5 keeps the pools, while 7 empties them, because what they hold was made for
  // the former account.
  if (m_accountUin != 0 && uin != m_accountUin) m_pools->Clear();
  m_accountUin = uin;
  return S_OK;
}

HRESULT CLongCnnChannelMgr::Register(ILongCnnChnMgrCallback* callback, ILongConnectionConfig* config) {
  if (!callback || !config) return E_INVALIDARG;
  (void)m_pools->RegisterSession(callback, config);
  // The answer of the pools is dropped, so S_OK tells the caller no more than that both pointers
  // were given.
  return S_OK;
}

HRESULT CLongCnnChannelMgr::Unregister(ILongCnnChnMgrCallback* callback) {
  if (!callback) return E_INVALIDARG;
  m_pools->UnregisterSession(callback);
  return S_OK;
}

// Asks the environment service anew at each call, so a changed proxy counts from the next attempt
// on. Without the service the facts keep their defaults. The second value, natDirect, is fetched
// because the call demands it and is not passed on.
CLongCnnChannelMgr::NetworkFacts CLongCnnChannelMgr::ReadNetwork() const {
  NetworkFacts facts;
  BOOL natDirect = FALSE;
  BOOL outsideLan = FALSE;
  if (const auto environment = FindService<INetworkEnv>(m_services);
      environment && SUCCEEDED(environment->GetNetworkType(&facts.proxyType, &natDirect, &outsideLan)))
    facts.outsideLan = outsideLan != FALSE;
  return facts;
}

// The gate that an attempt passes before its connector is created: the configured switch, then the
// proxy, then the ban on UDP relay kinds. CreatePrepareChn asks it, and so do the two push
// handlers, which build their attempts without that method. The first call also loads the
// switches.
bool CLongCnnChannelMgr::IsConnectorEnabled(const SessionRecord&, WORD connectorId) {
  if (!m_switches.IsSwitchedOn(connectorId)) return false;
  if (ReadNetwork().proxyType == kHttpProxy && IsWanUdp(connectorId)) return false;
  // The UDP relay rooms are never used.
  return connectorId != ConnectorKind::kRelayApplyUdp && connectorId != ConnectorKind::kRelayOpenUdp;
}

// Serves a session from the cheapest source first: an idle channel to the same peer, then a
// finished attempt of this session, then new attempts for the kinds of the type. In the first two
// cases the callback gets the channel before this method returns. In the last, OnConnectFinish
// delivers it later, and S_OK means that at least one attempt is under way.
HRESULT CLongCnnChannelMgr::GetChannel(ILongCnnChnMgrCallback* callback, DWORD connectionType, DWORD) {
  if (!callback) return E_INVALIDARG;
  const SessionMapId id = peerway::MapIdOf(callback);
  const SessionRecord* found = m_pools->FindSession(id);
  if (!found) return E_INVALIDARG;
  // Works on a copy, because the record belongs to the pools and the calls below can change them,
  // the session's own callback among them.
  const SessionRecord session = *found;
  Log(u"GetChannel,要求提供指定类型通道给上层,TargetUin[%u] SID[%u] bActive[%d],eCnnType[%d]", session.targetUin,
      session.sessionId, int(session.bActive), int(connectionType));
  if (const auto channel = m_pools->TakeIdle(session.targetUin, connectionType)) {
    Log(u"IdleChn Exsit ,Sumbit to SmartChn,TargetUin[%u] SID[%u] bActive[%d],eCnnType[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(connectionType));
    // The move comes before the callback: a callback that asks for a channel again must not find
    // this one still on offer.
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
  // Several kinds are tried side by side. If one entry has already failed and another kind can be
  // started, the result is S_OK; if no kind is running or startable, it is E_FAIL.
  for (const WORD kind : kinds) {
    if (PrepareEntry* running = m_pools->FindPrepare(id, kind, connectionType)) {
      // An attempt begun ahead of demand would be parked when it finishes. The flag makes
      // OnConnectFinish deliver it instead.
      running->provide = true;
      Log(u"GetChannel SID[%u] bActive[%d] CnnID[%d],Already In PreChnPool", session.sessionId, int(session.bActive),
          int(kind));
      // A failed entry still occupies its kind, so no second attempt is started for it here, but
      // it does not count as hope for a channel.
      open = open || !running->failed;
      continue;
    }
    Log(u"GetChannel,New PreChn,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin, session.sessionId,
        int(session.bActive), int(kind));
    if (CreatePrepareChn(id, kind, connectionType, true, 0, nullptr, nullptr)) open = true;
  }
  return open ? S_OK : E_FAIL;
}

// Works in two ways. With connector id 0 it starts a set of attempts ahead of demand, chosen by
// role and network. With any other id it takes in what the peer sent about one of its connectors:
// the information goes to the matching attempt here, or a new attempt is created to answer it.
HRESULT CLongCnnChannelMgr::PreCreate(ILongCnnChnMgrCallback* callback, WORD connectorId, IBuffer* context) {
  if (!callback) return E_INVALIDARG;
  const SessionMapId id = peerway::MapIdOf(callback);
  const SessionRecord* found = m_pools->FindSession(id);
  if (!found) return E_INVALIDARG;
  const SessionRecord session = *found;
  if (connectorId == 0) {
    constexpr int kEnough = 2;
    // Two channels to the peer still allow more attempts; from three on the call is refused with
    // E_FAIL.
    if (const int count = m_pools->CountChannels(session.targetUin); count > kEnough) {
      Log(u"UnNeed PreCreate,Exsit Chn Num[%d] >[%d] ,TargetUin[%u] SID[%u] bActive[%d]", count, kEnough,
          session.targetUin, session.sessionId, int(session.bActive));
      return E_FAIL;
    }
    const NetworkFacts facts = ReadNetwork();
    Log(u"PreCreateChn,TargetUin[%u] SID[%u] bActive[%d]", session.targetUin, session.sessionId, int(session.bActive));
    // An active session without a proxy and outside the LAN tries kLanTcpL, kLanUdpEC, kWanTcpL
    // and kWanUdpEC. A passive one behind a proxy and not outside the LAN is left with kLanTcpL
    // alone.
    std::vector<WORD> kinds{ConnectorKind::kLanTcpL};
    if (session.bActive) kinds.push_back(ConnectorKind::kLanUdpEC);
    if (facts.proxyType == 0) kinds.push_back(ConnectorKind::kWanTcpL);
    if (facts.outsideLan) kinds.push_back(session.bActive ? ConnectorKind::kWanUdpEC : ConnectorKind::kWanUdpEL);
    // Type 0 lets CreatePrepareChn derive the connection type from the kind. The results are
    // ignored, since these attempts are a head start and no one waits for them; S_OK is returned
    // even if none could be started.
    for (const WORD kind : kinds) (void)CreatePrepareChn(id, kind, 0, false, 0, nullptr, nullptr);
    return S_OK;
  }
  if (!context) return E_INVALIDARG;
  peerway::ConnectorContext peer;
  // For this kind the context is the bare bind info and not a tagged record, so there is no
  // sequence id to read and it stays 0.
  if (connectorId == ConnectorKind::kSynUdp) {
    peer.connectorId = connectorId;
    peer.bindInfo = context;
  } else {
    BYTE* bytes = nullptr;
    DWORD length = 0;
    // The kind is given twice, as argument and inside the record; a record that names another kind
    // is refused.
    if (FAILED(context->GetData(&bytes)) || FAILED(context->GetSize(&length)) ||
        !peerway::ReadConnectorContext(bytes, length, peer) || peer.connectorId != connectorId)
      return E_INVALIDARG;
  }
  // The peer names its own kind, while the entries here are filed under the local one, so the id
  // is translated before the search. Sequence id, session and local kind together identify the
  // attempt.
  const WORD local = peerway::LocalCounterpart(connectorId);
  PrepareEntry* entry = m_pools->FindPrepareBySequence(peer.sequenceId, id, local);
  // The new attempt takes over the peer's sequence id, so that both ends mean the same attempt by
  // it. A sequence of 0, as with kSynUdp, counts as no preset in CreatePrepareChn, and a live idle
  // channel can then make the attempt unnecessary.
  if (!entry) {
    Log(u"PreCreateChn,InExsit,Create new Cnn,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(local));
    (void)CreatePrepareChn(id, local, 0, false, peer.sequenceId, peer.bindInfo.PeekBuffer(), nullptr);
    return S_OK;
  }
  // Information for an attempt that has already failed is dropped; this is no error of the caller.
  if (!entry->connector || entry->failed) return S_OK;
  ConnectorParams params;
  if (!BuildConnectorParams(this, entry->connectionType, session.config.get(), params)) {
    m_pools->MarkPrepareFailed(entry);
    return S_OK;
  }
  Log(u"PreCreateChn,Exsit,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin, session.sessionId,
      int(session.bActive), int(local));
  IBuffer* bindInfo = peer.bindInfo.PeekBuffer();
  // The connector was already started when the entry was created. This further Connect hands it
  // the peer's address information, which was not known then.
  if (!entry->connector->Connect(params, &bindInfo, nullptr)) m_pools->MarkPrepareFailed(entry);
  return S_OK;
}

// Creates, pools and starts one attempt. A non-zero presetSequence marks an answer to the peer's
// attempt, and provide tells that the session is waiting for the channel. Returns 1 when the
// connector was started or an idle channel makes it needless, and 0 when the kind is disabled or a
// step fails. The checks run before the connector is created, so a refused kind costs nothing.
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
  // Holds back attempts made purely ahead of demand. A peer that expects an answer, a session that
  // is waiting or a caller with its own parameters gets the attempt even if an idle channel
  // exists.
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
  // Keeps a caller's object referenced during the call; without one, the relay branch creates its
  // own here.
  ComPtr<IBaseData> param(specificParam);
  if (relay) {
    entry->timeout = PrepareEntry::kRelayTimeout;
    if (!param && !BaseData::CreateData(param.Put())) return 0;
    // The entry is not pooled yet, so returning here simply destroys it along with its connector.
    if (!FillApplyParams(id, session, param.get())) return 0;
  } else if (presetSequence) {
    // With the peer's sequence id, later messages about this attempt find the entry. The waiting
    // mark lets OnConnectorBindInfo send the local information by itself when the handshake no
    // longer can.
    entry->sequenceId = presetSequence;
    entry->peerWaiting = true;
  }
  // Pooled before Connect, because the handlers of the connector's reports look the entry up by
  // connector and ignore one they cannot find, even if it reports while still inside Connect.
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
  // Listening information that is available at once takes the same way as a reported one, with
  // error 0. That handler may fail or remove the entry, so the 1 returned below says that the
  // connector was started and not that the attempt is still alive.
  if (!relay && connector->GetListenInfo(listenInfo.Put())) {
    IBuffer* holder = listenInfo.get();
    OnConnectorBindInfo(connector, 0, &holder);
  }
  return 1;
}

// Builds an entry that owns its connector but is in no pool yet. The caller still sets what
// depends on the peer, such as the sequence id, and has to add the entry before it calls Connect.
// Null means that the factory made no connector for this kind and role.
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

// Both values are read before either is written, so a failed read leaves param untouched.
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
  // Written in both cases, so the connector finds the value whether or not this is a switch.
  param->SetBool(u"bStrategySwitch", switching);
  return true;
}

// Wraps the channel in a data object and hands it to the session's callback. hireError works in
// both directions: its value goes in under its key, the callback may replace it in the object, and
// the result is read back. If the callback stores 3 over a 0, OnHire sees 3. Without a callback,
// or for a channel that does not offer ILongCnnChannel, the answer is E_FAIL and nobody is called.
HRESULT CLongCnnChannelMgr::ProvideChannel(const SessionRecord& session, LONG code, ILongCnnChannelSetup* channel,
                                           BYTE* hireError) {
  const auto user = ComPtr<ILongCnnChannelSetup>(channel).As<ILongCnnChannel>();
  ComPtr<IBaseData> data;
  if (!session.callback || !user || !BaseData::CreateData(data.Put())) return E_FAIL;
  data->SetUnknown(LongCnnKey::kFeedbackChannel, uuidof<ILongCnnChannel>(), user.get());
  if (hireError) data->SetByte(LongCnnKey::kHireErrorCode, *hireError);
  const HRESULT result = session.callback->OnResult(code, data.get());
  if (hireError) (void)data->GetByte(LongCnnKey::kHireErrorCode, hireError);
  return result;
}

// What reaches the channel manager from outside: its connectors' reports, its channels'
// Hires and closes, the peer's notices and relay instructions, and the sender's time-outs.
namespace {

constexpr WORD kNoticeFromActive = 101;
constexpr WORD kNoticeFromPassive = 102;

// A missing body, an unavailable coder and a failed decode all end in a null pointer, so callers
// have one thing to test.
ComPtr<IBaseData> DecodeBody(peerway::LongCnnBody kind, IBuffer* body) {
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> decoded;
  if (!body || FAILED(peerway::CreateLongCnnBodyCoder(kind, peerway::BodyRole::Receiving, coder.Put())) ||
      FAILED(coder->Decode(body, decoded.Put(), nullptr)))
    return {};
  return decoded;
}

ComPtr<IBuffer> EmptyBuffer() {
  ComPtr<IBuffer> buffer;
  (void)BaseData::CreateBuffer(buffer.Put());
  return buffer;
}

}  // namespace

// Carries the connector's local bind info to the peer by one of two routes. When the session
// already waits for the channel, the manager sends a notice itself. Otherwise the information goes
// to the session's callback, to travel with the handshake; if the callback declines, the notice is
// used after all, provided the peer waits for it. A connector whose entry or session is gone is
// ignored.
void CLongCnnChannelMgr::OnConnectorBindInfo(CConDBase* connector, DWORD dwError, IBuffer** ppListenInfo) {
  PrepareEntry* entry = m_pools->FindPrepareByConnector(connector);
  const SessionRecord* found = entry ? m_pools->FindSession(entry->sessionMapId) : nullptr;
  if (!found) return;
  const SessionRecord session = *found;
  entry->bindInfoReceived = true;
  if (dwError) {
    Log(u"Bind失败,SMID[%u] ConID[%u]", unsigned(entry->sessionMapId), unsigned(entry->connectorId));
    m_pools->MarkPrepareFailed(entry);
    return;
  }
  // A report without information is passed on as null, which the record builder turns into a bind
  // length of 0.
  IBuffer* bindInfo = ppListenInfo ? *ppListenInfo : nullptr;
  if (entry->provide) {
    Log(u"收到连接信息,自己通知到对方,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(entry->connectorId));
    if (!NotifyConnectorInfoToTarget(*entry, session, bindInfo)) m_pools->MarkPrepareFailed(entry);
    return;
  }
  // The same record as in the notice, so the peer reads both routes with the same parser.
  CBuffer context = peerway::BuildConnectorContext(entry->sequenceId, entry->connectorId, bindInfo);
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return;
  data->SetDword(LongCnnKey::kNoticeSessionId, session.sessionId);
  data->SetDword(LongCnnKey::kNoticeResult, kConnectorInfoReady);
  data->SetMem(LongCnnKey::kNoticeBindInfo, context.GetBuffer());
  data->SetWord(LongCnnKey::kNoticeConnectorId, entry->connectorId);
  // Copied now because the log further down comes after the callback, when this entry pointer can
  // no longer be relied on.
  const WORD connectorId = entry->connectorId;
  Log(u"收到连接信息,通过握手协议(Request或Accept)发送到对方,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]",
      session.targetUin, session.sessionId, int(session.bActive), int(connectorId));
  if (SUCCEEDED(session.callback->OnResult(ChnMgrCallbackCode::kConnectorInfo, data.get()))) return;
  // The handshake has gone: only a peer that already waits for this information hears it.
  entry = m_pools->FindPrepareByConnector(connector);
  // The callback can have ended the attempt, so the entry is looked up afresh and may be missing.
  if (!entry) return;
  // With the handshake gone and no peer waiting, nobody would use this attempt, so it is taken out
  // instead of being marked as failed.
  if (!entry->peerWaiting) {
    m_pools->RemovePrepare(entry);
    return;
  }
  Log(u"收到连接信息,通过握手协议发送失败,因为对方已经在等待本信息,自己发送,dwTargetUin[%u] SID[%u] "
      u"bActive[%d],wCnnId[%d]",
      session.targetUin, session.sessionId, int(session.bActive), int(connectorId));
  if (!NotifyConnectorInfoToTarget(*entry, session, bindInfo)) m_pools->MarkPrepareFailed(entry);
}

// Builds the ConnectorInfo request and sends it through the command service. False means that a
// required part was missing or that the sending failed; OnConnectorBindInfo then marks the attempt
// as failed, since the peer will not learn the address.
bool CLongCnnChannelMgr::NotifyConnectorInfoToTarget(PrepareEntry& entry, const SessionRecord& session,
                                                     IBuffer* bindInfo) {
  ILongConnectionConfig* config = session.config.get();
  DWORD targetUin = 0;
  DWORD restricted = 0;
  ComPtr<IBuffer> app;
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> request;
  const auto sender = FindService<ICSSender>(m_services);
  if (!sender || FAILED(config->GetTargetUin(&targetUin)) || FAILED(config->GetAppGuidBuffer(app.Put())) || !app ||
      FAILED(peerway::CreateLongCnnBodyCoder(peerway::LongCnnBody::ConnectorInfo, peerway::BodyRole::Sending,
                                             coder.Put())) ||
      !BaseData::CreateData(request.Put()))
    return false;
  // Nothing stored reads as no restriction.
  (void)config->GetRestrictedNetworkProtocol(&restricted);
  CBuffer context = peerway::BuildConnectorContext(entry.sequenceId, entry.connectorId, bindInfo);
  request->SetMem(u"buf16AppGuid", app.get());
  request->SetWord(u"wLongCnnVer", peerway::kLongCnnVersion);
  request->SetWord(u"wRestrictedNetProtocol", WORD(restricted));
  request->SetDword(u"dwSessionId", session.sessionId);
  // Tells the role of the sender. The receiver turns it round: 102, from a passive end, is meant
  // for the active session there.
  request->SetWord(u"wSubCmd", session.bActive ? kNoticeFromActive : kNoticeFromPassive);
  request->SetMem(u"bufwContextData", context.GetBuffer());
  request->SetMem(u"bufCLTempKey", EmptyBuffer().get());
  request->SetMem(u"bufwReservedField", EmptyBuffer().get());
  // The colon at the end belongs to the key, here and in the next one.
  request->SetWord(u"wCsCmdNo:", peerway::LongCnnCmd::kCommand);
  request->SetWord(u"wSubCmdNo:", peerway::LongCnnCmd::kConnectorInfo);
  request->SetDword(u"dwToUin", targetUin);
  if (FAILED(sender->SendCommand(request.get(), coder.get(), m_replySink.get(), 1))) {
    Log(u"NotifyConnectorInfoToTarget failed");
    return false;
  }
  // The request doubles as the key of a time-out: OnCCExTimeOut receives it and finds the attempt
  // through it. It is stored only once the sending was accepted.
  entry.pendingNotice = request;
  return true;
}

// Ends an attempt. A failure marks the entry. A success either leaves the channel in the prepared
// pool, when nobody has asked for it, or moves it to the busy pool and hands it to the session.
void CLongCnnChannelMgr::OnConnectFinish(CConDBase* connector, DWORD dwError, ILongCnnChannelSetup* pChannel) {
  PrepareEntry* entry = m_pools->FindPrepareByConnector(connector);
  // An entry marked as failed keeps its connector for a while, so a late success can still arrive;
  // it is ignored here.
  const SessionRecord* found = entry && !entry->failed ? m_pools->FindSession(entry->sessionMapId) : nullptr;
  if (!found) return;
  const SessionRecord session = *found;
  // A report without an error but also without a channel counts as a failure.
  if (dwError || !pChannel) {
    Log(u"连接失败,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d] ErrCode[%d]", session.targetUin, session.sessionId,
        int(session.bActive), int(entry->connectorId), int(dwError));
    m_pools->MarkPrepareFailed(entry);
    return;
  }
  // Holds a reference of its own, because the channel is still needed for the callback after the
  // entry has left the prepared pool.
  const ComPtr<ILongCnnChannelSetup> channel(pChannel);
  entry->channel = channel;
  (void)channel->AdviseOwner(m_ownerSink.get());
  // The channel stays with its entry until GetChannel takes it or the peer hires it.
  if (!entry->provide) {
    Log(u"连接成功,等待上层GetChannel时提供,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(entry->connectorId));
    return;
  }
  Log(u"连接成功,移入Busy通道池中,提供给上层,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
      session.sessionId, int(session.bActive), int(entry->connectorId));
  // Ends the demand of this session for this type before the callback runs. If GetChannel started
  // three kinds, the first to finish is delivered, and the other two find their flag cleared and
  // are parked by the branch above.
  m_pools->ClearProvide(entry->sessionMapId, entry->connectionType);
  m_pools->PrepareToBusy(session, entry);
  (void)ProvideChannel(session, ChnMgrCallbackCode::kChannelProvided, channel.get());
}

// Sorts pushed commands by number into connector notices and relay instructions; any other number
// is answered with E_FAIL.
HRESULT CLongCnnChannelMgr::OnCCExDataCome(DWORD command, IBaseData* header, IBuffer* body) {
  if (command == peerway::LongCnnCmd::kConnectorInfoPush) {
    Log(u"OnCCExDataCome IM_MSG_CENTER_LONGCNN_NOTIFY wCmd=[%d]", int(command));
    return OnConnectorNotice(header, body);
  }
  if (command == peerway::LongCnnCmd::kUseRelayServerPush) {
    Log(u"OnCCExDataCome CMD_USE_RELAY_SERVER wCmd=[%d]", int(command));
    return OnUseRelayServer(header, body);
  }
  return E_FAIL;
}

// Takes in the peer's connector information. It goes to the attempt with the same sequence id and
// the counterpart kind, if there is one. Without a match, a notice from the active end makes this
// side create an attempt in answer, while one from the passive end is dropped. The session and the
// sender are checked before the context is parsed.
HRESULT CLongCnnChannelMgr::OnConnectorNotice(IBaseData* header, IBuffer* body) {
  const ComPtr<IBaseData> notice = DecodeBody(peerway::LongCnnBody::ConnectorInfo, body);
  WORD subCommand = 0;
  DWORD sessionId = 0;
  // A notice that cannot be decoded, lacks a session id or has an unknown subcommand is dropped
  // with S_OK.
  if (!notice || FAILED(notice->GetWord(u"wSubCmd", &subCommand)) ||
      FAILED(notice->GetDword(u"dwSessionId", &sessionId)) || sessionId == 0 ||
      (subCommand != kNoticeFromActive && subCommand != kNoticeFromPassive))
    return S_OK;
  // The roles of the two ends are opposite: 102 comes from a passive peer and needs the active
  // session here, 101 the passive one.
  const BOOL localActive = subCommand == kNoticeFromPassive;
  SessionMapId id = 0;
  const SessionRecord* found = m_pools->FindSession(sessionId, localActive, &id);
  DWORD fromUin = 0;
  // Only the session's peer may steer its connectors.
  if (!found || !header || FAILED(header->GetDword(u"dwFromUin", &fromUin)) || fromUin != found->targetUin) {
    Log(u"收到CC连接信息,但业务已经不存在,SID[%u] bActive[%d]", sessionId, int(localActive));
    return S_OK;
  }
  const SessionRecord session = *found;
  CBuffer contextBytes;
  peerway::ConnectorContext peer;
  if (!BaseData::GetMem(notice.get(), u"bufwContextData", contextBytes) ||
      !peerway::ReadConnectorContext(contextBytes.GetData(), contextBytes.GetSize(), peer))
    return E_FAIL;
  const WORD local = peerway::LocalCounterpart(peer.connectorId);
  IBuffer* bindInfo = peer.bindInfo.PeekBuffer();
  // Both ends use one sequence id for an attempt, but each its own kind, hence the search under
  // the local counterpart.
  if (PrepareEntry* entry = m_pools->FindPrepareBySequence(peer.sequenceId, id, local)) {
    if (!entry->connector) return S_OK;
    ConnectorParams params;
    if (!BuildConnectorParams(this, peerway::ConnectionTypeOf(peer.connectorId), session.config.get(), params))
      return S_OK;
    Log(u"收到CC连接信息,找到对应连接,启动之,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session.targetUin,
        session.sessionId, int(session.bActive), int(local));
    if (!entry->connector->Connect(params, &bindInfo, nullptr)) m_pools->MarkPrepareFailed(entry);
    return S_OK;
  }
  // The passive end answers attempts that the active end began. If the attempt it refers to is no
  // longer here, there is nothing to continue, and a new one would not be what the peer is
  // answering.
  if (subCommand == kNoticeFromPassive) {
    Log(u"收到CC连接信息,并且携带了指定SourceId,没有找到对应的Prepare通道,wSourceID[%d]", int(peer.sequenceId));
    return S_OK;
  }
  // This path calls NewAttempt directly and not CreatePrepareChn, so the gate has to be asked
  // here.
  if (!IsConnectorEnabled(session, local)) {
    Log(u"IsConnectorEnabled failed,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d],Passive Recv Notify",
        session.targetUin, session.sessionId, int(session.bActive), int(local));
    return S_OK;
  }
  std::unique_ptr<PrepareEntry> created = NewAttempt(id, session, local, peerway::ConnectionTypeOf(local));
  if (!created) {
    Log(u"创建Connector[%d]失败", int(local));
    return E_FAIL;
  }
  // Further notices about this attempt carry the same id and will then find this entry.
  created->sequenceId = peer.sequenceId;
  created->peerWaiting = true;
  PrepareEntry* entry = m_pools->AddPrepare(std::move(created));
  ConnectorParams params;
  if (!BuildConnectorParams(this, entry->connectionType, session.config.get(), params)) {
    // Nothing has been started yet, so the entry can go at once. After a failed Connect below it
    // is marked as failed instead.
    m_pools->RemovePrepare(entry);
    return E_FAIL;
  }
  Log(u"收到CC连接信息,没有找到对应连接,启动新的Prepare通道进行连接,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]",
      session.targetUin, session.sessionId, int(session.bActive), int(local));
  if (!entry->connector->Connect(params, &bindInfo, nullptr)) {
    m_pools->MarkPrepareFailed(entry);
    return E_FAIL;
  }
  return S_OK;
}

// Follows an instruction to use a relay server, which is meant for a passive session. Depending on
// the message, this end opens a room that already exists or applies for one. An instruction that
// cannot be read is answered with E_FAIL, one that fits no session with S_FALSE, and one that is
// understood but not carried out, because the type is unknown or the kind disabled, with S_OK.
HRESULT CLongCnnChannelMgr::OnUseRelayServer(IBaseData* header, IBuffer* body) {
  const ComPtr<IBaseData> relay = DecodeBody(peerway::LongCnnBody::UseRelayServer, body);
  DWORD sessionId = 0;
  DWORD fromUin = 0;
  CBuffer app;
  if (!relay || !header || FAILED(relay->GetDword(u"dwSessionId", &sessionId)) ||
      FAILED(header->GetDword(u"dwFromUin", &fromUin)) || !BaseData::GetMem(relay.get(), u"buf16AppGuid", app))
    return E_FAIL;
  SessionMapId id = 0;
  // FALSE restricts the search to passive sessions; an active session with the same id does not
  // match.
  const SessionRecord* found = m_pools->FindSession(sessionId, FALSE, &id);
  CBuffer sessionApp;
  ComPtr<IBuffer> sessionAppBuffer;
  if (found && SUCCEEDED(found->config->GetAppGuidBuffer(sessionAppBuffer.Put()))) sessionApp = sessionAppBuffer.get();
  // The session id alone is not enough: the application id and the sender have to agree with the
  // session too.
  if (!found || sessionApp != app || found->targetUin != fromUin) {
    Log(u"收到CC连接信息,但业务已经不存在,SID[%u] bActive[%d]", sessionId, 0);
    return S_FALSE;
  }
  const SessionRecord session = *found;
  BYTE serverType = 0;
  BYTE ordered = 0;
  if (FAILED(relay->GetByte(u"cRelayServerType", &serverType)) || FAILED(relay->GetByte(u"cOrdered", &ordered)))
    return E_FAIL;
  WORD kind = 0;
  // An ordered room exists already and has to be opened, so the server type must be one of the two
  // known ones. Type 3, for instance, is logged and ignored.
  if (ordered) {
    Log(u"收到CMD_USE_RELAY_SERVER, 对方让自己去OpenRoom,TargetUin[%u] SNID[%u] bActive[%d]\r\n", session.targetUin,
        session.sessionId, int(session.bActive));
    if (serverType == 1) {
      kind = ConnectorKind::kRelayOpenUdp;
    } else if (serverType == 2) {
      kind = ConnectorKind::kRelayOpenTcp;
    } else {
      Log(u"未知类型cRelayServerType[%d],不支持,忽略该处理,TargetUin[%u] SNID[%u] bActive[%d]\r\n", int(serverType),
          session.targetUin, session.sessionId, int(session.bActive));
      return S_OK;
    }
  } else {
    Log(u"收到CMD_USE_RELAY_SERVER, 对方让自己去ApplyRoom cRelayServerType[%d],TargetUin[%u] SNID[%u] bActive[%d]\r\n",
        int(serverType), session.targetUin, session.sessionId, int(session.bActive));
    // Applying is less strict than opening: type 1 means UDP, and every other value falls to TCP.
    kind = serverType == 1 ? ConnectorKind::kRelayApplyUdp : ConnectorKind::kRelayApplyTcp;
  }
  // At most one relay attempt of a kind per session: a second instruction is refused while an
  // entry for the first is found.
  if (m_pools->FindPrepare(id, kind)) {
    Log(u"ERROR:Active方定好了群通知Passive去Open,或者Active方要求Passive方去Apply群,Passive以前应该没有启动过此连接,"
        u"但却已经启动了,cRelayServerType[%d],TargetUin[%u] SNID[%u] bActive[%d]\r\n",
        int(serverType), session.targetUin, session.sessionId, int(session.bActive));
    return E_FAIL;
  }
  // Server type 1 ends here, because IsConnectorEnabled refuses both UDP relay kinds whatever the
  // switches say.
  if (!IsConnectorEnabled(session, kind)) {
    Log(u"IsConnectorEnabled failed,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d],PassiveStartRelayServer",
        session.targetUin, session.sessionId, int(session.bActive), int(kind));
    return S_OK;
  }
  std::unique_ptr<PrepareEntry> created = NewAttempt(id, session, kind, peerway::ConnectionTypeOf(kind));
  if (!created) {
    Log(u"Create Connector fail wCnnType[%u] bActive[%d]", unsigned(kind), int(session.bActive));
    return E_FAIL;
  }
  created->peerWaiting = true;
  PrepareEntry* entry = m_pools->AddPrepare(std::move(created));
  ConnectorParams params;
  ComPtr<IBaseData> param;
  if (!BuildConnectorParams(this, entry->connectionType, session.config.get(), params) ||
      !BaseData::CreateData(param.Put()) || !FillRelayParams(id, session, kind, relay.get(), param.get())) {
    m_pools->RemovePrepare(entry);
    return E_FAIL;
  }
  // No bind info is passed: a relay connector gets what it needs from param, either the room or
  // the data to apply for one.
  if (!entry->connector->Connect(params, nullptr, param.get())) {
    m_pools->MarkPrepareFailed(entry);
    return E_FAIL;
  }
  return S_OK;
}

// Applying kinds get the target's data and the strategy flag. Opening kinds get the room from the
// instruction and the target's data, without that flag.
bool CLongCnnChannelMgr::FillRelayParams(SessionMapId id, const SessionRecord& session, WORD kind, IBaseData* relay,
                                         IBaseData* param) {
  if (kind != ConnectorKind::kRelayOpenTcp && kind != ConnectorKind::kRelayOpenUdp)
    return FillApplyParams(id, session, param);
  // The room the peer applied for, under the names the opening connectors read.
  const std::pair<const char16_t*, const char16_t*> room[] = {{u"dwRelayServerIP", u"dwOpenRelayServerIP"},
                                                              {u"wRelayServerPort", u"wOpenRelayServerPort"},
                                                              {u"buf16byteRoomKey", u"bufOpenRoomKey"},
                                                              {u"dwRelayServerRoomNumber", u"dwOpenRoomNo"}};
  // A missing room field stops the copying. The values copied so far stay in param, which the
  // caller then gives up together with the attempt.
  for (const auto& [from, to] : room)
    if (!BaseData::CopyValue(relay, param, from, to)) return false;
  return FillTargetParams(session, param);
}

// Handles a Hire, by which the peer claims a channel for a session. The channel is looked for in
// the idle, busy and prepared pools in turn; an idle or prepared one moves to the busy pool, and
// then the session's callback is told. The error byte carries the peer's code in and this end's
// verdict out. S_OK means that the Hire was processed, not that it was granted, so the caller has
// to look at the byte.
HRESULT CLongCnnChannelMgr::OnHire(BYTE* error, DWORD sessionId, BOOL active, ILongCnnChannelSetup* channel) {
  if (!error || !channel) return E_INVALIDARG;
  // Saved because the byte is overwritten below; the last check compares both to tell a refusal
  // made here from one that came in.
  const BYTE incoming = *error;
  SessionMapId id = 0;
  const SessionRecord* found = m_pools->FindSession(sessionId, active, &id);
  if (peerway::IdleEntry* idle = m_pools->FindIdle(channel)) {
    // A Hire that arrives with an error claims nothing, so the channel stays idle and no callback
    // is called.
    if (incoming) {
      Log(u"Idle通道收到Hire,但带了错误代码,不处理,dwTargetUin[%u] wCnnId[%d] ErrCode[%d]", idle->targetUin,
          int(idle->connectorId), int(incoming));
      return S_OK;
    }
    if (!found) {
      Log(u"Idle通道收到Hire,但没有找到对应业务,dwTargetUin[%u] wCnnId[%d],SID[%u] bActive[%d]", idle->targetUin,
          int(idle->connectorId), sessionId, int(active));
      *error = HireCode::kNoSession;
      return S_OK;
    }
    Log(u"IdleChn OnHire,Move To BusyChnPool,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", found->targetUin,
        sessionId, int(active), int(idle->connectorId));
    m_pools->IdleToBusy(id, *found, idle);
  } else if (const peerway::BusyEntry* busy = m_pools->FindBusy(channel)) {
    if (!found) {
      Log(u"错误：Busy通道收到Hire,但没有找到对应业务SID[%u] bActive[%d]", sessionId, int(active));
      *error = HireCode::kNoSession;
      return S_OK;
    }
    // A repeated Hire for the same session moves nothing, but the callback is told again. For
    // another session the channel stays with its holder, and the error is set without returning,
    // so the callback of the session named in the Hire learns below that it lost the race.
    if (busy->sessionMapId == id) {
      Log(u"BusyChn OnHire,dwTargetUin[%u] SID[%u] bActive[%d]", found->targetUin, sessionId, int(active));
    } else {
      // Both ends grabbed the channel for different sessions at the same time.
      const SessionRecord* holder = m_pools->FindSession(busy->sessionMapId);
      Log(u"警告: Busy通道收到Hire,但不是同一个业务 SID[%u] !=  BusyChn.SID[%u],双方互相抢夺通道,同时对冲失败",
          sessionId, holder ? holder->sessionId : 0u);
      *error = HireCode::kUnexpectedError;
    }
  } else if (PrepareEntry* prepared = m_pools->FindPrepareByChannel(channel)) {
    if (incoming) {
      Log(u"Prepare通道收到Hire,但带了错误代码,不处理,wCnnId[%d] ErrCode[%d]", int(prepared->connectorId),
          int(incoming));
      return S_OK;
    }
    if (!found) {
      Log(u"Prepare通道收到Hire,但没有找到对应业务,wCnnId[%d],SID[%u] bActive[%d]", int(prepared->connectorId),
          sessionId, int(active));
      *error = HireCode::kNoSession;
      return S_OK;
    }
    // A prepared channel belongs to the session that started it. Unlike the busy conflict above,
    // this refusal returns at once, without telling a callback.
    if (prepared->sessionMapId != id) {
      Log(u"错误: Prepare通道收到Hire,但不是同一个业务 SMAPDI[%u] !=  BusyChn.SMAPDI[%u]", unsigned(id),
          unsigned(prepared->sessionMapId));
      *error = HireCode::kUnexpectedError;
      return S_OK;
    }
    Log(u"PrepareChn OnHire,Move to busyChnPool,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", found->targetUin,
        sessionId, int(active), int(prepared->connectorId));
    m_pools->PrepareToBusy(*found, prepared);
  } else {
    *error = HireCode::kNotPooled;
    Log(u"错误：收到Hire,但居然不再任何一个通道中,SID[%u] bActive[%d]", sessionId, int(active));
    // The channel is in none of the three pools, so there is no entry to move and no session is
    // told.
    return E_FAIL;
  }
  // Here found is not null: the branches that lead to this point have returned without a session.
  // The copy keeps the values for the log after the callback has run.
  const SessionRecord session = *found;
  (void)ProvideChannel(session, ChnMgrCallbackCode::kPeerHired, channel, error);
  // The peer asked without an error and is refused by this end, either above or by the callback.
  if (incoming == 0 && *error != 0)
    Log(u"注意: OnCallbackHire,Return ErrCode dwTargetUin[%u] SID[%u] bActive[%d],Errcode[%d] ", session.targetUin,
        sessionId, int(active), int(*error));
  return S_OK;
}

// A closed channel changes something only for a prepared entry, which is marked as failed so that
// it is no longer offered. Idle and busy entries are logged and left in their pools. The session
// may already be gone, in which case the log shows zeros.
HRESULT CLongCnnChannelMgr::OnClosed(IBaseData*, ILongCnnChannelSetup* channel) {
  if (PrepareEntry* prepared = m_pools->FindPrepareByChannel(channel)) {
    const SessionRecord* session = m_pools->FindSession(prepared->sessionMapId);
    Log(u"PreparChn OnChannelClose,dwTargetUin[%u] SID[%u] bActive[%d],wCnnId[%d]", session ? session->targetUin : 0u,
        session ? session->sessionId : 0u, session ? int(session->bActive) : 0, int(prepared->connectorId));
    m_pools->MarkPrepareFailed(prepared);
  } else if (const peerway::IdleEntry* idle = m_pools->FindIdle(channel)) {
    Log(u"IdleChn OnChannelClose,dwTargetUin[%u] wCnnId[%d]", idle->targetUin, int(idle->connectorId));
  } else if (const peerway::BusyEntry* busy = m_pools->FindBusy(channel)) {
    const SessionRecord* session = m_pools->FindSession(busy->sessionMapId);
    Log(u"BusyChn\u3000OnChannelClose,dwTargetUin[%u] SID[%u] bActive[%d]", session ? session->targetUin : 0u,
        session ? session->sessionId : 0u, session ? int(session->bActive) : 0);
  }
  return S_OK;
}

// The peer did not get the notice with the connector information, so the attempt waiting on it is
// marked as failed. The request is matched with the one stored by NotifyConnectorInfoToTarget; if
// no entry holds it any more, the attempt has ended in the meantime and nothing is done.
HRESULT CLongCnnChannelMgr::OnCCExTimeOut(IBaseData* request) {
  PrepareEntry* entry = m_pools->FindPrepareByNotice(request);
  if (!entry) return S_OK;
  const SessionRecord* session = m_pools->FindSession(entry->sessionMapId);
  Log(u"OnCCExTimeOut,发送CC消息超时失败,dwTargetUin[%u] SID[%d] bActive[%d],CnnId[%u]",
      session ? session->targetUin : 0u, session ? int(session->sessionId) : 0, session ? int(session->bActive) : 0,
      unsigned(entry->connectorId));
  m_pools->MarkPrepareFailed(entry);
  return S_OK;
}
