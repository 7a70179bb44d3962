/*
 * Runs one long connection to a peer: a handshake carries each side's listen information across,
 * then a smart channel connects and moves the data. The active side goes through Connect,
 * SendRequest and OnPeerAccepted, the passive side through PassiveSetUp, Accept and SendAccept.
 * m_permissions decides which operations are allowed next, m_state is what GetState reports, and
 * m_started filters out handshake events and closures that come too late. Sinks pass events in and
 * are detached before destruction. m_sendLock guards the send queue and the hand-over of
 * m_smartChannel to other threads.
 */
#include "connection/long_connection.h"

#include "common/timer.h"
#include "connection/connector_lists.h"
#include "connection/long_connection_registry.h"
#include "helpers/bound_method.h"
#include "interfaces/peer_channel.h"
#include "interfaces/peer_handshake.h"
#include "long_connection_config.h"
#include "port/answer_as.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "smart/smart_channel.h"

using namespace peerway;
using namespace LongCnnPermission;

namespace {

constexpr char16_t kLongConnectionTag[] = u"CLongConnection";
constexpr UINT kRequestTimer = 1;
// Time given to the connectors to report this side's listen information before the request leaves.
constexpr UINT kRequestDelayMs = 100;
constexpr UINT kSendQueueTimer = 3;
constexpr UINT kSendQueueIntervalMs = 50;

// Keys of the handshake events and of what the application is told.
constexpr char16_t kReplyCode[] = u"dwHandShakeReplyCode";
constexpr char16_t kRefuseReason[] = u"bufRefuseSeason";
constexpr char16_t kCancelReason[] = u"bufwCancelReason";
constexpr char16_t kContextData[] = u"dataContextData";

constexpr WORD kRelayRestriction = 2;

ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {};
  return data;
}

void Permit(unsigned bit, PermissionMask& mask) { (void)SetPermission(bit, mask); }
void Forbid(unsigned bit, PermissionMask& mask) { (void)ClearPermission(bit, mask); }

}  // namespace

// The handshaker's events.
class CLongConnection::HandShakeSink final : public ComObject<HandShakeSink, AtomicCount, ISmartHandShakerSink>,
                                             public BoundMethods<CLongConnection> {
 public:
  explicit HandShakeSink(CLongConnection* owner) : BoundMethods(owner) {}
  HRESULT OnHandShakerEvent(DWORD event, DWORD sessionId, IBaseData* data) override {
    return Forward(&CLongConnection::OnHandShakerEvent, event, sessionId, data);
  }

 private:
  // Lets the reference-counting base reach the private destructor, so the sink goes with its last
  // reference and not by a direct delete.
  friend class ComObject<HandShakeSink, AtomicCount, ISmartHandShakerSink>;
  ~HandShakeSink() override = default;
};

// The smart channel's reports of this side's listen information.
class CLongConnection::ChannelSetupSink final : public ComObject<ChannelSetupSink, AtomicCount, ISmartChannelSetupSink>,
                                                public BoundMethods<CLongConnection> {
 public:
  explicit ChannelSetupSink(CLongConnection* owner) : BoundMethods(owner) {}
  HRESULT OnConnectorInfo(WORD connectorId, IBuffer* bindInfo) override {
    return Forward(&CLongConnection::OnConnectorInfo, connectorId, bindInfo);
  }

 private:
  friend class ComObject<ChannelSetupSink, AtomicCount, ISmartChannelSetupSink>;
  ~ChannelSetupSink() override = default;
};

// The smart channel's events; received data may come on a channel's receive thread.
class CLongConnection::ChannelSink final : public ComObject<ChannelSink, AtomicCount, ISmartChannelSink>,
                                           public BoundMethods<CLongConnection> {
 public:
  explicit ChannelSink(CLongConnection* owner) : BoundMethods(owner) {}
  HRESULT OnSmChnRecvData(ISmartChannelSetup*, IBaseData* header, const BYTE* data, DWORD length) override {
    return Forward(&CLongConnection::OnChannelData, header, data, length);
  }
  // Shares its handler with OnSmChnConnected; the flag tells a switch from a first connection.
  HRESULT OnSmChnSwitched(ISmartChannelSetup*, IBaseData* info) override {
    return Forward(&CLongConnection::OnChannelConnected, info, true);
  }
  HRESULT OnSmChnBroken(ISmartChannelSetup*) override { return Forward(&CLongConnection::OnChannelBroken); }
  HRESULT OnSmChnConnected(ISmartChannelSetup*, IBaseData* info) override {
    return Forward(&CLongConnection::OnChannelConnected, info, false);
  }
  HRESULT OnSmChnConnectionClosed(ISmartChannelSetup*, DWORD reason) override {
    return Forward(&CLongConnection::OnChannelClosed, reason);
  }
  HRESULT OnSmChnNotice(ISmartChannelSetup*, DWORD) override { return E_NOTIMPL; }
  HRESULT OnSmChnSendReady(ISmartChannelSetup*) override { return Forward(&CLongConnection::OnChannelSendReady); }

 private:
  friend class ComObject<ChannelSink, AtomicCount, ISmartChannelSink>;
  ~ChannelSink() override = default;
};

// The thread that constructs the connection is remembered as the one whose sends go straight to
// the channel.
CLongConnection::CLongConnection(const ConnectionEnvironment& environment, ILongConnectionRegistry* registry)
    : m_environment(environment),
      m_registry(registry),
      m_handShakeSink(HandShakeSink::Make(this)),
      m_setupSink(ChannelSetupSink::Make(this)),
      m_channelSink(ChannelSink::Make(this)),
      m_timerSink(CTimerAdapter<CLongConnection>::Make(this, &CLongConnection::OnTimer)),
      m_creatorThread(std::this_thread::get_id()) {}

// Init can fail where a constructor could not report it, so creation takes two steps. On failure
// `made` is emptied and the half-built connection released; its destructor copes because Close
// does nothing before a start.
HRESULT CLongConnection::Create(const ConnectionEnvironment& environment, ILongConnectionRegistry* registry, DWORD mode,
                                ComPtr<CLongConnection>& made) {
  made = ComPtr<CLongConnection>(new CLongConnection(environment, registry));
  const HRESULT hr = made->Init(mode);
  if (FAILED(hr)) made.reset();
  return hr;
}

HRESULT CLongConnection::Init(DWORD mode) {
  const auto config = CLongConnectionConfig::Make();
  if (FAILED(config->QueryInterface(kLongConnectionConfigOwnIid, m_config.PutVoid())) || !m_config) return E_FAIL;
  if (!m_environment.makeSmartChannel || FAILED(m_environment.makeSmartChannel(m_smartSetup.Put())) || !m_smartSetup)
    return E_FAIL;
  // The same object is held through two interfaces: m_smartSetup for preparing and connecting,
  // m_smartChannel for data.
  ComPtr<ISmartChannel> channel;
  if (FAILED(m_smartSetup.As(channel)) || !channel) return E_FAIL;
  m_smartChannel = channel;
  (void)m_smartSetup->AdviseSetupSink(m_setupSink.get());
  (void)m_smartChannel->Advise(m_channelSink.get());
  // A new connection can still take either role; Connect and PassiveSetUp each withdraw the
  // permission they used.
  Permit(kConnect, m_permissions);
  Permit(kPassiveSetUp, m_permissions);
  if (mode == 1) {
    // Sends queued by other threads leave through this timer, so cross-thread mode is switched on
    // after the timer has been set. Without it the queue would fill and not be emptied.
    if (!Timer::SetTimer(kSendQueueIntervalMs, m_timerSink.get(), kSendQueueTimer)) return E_FAIL;
    m_crossThread = true;
  }
  return S_OK;
}

CLongConnection::~CLongConnection() {
  // Nothing calls back into a connection that is going.
  m_handShakeSink->Detach();
  m_setupSink->Detach();
  m_channelSink->Detach();
  m_timerSink->Detach();
  (void)Close();
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  {
    std::lock_guard lock(m_sendLock);
    m_sendQueue.clear();
  }
  m_ownConnectors.clear();
  m_peer.connectors.clear();
  // Needed even after Close, which leaves the channel alone when it takes the cancel path or when
  // nothing was started. A second call finds null pointers and does no harm.
  DropSmartChannel();
  DropHandShaker();
}

// --- The application's operations ---

HRESULT CLongConnection::Advise(ILongConnectionSink* sink) { return m_sinks.AddOnce(sink); }

HRESULT CLongConnection::Unadvise(ILongConnectionSink* sink) { return m_sinks.Remove(sink); }

HRESULT CLongConnection::Close() {
  if (!m_started) return S_OK;
  // Once data may flow, closing the channel ends the connection. Before that, or after a break,
  // the peer is told through a cancel. The cancel's result is ignored, so the connection ends up
  // closed even where kCancel is not permitted.
  if (m_sendPermitted)
    DropSmartChannel();
  else
    (void)Cancel(nullptr);
  DropHandShaker();
  m_started = false;
  m_state = LongCnnState::kClosed;
  return S_OK;
}

HRESULT CLongConnection::GetConfig(ILongConnectionConfig** config) {
  if (!config) return E_INVALIDARG;
  *config = nullptr;
  if (!m_config) return E_FAIL;
  return m_config->QueryInterface(uuidof<ILongConnectionConfig>(), reinterpret_cast<void**>(config));
}

HRESULT CLongConnection::GetState(DWORD* state) {
  if (!state) return E_INVALIDARG;
  *state = m_state;
  return S_OK;
}

HRESULT CLongConnection::Connect(DWORD, IBaseData* request) {
  // The permission is swapped for kCancel at once, so a second Connect is refused while a request
  // is under way. SendRequest swaps them back if the request cannot be sent.
  if (!HasPermission(kConnect, m_permissions)) return E_ACCESSDENIED;
  Forbid(kConnect, m_permissions);
  Permit(kCancel, m_permissions);
  // Kept as a member because the request may leave later, from the timer.
  m_request = request;
  (void)m_config->SetActive(TRUE);
  (void)m_config->SetHandShaked(FALSE);
  m_started = true;
  m_state = LongCnnState::kRequesting;
  if (!m_smartSetup) return S_OK;
  // The request waits briefly for this side's listen information when connectors are being
  // prepared; otherwise it leaves at once.
  if (PrepareConnectors() == S_OK) {
    (void)Timer::SetTimer(kRequestDelayMs, m_timerSink.get(), kRequestTimer);
    return S_OK;
  }
  // This path reports a failure through the return value; the delayed path has to use an event.
  return SUCCEEDED(SendRequest(false)) ? S_OK : E_FAIL;
}

// Stops a request that is still waiting on its timer, or sends a cancel if a handshaker exists.
// During the wait there is no handshaker yet, so the result is E_FAIL although the connection is
// closed.
HRESULT CLongConnection::Cancel(IBaseData* cancelInfo) {
  if (!HasPermission(kCancel, m_permissions)) return E_ACCESSDENIED;
  (void)Timer::KillTimer(m_timerSink.get(), kRequestTimer);
  Forbid(kCancel, m_permissions);
  HRESULT hr = E_FAIL;
  if (m_handShaker) {
    // The type is stored in the configuration because SendCancel passes the configuration data on;
    // it must therefore be set before the call.
    WORD type = LongCnnCancelType::kByApplication;
    if (cancelInfo) (void)cancelInfo->GetWord(LongCnnKey::kCancelType, &type);
    (void)m_config->SetCancelType(type);
    hr = SendCancel();
    if (FAILED(hr)) Permit(kCancel, m_permissions);
  }
  // The connection counts as closed even when the cancel could not be sent.
  if (m_started) {
    m_started = false;
    m_state = LongCnnState::kClosed;
  }
  return hr;
}

HRESULT CLongConnection::Accept(DWORD, IBaseData* acceptData) {
  if (!HasPermission(kAccept, m_permissions)) return E_ACCESSDENIED;
  // Accept and Refuse are withdrawn together, so a request gets one answer. SendAccept restores
  // both if the reply cannot be sent.
  Forbid(kAccept, m_permissions);
  Forbid(kRefuse, m_permissions);
  Permit(kCancel, m_permissions);
  m_request = acceptData;
  if (!m_smartSetup) return S_OK;
  (void)PrepareConnectors();
  // Unlike a request, the reply does not wait for the timer: it carries the listen information
  // reported by the time PrepareConnectors returns.
  return SUCCEEDED(SendAccept()) ? S_OK : E_FAIL;
}

HRESULT CLongConnection::Refuse(IBaseData* refuseInfo) {
  if (!HasPermission(kRefuse, m_permissions)) return E_ACCESSDENIED;
  Forbid(kAccept, m_permissions);
  Forbid(kRefuse, m_permissions);
  if (m_handShaker) {
    // The configuration data carries the reason to the peer; an empty bag takes its place if it
    // cannot be had.
    ComPtr<IBaseData> reason = ConfigData();
    if (!reason) reason = NewData();
    CBuffer said;
    // The application's key is exchanged for the handshake's key here; the kPeerRefused case does
    // the reverse on the other side.
    if (reason && BaseData::GetMem(refuseInfo, kRefuseReason, said)) reason->SetMem(kCancelReason, said.GetBuffer());
    if (FAILED(m_handShaker->Refuse(reason.get()))) {
      // The request is still unanswered, so the application may try either answer again.
      Permit(kAccept, m_permissions);
      Permit(kRefuse, m_permissions);
      return E_FAIL;
    }
  }
  // m_started stays set, so the refusal's delivery report still passes the filter in
  // OnHandShakerEvent.
  m_state = LongCnnState::kClosed;
  return S_OK;
}

// The permission comes from OnPeerAccepted, when the configuration asks for a manual connect. If
// connecting fails, the peer is sent a cancel so that it does not go on waiting.
HRESULT CLongConnection::StartManualConnect() {
  if (!HasPermission(kStartManualConnect, m_permissions)) return E_ACCESSDENIED;
  BOOL manual = FALSE;
  if (FAILED(m_config->GetManualConnect(&manual)) || !manual || !m_smartSetup) return E_FAIL;
  const HRESULT hr = m_smartSetup->Connect();
  if (SUCCEEDED(hr)) {
    m_state = LongCnnState::kConnecting;
  } else if (m_handShaker) {
    (void)m_config->SetCancelType(LongCnnCancelType::kConnectorsTimedOut);
    (void)SendCancel();
  }
  return hr;
}

// Sends directly, or queues when another thread sends reliable data in cross-thread mode. For
// queued data S_OK means accepted for a later flush, not sent.
HRESULT CLongConnection::Send(IBaseData* sendInfo, const BYTE* data, DWORD length) {
  if (!sendInfo || !data || length == 0) return E_INVALIDARG;
  // Holding a reference keeps the channel object alive through this call even if another thread
  // drops it meanwhile.
  const ComPtr<ISmartChannel> channel = DataChannel();
  if (!channel) return E_ACCESSDENIED;
  if (!m_crossThread || std::this_thread::get_id() == m_creatorThread) return channel->Send(sendInfo, data, length);
  BOOL reliable = FALSE;
  if (FAILED(sendInfo->GetBool(SendInfoKey::kNeedReply, &reliable))) return E_INVALIDARG;
  // Data that needs no reply skips the queue and is sent on the calling thread, so it can overtake
  // reliable data still waiting there.
  if (!reliable) return channel->Send(sendInfo, data, length);
  // Both header and data are copied, since the caller may reuse them as soon as this returns. The
  // size test below catches a copy that failed.
  QueuedSend queued{NewData(), CBuffer(data, length)};
  if (!queued.info || FAILED(sendInfo->CopyTo(queued.info.get())) || queued.data.GetSize() != length) return E_FAIL;
  std::lock_guard lock(m_sendLock);
  m_sendQueue.push_back(std::move(queued));
  return S_OK;
}

HRESULT CLongConnection::Reserved(DWORD) { return S_OK; }

HRESULT CLongConnection::SwitchConnector(WORD connectionType, DWORD) {
  const ComPtr<ISmartChannel> channel = DataChannel();
  if (!channel) return E_FAIL;
  return channel->SwitchToConnector(connectionType);
}

HRESULT CLongConnection::SetSessionId(DWORD sessionId) { return m_config->SetSessionId(sessionId); }

// Takes over a handshake that the peer began: stores the peer's details and leaves the application
// to call Accept or Refuse.
HRESULT CLongConnection::PassiveSetUp(ISmartHandShaker* handShaker, IBaseData* request, IBaseData* extension) {
  if (!HasPermission(kPassiveSetUp, m_permissions)) return E_ACCESSDENIED;
  if (!handShaker || !request) return E_INVALIDARG;
  m_handShaker = handShaker;
  (void)m_handShaker->AddSink(m_handShakeSink.get());
  DWORD peerUin = 0;
  if (FAILED(m_handShaker->GetPeerUin(&peerUin))) return E_FAIL;
  (void)m_config->SetTargetUin(peerUin);
  (void)m_config->SetActive(FALSE);
  (void)m_config->CopyPeerHandShake(request);
  // Merely read for now; SendAccept passes the peer's connectors to the smart channel after the
  // reply has gone out.
  if (extension) ReadPeerExtension(extension);
  // From here the connection is passive. Cancel becomes possible once Accept has been called.
  Forbid(kPassiveSetUp, m_permissions);
  Forbid(kConnect, m_permissions);
  Permit(kAccept, m_permissions);
  Permit(kRefuse, m_permissions);
  m_started = true;
  m_state = LongCnnState::kRequesting;
  return S_OK;
}

// --- Timers and cross-thread sending ---

void CLongConnection::OnTimer(UINT id) {
  // Acts as a one-shot timer: it is killed on the firing that sends the request.
  if (id == kRequestTimer) {
    if (!m_started) return;
    (void)Timer::KillTimer(m_timerSink.get(), kRequestTimer);
    (void)SendRequest(true);
  } else if (id == kSendQueueTimer) {
    FlushSendQueue();
  }
}

void CLongConnection::FlushSendQueue() {
  std::vector<QueuedSend> pending;
  ComPtr<ISmartChannel> channel;
  {
    std::lock_guard lock(m_sendLock);
    // Without a channel the queue is left as it is.
    if (!m_smartChannel || m_sendQueue.empty()) return;
    channel = m_smartChannel;
    // The queue is emptied under the lock but sent outside it, so other threads can go on queueing
    // while the channel works. The order of the entries is kept.
    pending.swap(m_sendQueue);
  }
  for (QueuedSend& queued : pending)
    if (!queued.data.IsEmpty()) (void)channel->Send(queued.info.get(), queued.data.GetData(), queued.data.GetSize());
}

ComPtr<ISmartChannel> CLongConnection::DataChannel() const {
  std::lock_guard lock(m_sendLock);
  return m_smartChannel;
}

// May be called more than once, as both pointers are null afterwards.
void CLongConnection::DropSmartChannel() {
  ComPtr<ISmartChannel> channel;
  {
    std::lock_guard lock(m_sendLock);
    // Taken out under the lock so that a Send from then on finds null and returns E_ACCESSDENIED;
    // the closing itself runs without the lock.
    channel = std::move(m_smartChannel);
  }
  if (channel) {
    (void)channel->Close();
    (void)channel->Unadvise(m_channelSink.get());
  }
  if (m_smartSetup) (void)m_smartSetup->UnadviseSetupSink(m_setupSink.get());
  m_smartSetup.reset();
}

// --- Handshake ---

ComPtr<IBaseData> CLongConnection::ConfigData() const {
  ComPtr<IBaseData> data;
  if (FAILED(m_config->GetData(data.Put()))) return {};
  return data;
}

// Writes the connector lists, hands the configuration to the smart channel and starts preparing
// this side's connectors. If the lists cannot be written, that is logged and the configuration is
// used as it stands.
HRESULT CLongConnection::PrepareConnectors() {
  if (!WriteConnectorLists(m_config.get(), UseQuickRelay()))
    ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"%s", u"connector lists not written");
  (void)m_smartSetup->SetConfig(m_config.get());
  // Must be set before PreConnect, because OnConnectorInfo refuses reports while it is false and
  // they may arrive within the call.
  m_collecting = true;
  // Connect compares this result with S_OK itself; another success code makes it send the request
  // without waiting.
  return m_smartSetup->PreConnect(0, nullptr);
}

HRESULT CLongConnection::SendRequest(bool fromTimer) {
  // The collected information is coded just below, so a report that comes later could not reach
  // the peer and is turned away.
  m_collecting = false;
  HRESULT hr = E_FAIL;
  if (!m_request) m_request = NewData();
  if (m_request) {
    // The request names no sync server (0); an accept passes back the one from the peer's
    // extension.
    const QByteArray extension = BuildProtocolExtension(0, m_ownConnectors);
    CBuffer bytes(extension.constData(), DWORD(extension.size()));
    m_request->SetMem(kProtocolExtensionKey, bytes.GetBuffer());
    ModuleLog::Write(u"-", 0, u"--", 2, kLongConnectionTag, u"request with dwSynServer[%u]", 0u);
    const auto manager = FindService<IHandShakeMgr>(m_environment.services);
    if (manager && SUCCEEDED(manager->CreateSmartHandShaker(0, 0, 0, nullptr, m_handShaker.Put())) && m_handShaker) {
      (void)m_handShaker->AddSink(m_handShakeSink.get());
      hr = m_handShaker->Request(ConfigData().get(), m_request.get());
    }
  }
  // Released on success and failure alike; another Connect brings its own request data.
  m_request.reset();
  if (SUCCEEDED(hr)) return S_OK;
  // Returns to the state before Connect, so the application can try again.
  DropHandShaker();
  Permit(kConnect, m_permissions);
  Forbid(kCancel, m_permissions);
  m_started = false;
  m_state = LongCnnState::kIdle;
  // The timer has no caller to return to, so the application learns of the failure by event. On
  // the direct path Connect's result already tells it.
  if (fromTimer) NotifyHandShake(LongCnnHandShakeEvent::kRequestNotSent, nullptr);
  return E_FAIL;
}

HRESULT CLongConnection::SendAccept() {
  m_collecting = false;
  if (!m_request) m_request = NewData();
  if (m_request) {
    const QByteArray extension = BuildProtocolExtension(m_peer.syncServer, m_ownConnectors);
    CBuffer bytes(extension.constData(), DWORD(extension.size()));
    m_request->SetMem(kProtocolExtensionKey, bytes.GetBuffer());
  }
  if (!m_handShaker || !m_request || FAILED(m_handShaker->Reply(ConfigData().get(), m_request.get()))) {
    // Connectors prepared for the peer stay in m_peer, so a second Accept can still use them.
    Permit(kAccept, m_permissions);
    Permit(kRefuse, m_permissions);
    return E_FAIL;
  }
  (void)m_config->SetHandShaked(TRUE);
  // The peer's connectors are passed on after the reply was taken, so a failed accept starts
  // nothing towards the peer.
  PreConnectPeer();
  return S_OK;
}

// Needs a handshaker; the three callers test for one first.
HRESULT CLongConnection::SendCancel() { return m_handShaker->Cancel(ConfigData().get()); }

void CLongConnection::DropHandShaker() {
  if (!m_handShaker) return;
  (void)m_handShaker->RemoveSink(m_handShakeSink.get());
  m_handShaker.reset();
}

// Translates handshaker events into state, permissions and one notification to the application.
void CLongConnection::OnHandShakerEvent(DWORD event, DWORD sessionId, IBaseData* data) {
  DWORD ownSession = 0;
  // Drops events of other sessions and those that arrive after the end. A session id of 0 means
  // that none has been set, so it matches nothing.
  if (FAILED(m_config->GetSessionId(&ownSession)) || ownSession == 0 || ownSession != sessionId || !m_started) return;
  switch (event) {
    case HandShakerEvent::kRequestDelivered:
      NotifyHandShake(LongCnnHandShakeEvent::kRequestSent, nullptr);
      break;
    case HandShakerEvent::kRequestFailed: {
      DropHandShaker();
      // A failed request leaves the connection idle, ready for another Connect and with nothing to
      // cancel.
      Permit(kConnect, m_permissions);
      Forbid(kCancel, m_permissions);
      m_state = LongCnnState::kIdle;
      const ComPtr<IBaseData> info = NewData();
      if (info && data) {
        (void)BaseData::CopyValue(data, info.get(), HandShakerKey::kSendCmdReplyCode, kReplyCode);
        (void)BaseData::CopyValue(data, info.get(), HandShakerKey::kServerPrompt, HandShakerKey::kServerPrompt);
      }
      NotifyHandShake(LongCnnHandShakeEvent::kRequestFailed, info.get());
      break;
    }
    case HandShakerEvent::kReplyDelivered:
      m_state = LongCnnState::kHandShaken;
      NotifyHandShake(LongCnnHandShakeEvent::kAcceptSent, nullptr);
      break;
    case HandShakerEvent::kReplyFailed:
      // The peer did not get the answer, so the application may accept or refuse once more.
      Permit(kAccept, m_permissions);
      Permit(kRefuse, m_permissions);
      NotifyHandShake(LongCnnHandShakeEvent::kAcceptNotDelivered, nullptr);
      break;
    case HandShakerEvent::kPeerAccepted:
      OnPeerAccepted(data);
      break;
    case HandShakerEvent::kRefusalDelivered:
    // Delivered or not, a refusal closes the connection; the application sees the same event.
    case HandShakerEvent::kRefusalFailed:
      m_state = LongCnnState::kClosed;
      NotifyHandShake(LongCnnHandShakeEvent::kRefused, nullptr);
      break;
    case HandShakerEvent::kPeerRefused: {
      m_state = LongCnnState::kClosed;
      const ComPtr<IBaseData> info = NewData();
      if (info && data) (void)BaseData::CopyValue(data, info.get(), kCancelReason, kRefuseReason);
      NotifyHandShake(LongCnnHandShakeEvent::kRefused, info.get());
      break;
    }
    case HandShakerEvent::kCancelDelivered:
    case HandShakerEvent::kCancelFailed:
      m_state = LongCnnState::kClosed;
      NotifyHandShake(LongCnnHandShakeEvent::kCancelSent, nullptr);
      break;
    case HandShakerEvent::kCancelledByPeer:
      // A cancel from the peer withdraws every permission, so operations that need one are refused
      // from now on.
      m_permissions = 0;
      m_state = LongCnnState::kClosed;
      NotifyHandShake(LongCnnHandShakeEvent::kCancelledByPeer, data);
      break;
    default:
      break;
  }
}

void CLongConnection::OnPeerAccepted(IBaseData* data) {
  if (!m_started || !data) return;
  (void)m_config->CopyPeerHandShake(data);
  ComPtr<IBaseData> context;
  if (SUCCEEDED(data->GetData(kContextData, context.Put())) && context) {
    CBuffer extension;
    if (BaseData::GetMem(context.get(), kProtocolExtensionKey, extension)) {
      // Read and passed to the smart channel before Connect runs below, so the peer's addresses
      // are known by then.
      ReadProtocolExtension(extension.GetData(), extension.GetSize(), m_peer);
      PreConnectPeer();
    }
  }
  BOOL manual = FALSE;
  const bool manualConnect = SUCCEEDED(m_config->GetManualConnect(&manual)) && manual;
  // Given before the notification, so the application can call StartManualConnect from inside it.
  if (manualConnect) Permit(kStartManualConnect, m_permissions);
  (void)m_config->SetHandShaked(TRUE);
  m_state = LongCnnState::kHandShaken;
  NotifyHandShake(LongCnnHandShakeEvent::kAccepted, context.get());
  // m_started is tested again because the application may have closed or cancelled the connection
  // during the notification.
  if (manualConnect || !m_started) return;
  // If connecting cannot start, this is treated as a closure without a channel: OnChannelClosed
  // sends the peer a cancel and tells the application.
  if (m_smartSetup && SUCCEEDED(m_smartSetup->Connect()))
    m_state = LongCnnState::kConnecting;
  else
    OnChannelClosed(SmartChannelCloseReason::kNoChannel);
}

// --- Connector information ---

HRESULT CLongConnection::OnConnectorInfo(WORD kind, IBuffer* info) {
  if (!m_collecting) return E_FAIL;
  CBuffer copy;
  copy = info;
  // One entry per kind: a second report of the same kind replaces the first.
  m_ownConnectors[kind] = std::move(copy);
  return S_OK;
}

void CLongConnection::ReadPeerExtension(IBaseData* holder) {
  CBuffer extension;
  (void)BaseData::GetMem(holder, kProtocolExtensionKey, extension);
  ReadProtocolExtension(extension.GetData(), extension.GetSize(), m_peer);
}

void CLongConnection::PreConnectPeer() {
  if (m_smartSetup)
    for (auto& [kind, info] : m_peer.connectors) (void)m_smartSetup->PreConnect(kind, info.GetBuffer());
  // Cleared so that the same information is not prepared twice, for instance by a later accept.
  m_peer.connectors.clear();
}

// --- Smart channel events ---

void CLongConnection::OnChannelConnected(IBaseData* info, bool switched) {
  ModuleLog::Write(u"-", 0, u"--", 2, kLongConnectionTag, u"%s",
                   switched ? u"Switch Success,permit to Send Data" : u"Cnn Success,permit to Send Data");
  // From now on Close shuts the channel instead of sending a cancel.
  m_sendPermitted = true;
  if (!switched) m_state = LongCnnState::kConnected;
  if (info) {
    // Each value is stored if the channel reports it; one that is missing leaves the earlier value
    // in the configuration.
    INT protocol = 0;
    if (SUCCEEDED(info->GetInt(LongCnnKey::kProtocolType, &protocol))) (void)m_config->SetProtocolType(protocol);
    INT netType = 0;
    if (SUCCEEDED(info->GetInt(LongCnnKey::kNetType, &netType))) (void)m_config->SetNetType(netType);
    WORD type = 0;
    if (SUCCEEDED(info->GetWord(LongCnnKey::kConnectionType, &type))) (void)m_config->SetConnectionType(type);
    INT kind = 0;
    if (SUCCEEDED(info->GetInt(LongCnnKey::kConnectionKind, &kind))) (void)m_config->SetConnectionKind(kind);
  }
  // Has to follow the block above, since it reads the connection type just stored there.
  NoteRelayUse();
  NotifyConnection(switched ? LongCnnEvent::kSwitched : LongCnnEvent::kConnected, info);
}

void CLongConnection::OnChannelBroken() {
  // m_started stays set, so a later closure is still reported to the application.
  m_sendPermitted = false;
  m_state = LongCnnState::kBroken;
  NotifyConnection(LongCnnEvent::kBroken, nullptr);
}

void CLongConnection::OnChannelSendReady() { NotifyConnection(LongCnnEvent::kSendReady, nullptr); }

void CLongConnection::OnChannelData(IBaseData* header, const BYTE* data, DWORD length) {
  // Runs over a copy of the list, so a sink may unadvise itself, or another, during the call.
  for (const auto& sink : m_sinks.Copy()) (void)sink->OnRecvData(this, header, data, length);
}

void CLongConnection::OnChannelClosed(DWORD reason) {
  // m_started is cleared below, so a second closure is not reported, nor is one that follows a
  // completed Cancel.
  if (!m_started) return;
  m_permissions = 0;
  m_started = false;
  m_state = LongCnnState::kClosed;
  DWORD target = 0;
  DWORD session = 0;
  (void)m_config->GetTargetUin(&target);
  (void)m_config->GetSessionId(&session);
  ModuleLog::Write(u"-", 0, u"--", 2, kLongConnectionTag, u"OnSmChnConnectionClosed,TargetUin[%u] SID[%u] dwReason[%u]",
                   target, session, reason);
  // No channel came about, so the peer may still be trying; the cancel ends its attempt too.
  if (reason == SmartChannelCloseReason::kNoChannel && m_handShaker) {
    (void)m_config->SetCancelType(LongCnnCancelType::kConnectorsTimedOut);
    (void)SendCancel();
  }
  // Two reasons are passed on as they are; the rest become kOther, so the application does not see
  // the channel's other codes.
  const DWORD told = reason == LongCnnCloseReason::kConnectorsFailed || reason == LongCnnCloseReason::kChannelLost
                         ? reason
                         : LongCnnCloseReason::kOther;
  for (const auto& sink : m_sinks.Copy()) (void)sink->OnConnectionClosed(this, told);
}

// --- Quick server relay ---

bool CLongConnection::UseQuickRelay() const {
  // True when the registry holds a recent note that this peer was reached by relay.
  // WriteConnectorLists then keeps the relay rows, unless the application wants direct connectors.
  if (!m_registry) return false;
  DWORD target = 0;
  (void)m_config->GetTargetUin(&target);
  DWORD value = 0;
  DWORD stamp = 0;
  if (FAILED(m_registry->GetQuickServerRelay(target, &value, &stamp)) || value == 0) return false;
  const DWORD now = m_environment.now ? m_environment.now() : SecondsSince1970();
  // The first test also keeps the unsigned subtraction from wrapping. With a stamp of 1000, the
  // note counts from 1001 up to, but not including, 1000 + kQuickRelaySeconds.
  if (stamp >= now || now - stamp >= kQuickRelaySeconds) return false;
  ModuleLog::Write(u"-", 0, u"--", 2, kLongConnectionTag, u"IsQuickServerRelay,Use QuickServerRelay [%u]", target);
  return true;
}

// Notes that the peer was reached through a relay server, so that the next attempt can go there
// directly.
void CLongConnection::NoteRelayUse() {
  WORD type = 0;
  if (!m_registry || FAILED(m_config->GetConnectionType(&type))) return;
  if (type != LongCnnConnectorType::kRelayUdp && type != LongCnnConnectorType::kRelayTcp) return;
  BYTE restriction = 0;
  (void)m_config->GetRestrictedChannelType(&restriction);
  // If the application itself asked for relay, its use says nothing about whether a direct
  // connection would have worked, so no note is made.
  if (restriction == kRelayRestriction) return;
  DWORD target = 0;
  (void)m_config->GetTargetUin(&target);
  (void)m_registry->SetQuickServerRelay(target, 1);
  ModuleLog::Write(u"-", 0, u"--", 2, kLongConnectionTag, u"SetQuickServerRelay dwTargetUin[%u] ", target);
}

// --- Notifications ---

void CLongConnection::NotifyHandShake(DWORD event, IBaseData* info) {
  // Works on a copy of the list for the same reason as OnChannelData; what a sink returns is
  // ignored.
  for (const auto& sink : m_sinks.Copy()) (void)sink->OnHandShakeEvent(this, event, info);
}

void CLongConnection::NotifyConnection(DWORD event, IBaseData* info) {
  for (const auto& sink : m_sinks.Copy()) (void)sink->OnConnectionEvent(this, event, info);
}
