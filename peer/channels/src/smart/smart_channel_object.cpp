// The smart channel's two interfaces, its life cycle and its notices to the users; what
// reaches it from outside (the channel manager's call-backs, its channels' events and its
// timers); how the active side follows its strategies (requesting channels by delay and level,
// what a hired channel or a failed request changes in each state, backups, and switching).
#include "smart/smart_channel_object.h"

#include <algorithm>

#include "common/timer.h"
#include "helpers/bound_method.h"
#include "helpers/peer_identity.h"
#include "interfaces/long_connection_config.h"
#include "port/post_to_main.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "smart/channel_hired.h"
#include "smart/smart_channel_adapters.h"
#include "smart/smart_channel_log.h"

using smart_channel_log::Write;
namespace St = SmartChannelState;

// The local pointer holds its own reference and gives it up on return; the one that QueryInterface
// adds is the caller's. The output is nulled first, so a failure cannot leave an old pointer in
// it.
HRESULT CreateSmartChannel(ISmartChannelSetup** setup) {
  if (!setup) return E_POINTER;
  *setup = nullptr;
  const ComPtr<CSmartChannel> channel = CSmartChannel::Create(peerway::PlatformService);
  return channel->QueryInterface(uuidof<ISmartChannelSetup>(), reinterpret_cast<void**>(setup));
}

ComPtr<CSmartChannel> CSmartChannel::Create(ServiceSource services) { return ComObject::Make(std::move(services)); }

CSmartChannel::CSmartChannel() : CSmartChannel(peerway::PlatformService) {}

// The adapters get a plain pointer to this object and hold no reference to it, which is why the
// destructor must detach them. `m_channels` is built from `m_channelSink`, so the sink has to be
// declared before it in the class.
CSmartChannel::CSmartChannel(ServiceSource services)
    : m_services(std::move(services)),
      m_mgrCallback(peerway::CChnMgrCallbackAdapter<CSmartChannel>::Make(this, &CSmartChannel::OnChnMgrCallback)),
      m_channelSink(peerway::CChannelSinkAdapter<CSmartChannel>::Make(this)),
      m_timerSink(peerway::CTimerAdapter<CSmartChannel>::Make(this, &CSmartChannel::OnTimer)),
      m_channels(m_channelSink.get()) {}

// Channels are dropped and the manager is unregistered while the adapters still forward. Detaching
// comes last because others may keep references to the adapters; a call that arrives after it no
// longer reaches the destroyed object.
CSmartChannel::~CSmartChannel() {
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  m_channels.DropAll(1);
  // Close clears the flag, so a smart channel that was closed properly is not unregistered a
  // second time.
  if (m_registered)
    if (const auto manager = ChannelMgr()) (void)manager->Unregister(m_mgrCallback.get());
  m_mgrCallback->Detach();
  m_channelSink->Detach();
  m_timerSink->Detach();
}

HRESULT CSmartChannel::AdviseSetupSink(ISmartChannelSetupSink* sink) {
  if (!sink) return E_INVALIDARG;
  // Setting the same sink again succeeds and changes nothing; a different one has to wait until
  // the present one is unadvised.
  if (m_setupSink && m_setupSink.get() != sink) return E_ACCESSDENIED;
  m_setupSink = sink;
  return S_OK;
}

HRESULT CSmartChannel::UnadviseSetupSink(ISmartChannelSetupSink* sink) {
  if (!sink) return E_INVALIDARG;
  // A sink that is not the one set is left alone and still gets S_OK, so a repeated call does no
  // harm.
  if (m_setupSink.get() == sink) m_setupSink.reset();
  return S_OK;
}

// Used both for the first configuration and for a changed one. The creational strategy is required
// on both sides, the switch strategy on the active side alone, as the passive side follows its
// peer.
HRESULT CSmartChannel::BuildStrategies(ILongConnectionConfig* config) {
  ComPtr<IBaseArray> entries;
  BOOL active = FALSE;
  if (FAILED(config->GetCreationalConfig(entries.Put())) || !m_creational.Build(entries.get())) return E_FAIL;
  if (FAILED(config->GetActive(&active))) return E_FAIL;
  if (active && (FAILED(config->GetSwitchConfig(entries.Put())) || !m_switch.Build(entries.get()))) return E_FAIL;
  m_active = active != FALSE;
  BOOL realtime = FALSE;
  WORD command = 0;
  // The realtime settings are optional: when they cannot be read, the previous values stay and the
  // build still succeeds.
  if (SUCCEEDED(config->GetRealtimeRecv(&realtime, &command))) {
    m_realtimeRecv = realtime != FALSE;
    m_realtimeCmd = command;
  }
  return S_OK;
}

// The manager is looked up on each use and not stored, so each caller has to be ready for null.
ComPtr<ILongCnnChannelMgr> CSmartChannel::ChannelMgr() const { return FindService<ILongCnnChannelMgr>(m_services); }

// The configuration is stored after everything that can fail, and a stored one is what blocks a
// second call. A failed attempt, for instance without a channel manager, can therefore be
// repeated.
HRESULT CSmartChannel::SetConfig(ILongConnectionConfig* config) {
  Write(u"SmChn[Unknown] SetConfig S");
  if (m_config) return E_ACCESSDENIED;
  DWORD sessionId = 0;
  if (!config || FAILED(config->GetSessionId(&sessionId))) return E_INVALIDARG;
  if (FAILED(BuildStrategies(config))) return E_FAIL;
  const auto manager = ChannelMgr();
  if (!manager || FAILED(manager->Register(m_mgrCallback.get(), config))) return E_FAIL;
  m_registered = true;
  m_sessionId = sessionId;
  m_config = config;
  // Send and the receive path test this flag, not `m_config`, so it is set once the configuration
  // is in place.
  m_configured = true;
  Write(u"SmChn[%u] SetConfig E", m_sessionId);
  return S_OK;
}

// Refreshes the strategies, the side and the realtime settings. The registration, the session id
// and the failure counts stay as they are. Limits such as the quality thresholds need no call
// here, because they are read from the configuration at each use.
HRESULT CSmartChannel::NotifyConfigChanged() {
  Write(u"SmChn[%u] NotifyConfigChanged S", m_sessionId);
  if (!m_config || FAILED(BuildStrategies(m_config.get()))) return E_FAIL;
  Write(u"SmChn[%u] NotifyConfigChanged E", m_sessionId);
  return S_OK;
}

// Allowed once per smart channel, on the active side, after the handshake and in the initial
// state. The return value tells whether a request got under way; the connection itself is reported
// later by NotifyConnected.
HRESULT CSmartChannel::Connect() {
  Write(u"SmChn[%u] Connect S", m_sessionId);
  BOOL active = FALSE;
  BOOL handShaked = FALSE;
  if (!m_config || FAILED(m_config->GetActive(&active)) || !active || FAILED(m_config->GetHandShaked(&handShaked)) ||
      !handShaked || m_state != SmartChannelState::kInitial)
    return E_ACCESSDENIED;
  // The manager may answer inside the requests below, and a sink called from there may release the
  // last outside reference.
  const ComPtr<CSmartChannel> self(this);
  RemoveDelayTimers();
  // Set before the first request: OnHired and OnRequestFailed choose their action by the state and
  // ignore what comes in the initial one.
  SetState(SmartChannelState::kConnecting);
  return ConnectPasses();
}

HRESULT CSmartChannel::PreConnect(WORD connectorId, IBuffer* bindInfo) {
  Write(u"SmChn[%u] PreConnect S", m_sessionId);
  if (!m_config) return E_ACCESSDENIED;
  const auto manager = ChannelMgr();
  if (!manager) return E_FAIL;
  const ComPtr<CSmartChannel> self(this);
  // Either argument is enough to mean the peer's connector: id 0 with bind info comes here, and so
  // does id 3 without any. With id 0 and no bind info this side's own connectors are prepared
  // below.
  if (connectorId || bindInfo) {
    if (FAILED(manager->PreCreate(m_mgrCallback.get(), connectorId, bindInfo))) return E_FAIL;
    Write(u"SmChn[%u] PreConnect E2", m_sessionId);
    return S_OK;
  }
  // Having no listening connector is not an error, since the connection may still be made another
  // way; S_FALSE tells the caller so.
  if (FAILED(manager->PreCreate(m_mgrCallback.get(), 0, nullptr))) return S_FALSE;
  Write(u"SmChn[%u] PreConnect E1", m_sessionId);
  return S_OK;
}

HRESULT CSmartChannel::Send(IBaseData* sendInfo, const BYTE* data, DWORD length) {
  if (!m_configured) return E_ACCESSDENIED;
  // An empty payload is refused here and does not reach the channel.
  if (!sendInfo || !data || !length) return E_INVALIDARG;
  // The local reference keeps the channel alive during Send, even if another one becomes current
  // meanwhile.
  const auto current = m_channels.CurrentChannel();
  return current ? current->Send(sendInfo, data, length) : E_ACCESSDENIED;
}

HRESULT CSmartChannel::Advise(ISmartChannelSink* sink) { return m_sinks.AddOnce(sink); }

HRESULT CSmartChannel::Unadvise(ISmartChannelSink* sink) { return m_sinks.Remove(sink); }

// Ends the smart channel without telling the data users; CloseAndNotify adds the notice when the
// end was not their own wish. The state becomes kClosed before the manager is unregistered, so an
// answer that still arrives during that call is refused.
HRESULT CSmartChannel::Close() {
  Write(u"SmChn[%u] Close S", m_sessionId);
  if (!m_config) return E_ACCESSDENIED;
  const ComPtr<CSmartChannel> self(this);
  if (const auto current = m_channels.CurrentChannel()) (void)current->SetRealtimeRecv(FALSE);
  m_channels.DropAll(1);
  SetState(SmartChannelState::kClosed);
  if (m_registered)
    if (const auto manager = ChannelMgr()) (void)manager->Unregister(m_mgrCallback.get());
  m_registered = false;
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  // The timers are gone, so their ids must go too: an id left here would make LevelHasWork report
  // work that can no longer happen.
  for (auto& [type, counters] : m_channels.counters) counters.delayTimer = 0;
  Write(u"SmChn[%u] Close S", m_sessionId);
  return S_OK;
}

HRESULT CSmartChannel::GetState(int* state) {
  if (!state) return E_INVALIDARG;
  *state = m_state;
  return S_OK;
}

// The exchange gives the old state and stores the new one in a single step. Moves to kConnected
// and kBackingUp are not logged, as they follow each other in the ordinary upkeep of backups.
void CSmartChannel::SetState(int state) {
  const int old = m_state.exchange(state);
  if (old != state && state != SmartChannelState::kConnected && state != SmartChannelState::kBackingUp)
    Write(u"SmChn[%u]从 %d 向 %d 状态切换", m_sessionId, old, state);
}

// Without a current channel, or when it gives no information, the sinks get an empty data object
// in its place, so they can normally read keys from it without a null test.
ComPtr<IBaseData> CSmartChannel::CurrentInfo() const {
  ComPtr<IBaseData> info;
  const auto current = m_channels.CurrentChannel();
  if (!current || FAILED(current->GetConnectionInfo(info.Put())) || !info) (void)BaseData::CreateData(info.Put());
  return info;
}

// The sinks are called from a copy of the list, so one may unadvise itself during the call. A sink
// may also call Close, which is why callers that go on to change the state look at it again first.
void CSmartChannel::NotifyConnected() {
  Write(u"SmChn[%u] 连接建立通知 S", m_sessionId);
  const auto info = CurrentInfo();
  for (const auto& sink : m_sinks.Copy()) (void)sink->OnSmChnConnected(this, info.get());
  Write(u"SmChn[%u] 连接建立通知 E", m_sessionId);
}

void CSmartChannel::NotifySwitched() {
  Write(u"SmChn[%u] 通道切换通知 S", m_sessionId);
  const auto info = CurrentInfo();
  for (const auto& sink : m_sinks.Copy()) (void)sink->OnSmChnSwitched(this, info.get());
  Write(u"SmChn[%u] 通道切换通知 E", m_sessionId);
}

void CSmartChannel::NotifyBroken() {
  Write(u"SmChn[%u] 连接断开通知 S", m_sessionId);
  for (const auto& sink : m_sinks.Copy()) (void)sink->OnSmChnBroken(this);
  Write(u"SmChn[%u] 连接断开通知 E", m_sessionId);
}

void CSmartChannel::NotifyClosed(DWORD reason) {
  Write(u"SmChn[%u] 连接关闭通知 S", m_sessionId);
  for (const auto& sink : m_sinks.Copy()) (void)sink->OnSmChnConnectionClosed(this, reason);
  Write(u"SmChn[%u] 连接关闭通知 E", m_sessionId);
}

// Closes first, so a sink that asks for the state during the notice already sees kClosed and no
// channel is in use any more.
void CSmartChannel::CloseAndNotify(DWORD reason) {
  (void)Close();
  NotifyClosed(reason);
}

// While switching, priorities come from the switch strategy; the same connection type may rank
// differently in the two, so TrimBackups asks here which one counts.
const ChannelStrategy& CSmartChannel::StrategyInUse() const {
  return m_state == SmartChannelState::kSwitching ? m_switch : m_creational;
}

// The number of channels to hold besides the current one, 1 when the configuration does not say. A
// limit of 2 thus lets TrimBackups keep three channels.
DWORD CSmartChannel::BackupLimit() const {
  DWORD limit = 1;
  if (!m_config || FAILED(m_config->GetBackupChannelLimit(&limit))) return 1;
  return limit;
}

// Killing the timer first starts the period anew, so a channel that has just become current gets a
// full period before its quality is first judged.
void CSmartChannel::RestartQualityTimer() {
  (void)Timer::KillTimer(m_timerSink.get(), kQualityTimer);
  (void)Timer::SetTimer(kQualityPeriodMs, m_timerSink.get(), kQualityTimer);
}

// Completes a move on the active side. With `dropOld` the old channel and the rest of its level in
// the switch strategy are given up; without it they stay held, as a switch with rollback needs.
void CSmartChannel::SwitchTo(ILongCnnChannel* candidate, bool dropOld) {
  // Taken before MakeCurrent replaces it. The reference also keeps the old channel valid after it
  // has left the held list.
  const ComPtr<ILongCnnChannel> old = m_channels.current;
  const int oldPriority = m_switch.PriorityOf(ChannelHoldings::TypeOf(old.get()));
  m_channels.MakeCurrent(candidate);
  if (dropOld && old) {
    (void)m_channels.TakeHeld(old.get());
    m_channels.Drop(old, 2);
    m_channels.DropLevelOf(oldPriority, m_switch, 3);
  }
  NotifySwitched();
  SetState(SmartChannelState::kConnected);
  MaintainBackups();
}

namespace {

// Set while any smart channel's timer call runs; a timer call meanwhile is dropped.
bool g_inTimerCall = false;

// Checks the pointer as well as the result, as a key may be present and hold null.
[[nodiscard]] HRESULT ReadChannel(IBaseData* data, ComPtr<ILongCnnChannel>& channel) {
  if (!data || FAILED(data->GetUnknown(LongCnnKey::kFeedbackChannel, uuidof<ILongCnnChannel>(), channel.PutVoid())) ||
      !channel)
    return E_INVALIDARG;
  return S_OK;
}

}  // namespace

// Entry point for the manager's answers, which may come inside a call to the manager or later.
// Unknown codes are accepted without effect.
HRESULT CSmartChannel::OnChnMgrCallback(LONG code, IBaseData* data) {
  if (m_state == St::kClosed) return E_ACCESSDENIED;
  const ComPtr<CSmartChannel> self(this);
  switch (code) {
    case ChnMgrCallbackCode::kChannelProvided:
      return OnChannelProvided(data);
    case ChnMgrCallbackCode::kGetChannelFailed:
      return OnGetChannelFailed(data);
    case ChnMgrCallbackCode::kConnectorInfo:
      return OnConnectorInfo(data);
    case ChnMgrCallbackCode::kPeerHired:
      return OnHireResult(data);
    default:
      return 0;
  }
}

// The channel is advised before it is hired, so no event of the hire can be missed. Each way to
// fail after the request was counted off adds one failure and calls OnRequestFailed, which lets
// the next type or level have its turn.
HRESULT CSmartChannel::OnChannelProvided(IBaseData* data) {
  ComPtr<ILongCnnChannel> channel;
  if (FAILED(ReadChannel(data, channel))) return E_INVALIDARG;
  const DWORD type = ChannelHoldings::TypeOf(channel.get());
  if (!type || !m_channels.Counters(type).requested) return E_FAIL;
  --m_channels.Counters(type).requested;
  // A channel that cannot be hired counts as a failed request, so connecting goes on.
  if (FAILED(channel->Advise(m_channelSink.get()))) {
    ++m_channels.Counters(type).failures;
    OnRequestFailed(type);
    return E_FAIL;
  }
  m_channels.hiring.push_back({channel, type, true});
  ++m_channels.Counters(type).hiring;
  if (SUCCEEDED(channel->Hire())) return S_OK;
  const auto hiring = std::find_if(m_channels.hiring.begin(), m_channels.hiring.end(),
                                   [&](const HiringChannel& h) { return h.channel == channel && h.outstanding; });
  // Clearing the flag keeps the failure from being counted again by LoseHiring if the channel
  // reports its end later.
  if (hiring != m_channels.hiring.end()) hiring->outstanding = false;
  --m_channels.Counters(type).hiring;
  ++m_channels.Counters(type).failures;
  (void)channel->Unadvise(m_channelSink.get());
  OnRequestFailed(type);
  return E_FAIL;
}

// Both counters are brought up to date before OnRequestFailed, because that method reads them to
// see whether the level still has something under way.
HRESULT CSmartChannel::OnGetChannelFailed(IBaseData* data) {
  WORD type = 0;
  if (!data || FAILED(data->GetWord(LongCnnKey::kFeedbackFailedConnectorType, &type))) return E_INVALIDARG;
  TypeCounters& counters = m_channels.Counters(type);
  if (!counters.requested) return E_FAIL;
  ++counters.failures;
  --counters.requested;
  OnRequestFailed(type);
  return S_OK;
}

HRESULT CSmartChannel::OnConnectorInfo(IBaseData* data) {
  DWORD result = 0;
  WORD connectorId = 0;
  ComPtr<IBuffer> bindInfo;
  if (!data || FAILED(data->GetDword(LongCnnKey::kNoticeResult, &result)) || result != kConnectorInfoReady ||
      FAILED(data->GetWord(LongCnnKey::kNoticeConnectorId, &connectorId)) ||
      FAILED(data->GetMem(LongCnnKey::kNoticeBindInfo, bindInfo.Put())))
    return E_INVALIDARG;
  // The local reference keeps the sink alive if it unadvises itself during the call.
  const ComPtr<ISmartChannelSetupSink> sink = m_setupSink;
  return sink ? sink->OnConnectorInfo(connectorId, bindInfo.get()) : E_FAIL;
}

HRESULT CSmartChannel::OnHireResult(IBaseData* data) {
  ComPtr<ILongCnnChannel> channel;
  BYTE code = 0;
  if (FAILED(ReadChannel(data, channel)) || FAILED(data->GetByte(LongCnnKey::kHireErrorCode, &code)))
    return E_INVALIDARG;
  const DWORD type = ChannelHoldings::TypeOf(channel.get());
  if (!type) return E_FAIL;
  // On the passive side nothing was requested, so no counter changes and a failed hire by the peer
  // has no effect.
  if (!IsActiveSide()) {
    if (code != HireCode::kSuccess) return S_OK;
    if (!m_channels.IsHeld(channel.get())) {
      (void)channel->Advise(m_channelSink.get());
      m_channels.held.push_back(channel);
    }
    if (m_state == St::kBroken && !m_channels.temporary) m_channels.RescuePackets();
    return S_OK;
  }
  const auto hiring = std::find_if(m_channels.hiring.begin(), m_channels.hiring.end(),
                                   [&](const HiringChannel& h) { return h.channel == channel && h.outstanding; });
  // A result for a hire that was already written off is refused, so it cannot bring a failed
  // channel back or count down twice.
  if (hiring == m_channels.hiring.end() || !m_channels.Counters(type).hiring) return E_FAIL;
  // Removed and counted off before OnHired, which would otherwise see this hire as still under way
  // and wait for it.
  m_channels.hiring.erase(hiring);
  --m_channels.Counters(type).hiring;
  if (code == HireCode::kSuccess) {
    m_channels.held.push_back(channel);
    OnHired(channel.get());
    return S_OK;
  }
  ++m_channels.Counters(type).failures;
  (void)channel->Unadvise(m_channelSink.get());
  // The peer does not know the session, so another connection type would not help: everything is
  // closed instead of trying the next one.
  if (code == HireCode::kNoSession)
    CloseAndNotify(SmartChannelCloseReason::kPeerClosed);
  else
    OnRequestFailed(type);
  return S_OK;
}

HRESULT CSmartChannel::OnChnRecvData(IBaseData* header, const BYTE* data, DWORD length, ILongCnnChannel* channel) {
  // A null pointer is accepted with length 0, which is how a packet without a body arrives.
  if (!header || !channel || (!data && length)) return E_INVALIDARG;
  if (channel != m_channels.CurrentChannel().get()) {
    if (!m_configured) return E_FAIL;
    if (!m_active) {
      WORD command = 0;
      // The switch calls sinks and changes the held channels, so for this one command it is moved
      // to the main thread. Other commands switch here, before their data is passed on.
      if (m_realtimeRecv && SUCCEEDED(header->GetWord(PeerHeaderKey::kCmd, &command)) && command == m_realtimeCmd) {
        Write(u"通道切换换到主线程处理");
        PostFollow(channel);
      } else {
        Follow(channel);
      }
    }
  }
  for (const auto& sink : m_sinks.Copy()) (void)sink->OnSmChnRecvData(this, header, data, length);
  return S_OK;
}

// The posted step holds both the smart channel and the channel until it runs.
void CSmartChannel::PostFollow(ILongCnnChannel* channel) {
  (void)port::PostToMain(ComPtr<CSmartChannel>(this),
                         [channel = ComPtr<ILongCnnChannel>(channel)](CSmartChannel& self) {
                           // The channel may have been dropped or made current, or the smart
                           // channel closed, between the post and this step.
                           if (self.m_state != St::kClosed && self.m_channels.IsHeld(channel.get()) &&
                               channel.get() != self.m_channels.current.get())
                             self.Follow(channel.get());
                         });
}

// The passive side's way to a new current channel. From the initial or broken state the users hear
// of a connection; in the other states they already have one and hear of a switch.
void CSmartChannel::Follow(ILongCnnChannel* channel) {
  const ComPtr<CSmartChannel> self(this);
  m_channels.MakeCurrent(channel);
  if (m_state == St::kInitial || m_state == St::kBroken) {
    SetState(St::kConnected);
    NotifyConnected();
  } else {
    NotifySwitched();
  }
}

HRESULT CSmartChannel::OnChnSendReady(ILongCnnChannel* channel) {
  // Users send through the current channel, so a backup that becomes ready is of no interest to
  // them.
  if (channel && channel == m_channels.current.get())
    for (const auto& sink : m_sinks.Copy()) (void)sink->OnSmChnSendReady(this);
  return S_OK;
}

HRESULT CSmartChannel::OnChnNotice(DWORD value, ILongCnnChannel* channel) {
  if (channel && channel == m_channels.current.get())
    for (const auto& sink : m_sinks.Copy()) (void)sink->OnSmChnNotice(this, value);
  return S_OK;
}

HRESULT CSmartChannel::OnChnClosed(IBaseData*, ILongCnnChannel* channel) {
  Write(u"SmChn[%u] OnChnClose", m_sessionId);
  if (!channel) return E_INVALIDARG;
  const ComPtr<CSmartChannel> self(this);
  // Taking the channel off the held list may release the last other reference; this one keeps it
  // valid for the steps below.
  const ComPtr<ILongCnnChannel> closed(channel);
  if (!m_channels.TakeHeld(channel)) return LoseHiring(channel, true);
  m_channels.Drop(closed, 4);
  const bool wasCurrent = channel == m_channels.current.get();
  // The passive side does not request channels: OnPassiveLoss waits for the peer to show another
  // one or settles the loss.
  if (!m_configured || !IsActiveSide()) {
    OnPassiveLoss(channel, wasCurrent, true);
    return S_OK;
  }
  if (!wasCurrent) {
    MaintainBackups();
    return S_OK;
  }
  if (ILongCnnChannel* best = m_channels.BestHired(m_creational)) {
    m_channels.MakeCurrent(best);
    NotifySwitched();
    // The sink may have closed the smart channel in the notice, and MaintainBackups sets the state
    // without looking at the old one.
    if (m_state != St::kClosed) MaintainBackups();
    return S_OK;
  }
  // Starts as TRUE, so a setting that cannot be read means closing, not searching for a new
  // channel.
  BOOL treatAsClose = TRUE;
  if (SUCCEEDED(m_config->GetTreatCnnBrokeAsCnnClose(&treatAsClose)) && !treatAsClose) {
    // The broken state comes before the new requests, because an answer may arrive inside them and
    // is handled by the state.
    SetState(St::kBroken);
    NotifyBroken();
    if (m_state == St::kClosed) return S_OK;
    const int level = m_creational.LevelOf(ChannelHoldings::TypeOf(channel));
    if (RequestLevelsFrom(m_creational, level == ChannelStrategy::kNoLevel ? 0 : level)) return S_OK;
  }
  CloseAndNotify(SmartChannelCloseReason::kChannelLost);
  return S_OK;
}

HRESULT CSmartChannel::OnChnFired(BYTE reason, ILongCnnChannel* channel) {
  Write(u"SmChn[%u] OnChnFire", m_sessionId);
  if (!channel) return E_INVALIDARG;
  const ComPtr<CSmartChannel> self(this);
  // The peer ended this channel, so unlike in OnChnClosed nothing is fired back at it.
  if (!m_channels.TakeHeld(channel)) return LoseHiring(channel, false);
  (void)channel->Unadvise(m_channelSink.get());
  if (reason == 1) {
    CloseAndNotify(SmartChannelCloseReason::kPeerClosed);
    return S_OK;
  }
  if (m_configured && IsActiveSide()) return S_OK;
  const bool lostCurrent = channel == m_channels.current.get();
  // The peer moved on and may already have dropped what was sent here: follow it on a
  // channel it still holds at once, rather than send into the fired one until it speaks.
  if (ILongCnnChannel* next = lostCurrent ? m_channels.HiredToFollow(m_creational) : nullptr)
    Follow(next);
  else
    OnPassiveLoss(channel, lostCurrent, false);
  return S_OK;
}

void CSmartChannel::OnPassiveLoss(ILongCnnChannel* channel, bool lostCurrent, bool decideClose) {
  if (lostCurrent) {
    // Without another hired channel there is nothing the peer could go on with, so the loss is
    // settled at once.
    if (std::any_of(m_channels.held.begin(), m_channels.held.end(),
                    [](const ComPtr<ILongCnnChannel>& held) { return IsHired(held.get()); })) {
      // The peer may go on on another channel: give it time to show which.
      (void)Timer::KillTimer(m_timerSink.get(), kGraceTimer);
      if (Timer::SetOnceTimer(kGracePeriodMs, m_timerSink.get(), kGraceTimer)) return;
      m_channels.RescuePackets();
    }
    CloseOrBreak(decideClose);
    return;
  }
  if (channel == m_channels.temporary.get()) {
    m_channels.SetCurrent(std::exchange(m_channels.temporary, nullptr));
    m_channels.RescuePackets();
  }
}

void CSmartChannel::CloseOrBreak(bool decideClose) {
  BOOL treatAsClose = TRUE;
  // `decideClose` is true after a closed channel or a finished grace period, and false when the
  // peer merely fired the channel; in that case the smart channel becomes broken and stays open.
  if (decideClose && (!m_config || FAILED(m_config->GetTreatCnnBrokeAsCnnClose(&treatAsClose)) || treatAsClose)) {
    CloseAndNotify(SmartChannelCloseReason::kChannelLost);
    return;
  }
  SetState(St::kBroken);
  NotifyBroken();
}

// Handles a channel that ends before it was ever held. It must still be in the hiring list;
// otherwise it is unknown here and the call fails.
HRESULT CSmartChannel::LoseHiring(ILongCnnChannel* channel, bool fireAsClosed) {
  const auto found = std::find_if(m_channels.hiring.begin(), m_channels.hiring.end(),
                                  [&](const HiringChannel& h) { return h.channel.get() == channel; });
  if (found == m_channels.hiring.end()) return E_INVALIDARG;
  const HiringChannel lost = *found;
  m_channels.hiring.erase(found);
  (void)channel->Unadvise(m_channelSink.get());
  if (fireAsClosed) (void)channel->Fire(4);
  // No hire result will come for it: count the request as failed, so connecting goes on.
  if (lost.outstanding) {
    --m_channels.Counters(lost.type).hiring;
    ++m_channels.Counters(lost.type).failures;
    OnRequestFailed(lost.type);
  }
  return S_OK;
}

void CSmartChannel::OnTimer(UINT id) {
  // A call that comes while another timer call is running, even one of a different smart channel,
  // is dropped and not queued.
  if (g_inTimerCall) return;
  g_inTimerCall = true;
  const ComPtr<CSmartChannel> self(this);
  if (id == kQualityTimer)
    CheckQuality();
  else if (id == kGraceTimer)
    OnGraceTimer();
  else
    OnDelayTimer(id);
  g_inTimerCall = false;
}

// Finds the type whose wait is over by its timer id and requests it. An id that no type holds
// belongs to a timer that was removed in the meantime and is ignored.
void CSmartChannel::OnDelayTimer(UINT id) {
  // A connected smart channel has no more use for the delayed types.
  if (m_state == St::kConnected) {
    RemoveDelayTimers();
    return;
  }
  const auto found = std::find_if(m_channels.counters.begin(), m_channels.counters.end(),
                                  [&](const auto& entry) { return entry.second.delayTimer == id; });
  if (found == m_channels.counters.end()) return;
  found->second.delayTimer = 0;
  // A request that cannot even start is a failure of its type like any other.
  if (!Request(found->first) && IsActiveSide()) OnRequestFailed(found->first);
}

void CSmartChannel::OnGraceTimer() {
  // The peer has shown its channel in time: Follow has made a hired one current, so there is
  // nothing left to settle.
  if (IsHired(m_channels.current.get())) return;
  if (!m_channels.temporary) m_channels.RescuePackets();
  CloseOrBreak(true);
}

// One bad measure out of four is enough to ask for a switch. The limits are read at each run, so a
// changed threshold works from the next run on.
void CSmartChannel::CheckQuality() {
  const auto current = m_channels.current;
  if (!current || !m_config) return;
  BYTE sendLossLimit = 255;
  BYTE recvLossLimit = 255;
  DWORD sendFlowLimit = 0xFFFFFFFF;
  DWORD recvFlowLimit = 0xFFFFFFFF;
  // A getter that fails may already have written something, so the value that turns the test off
  // is put back.
  if (FAILED(m_config->GetSendPacketLossRateThreshold(&sendLossLimit))) sendLossLimit = 255;
  if (FAILED(m_config->GetRecvPacketLossRateThreshold(&recvLossLimit))) recvLossLimit = 255;
  if (FAILED(m_config->GetSendFlowRateThreshold(&sendFlowLimit))) sendFlowLimit = 0xFFFFFFFF;
  if (FAILED(m_config->GetRecvFlowRateThreshold(&recvFlowLimit))) recvFlowLimit = 0xFFFFFFFF;
  ComPtr<IBaseData> quality;
  if (FAILED(current->GetQualityInfo(quality.Put())) || !quality) return;
  const auto lossAtLeast = [&](const char16_t* key, BYTE limit) {
    BYTE rate = 0;
    return limit != 255 && SUCCEEDED(quality->GetByte(key, &rate)) && rate >= limit;
  };
  // Flow is bad below the limit, not at it: with a limit of 1000, a flow of 999 leads to a switch
  // and 1000 does not.
  const auto flowBelow = [&](const char16_t* key, DWORD limit) {
    DWORD flow = 0;
    return limit != 0xFFFFFFFF && SUCCEEDED(quality->GetDword(key, &flow)) && flow < limit;
  };
  if (lossAtLeast(LongCnnKey::kSendPLLossRate, sendLossLimit) ||
      lossAtLeast(LongCnnKey::kRecvPLLossRate, recvLossLimit) || flowBelow(LongCnnKey::kAvSendFlux, sendFlowLimit) ||
      flowBelow(LongCnnKey::kAvRecvFlux, recvFlowLimit))
    (void)SwitchChn(nullptr);
}

namespace {

// Delay timer ids, shared by every smart channel of the module: 1 and 2 are taken.
UINT g_lastDelayTimer = 2;

// The number is raised before use, so the first id is 3. After an overflow the loop passes over 0,
// which means "no timer" in the counters, and over the two fixed ids.
UINT NextDelayTimerId() {
  do ++g_lastDelayTimer;
  while (g_lastDelayTimer <= CSmartChannel::kGraceTimer);
  return g_lastDelayTimer;
}

// A level index for a type the strategy does not know: the walk starts at the first level.
int LevelOrFirst(const ChannelStrategy& strategy, DWORD type) {
  const int level = strategy.LevelOf(type);
  return level == ChannelStrategy::kNoLevel ? 0 : level;
}

}  // namespace

// Asks the configuration each time, so it can differ from `m_active`, which changes when the
// strategies are rebuilt. Without a configuration the side counts as passive.
bool CSmartChannel::IsActiveSide() const {
  BOOL active = FALSE;
  return m_config && SUCCEEDED(m_config->GetActive(&active)) && active;
}

// Keeps at most one request or hire per type under way: a second call while one runs returns true
// without asking again. True means that the type was asked for; the answer may already have come,
// even a failure.
bool CSmartChannel::Request(DWORD type) {
  if (!IsActiveSide()) return false;
  TypeCounters& counters = m_channels.Counters(type);
  if (counters.requested || counters.hiring) return true;
  const auto manager = ChannelMgr();
  // Counted before the call, because an answer that comes inside it is refused when `requested` is
  // zero.
  ++counters.requested;
  // The manager may hand a channel over (code 1) or report a failure (code 2) before it returns.
  if (manager && SUCCEEDED(manager->GetChannel(m_mgrCallback.get(), type, 0))) return true;
  // The guard is needed because an answer during the call may already have counted the request
  // off.
  if (counters.requested) --counters.requested;
  ++counters.failures;
  return false;
}

// Asks for all types of a level side by side and goes one level down if none of them could start.
// With levels {A, B} and {C} and A failed before, a successful request for B ends the walk and C
// is not asked for. Delays play no part here, and a start level past the end gives false.
bool CSmartChannel::RequestLevelsFrom(const ChannelStrategy& strategy, int level) {
  for (; level < strategy.LevelCount(); ++level) {
    bool underWay = false;
    for (const DWORD type : strategy.Level(level))
      if (!m_channels.Counters(type).failures && Request(type)) underWay = true;
    if (underWay) return true;
  }
  return false;
}

bool CSmartChannel::LevelHasRequested(const ChannelStrategy& strategy, int level) {
  const auto& types = strategy.Level(level);
  return std::any_of(types.begin(), types.end(), [&](DWORD type) {
    const TypeCounters& counters = m_channels.Counters(type);
    return counters.requested || counters.hiring;
  });
}

// Unlike LevelHasRequested, this also counts types that are still waiting for their delay timer,
// so a preferred level is not given up before its turn has come.
bool CSmartChannel::LevelHasWork(const ChannelStrategy& strategy, int level) {
  const auto& types = strategy.Level(level);
  return std::any_of(types.begin(), types.end(), [&](DWORD type) {
    const TypeCounters& counters = m_channels.Counters(type);
    return counters.requested || counters.hiring || counters.delayTimer;
  });
}

bool CSmartChannel::AnyRequestedOrHiring() const {
  return std::any_of(m_channels.counters.begin(), m_channels.counters.end(),
                     [](const auto& entry) { return entry.second.requested || entry.second.hiring; });
}

// Requests the types in passes of rising delay, then those on demand by level. Take A with delay
// 0, B with 500 and C with 2000. If A starts, B and C get timers of 500 and 2000. If A cannot
// start, B is asked for at once and C gets a timer of 2000 - 500 = 1500.
HRESULT CSmartChannel::ConnectPasses() {
  const auto& entries = m_creational.Entries();
  DWORD delay = 0;
  while (delay != ChannelStrategy::kOnDemand) {
    // Ends the search when each type has failed; an empty list ends here as well.
    if (std::all_of(entries.begin(), entries.end(),
                    [&](const StrategyEntry& e) { return m_channels.Counters(e.type).failures; }))
      return E_FAIL;
    bool underWay = false;
    for (const StrategyEntry& entry : entries)
      if (!m_channels.Counters(entry.type).failures && entry.delay == delay && Request(entry.type)) underWay = true;
    // A failure reported inside Request can lead to CloseAndNotify, and after that no timer may be
    // started.
    if (m_state == St::kClosed) return E_FAIL;
    if (underWay) {
      for (const StrategyEntry& entry : entries)
        if (!m_channels.Counters(entry.type).failures && entry.delay > delay &&
            entry.delay != ChannelStrategy::kOnDemand)
          StartDelayTimer(entry.type, entry.delay - delay);
      Write(u"SmChn[%u] Connect E1", m_sessionId);
      return S_OK;
    }
    // Picks the smallest delay above the present one. If there is none, kOnDemand remains and ends
    // the loop.
    DWORD next = ChannelStrategy::kOnDemand;
    for (const StrategyEntry& entry : entries)
      if (entry.delay > delay && entry.delay < next) next = entry.delay;
    delay = next;
  }
  // Reached when no type with a delay could be started. The on-demand types follow level by level,
  // so a lower level is not used while one above it has a request under way.
  for (int level = 0; level < m_creational.LevelCount(); ++level) {
    bool underWay = false;
    for (const DWORD type : m_creational.Level(level))
      if (m_creational.Find(type)->delay == ChannelStrategy::kOnDemand && !m_channels.Counters(type).failures &&
          Request(type))
        underWay = true;
    if (m_state == St::kClosed) return E_FAIL;
    if (underWay) {
      Write(u"SmChn[%u] Connect E2", m_sessionId);
      return S_OK;
    }
  }
  return E_FAIL;
}

// A timer that cannot be set counts as a failure of the type; otherwise connecting would wait for
// a request that is never made.
void CSmartChannel::StartDelayTimer(DWORD type, UINT delayMs) {
  const UINT id = NextDelayTimerId();
  if (Timer::SetOnceTimer(delayMs, m_timerSink.get(), id))
    m_channels.Counters(type).delayTimer = id;
  else
    ++m_channels.Counters(type).failures;
}

void CSmartChannel::RemoveDelayTimers() {
  for (auto& [type, counters] : m_channels.counters) {
    // Zeroing the id along with the kill makes a timer call that still arrives find no type in
    // OnDelayTimer.
    if (!counters.delayTimer) continue;
    (void)Timer::KillTimer(m_timerSink.get(), counters.delayTimer);
    counters.delayTimer = 0;
  }
}

// What a new channel means depends on the state; it is already in the held list here. When
// connected it is a latecomer, kept as a backup or trimmed away.
void CSmartChannel::OnHired(ILongCnnChannel* channel) {
  switch (m_state.load()) {
    case St::kConnecting:
      OnHiredWhileConnecting(channel);
      break;
    case St::kConnected:
      TrimBackups();
      break;
    case St::kBackingUp:
      TrimBackups();
      // Backing up ends when enough backups are hired, or when nothing is under way and no further
      // request can be started.
      if (m_channels.HiredBackupCount() >= int(BackupLimit()))
        SetState(St::kConnected);
      else if (!AnyRequestedOrHiring() && !RequestBackups())
        SetState(St::kConnected);
      break;
    case St::kBroken:
      // After a break the first hired channel is taken whatever its level, and the users are told
      // that they are connected again.
      m_channels.MakeCurrent(channel);
      RestartQualityTimer();
      NotifyConnected();
      if (m_state == St::kClosed) return;
      SetState(St::kConnected);
      MaintainBackups();
      break;
    case St::kSwitching:
      OnHiredWhileSwitching(channel);
      break;
    default:
      break;
  }
}

// The first hired channel is used at once, so users need not wait for the best one. The state
// stays kConnecting as long as a better level has work, and a better channel then takes over with
// a switch notice.
void CSmartChannel::OnHiredWhileConnecting(ILongCnnChannel* channel) {
  const ChannelStrategy& strategy = m_creational;
  // OnHireResult has already added the channel to the list, so a count of 1 means that it is the
  // first.
  const bool onlyHired =
      std::count_if(m_channels.held.begin(), m_channels.held.end(), [](const ComPtr<ILongCnnChannel>& held) {
        int state = 0;
        return SUCCEEDED(held->GetState(&state)) && state == ChannelState::kHired;
      }) == 1;
  if (onlyHired) {
    m_channels.MakeCurrent(channel);
    RestartQualityTimer();
    NotifyConnected();
    if (m_state == St::kClosed) return;
  }
  int level = strategy.LevelOf(ChannelHoldings::TypeOf(channel));
  // A type unknown to the strategy ranks behind all its levels.
  if (level == ChannelStrategy::kNoLevel) level = strategy.LevelCount();
  bool preferredUnderWay = false;
  for (int l = 0; l < level && !preferredUnderWay; ++l) preferredUnderWay = LevelHasWork(strategy, l);
  if (preferredUnderWay) {
    // Levels below the one reached are no longer worth starting. With a channel at level 1 and
    // level 0 pending, the timers of levels 2 and up are removed, while those of levels 0 and 1
    // run on.
    for (int l = level + 1; l < strategy.LevelCount(); ++l)
      for (const DWORD type : strategy.Level(l)) {
        TypeCounters& counters = m_channels.Counters(type);
        if (counters.delayTimer) (void)Timer::KillTimer(m_timerSink.get(), std::exchange(counters.delayTimer, 0));
      }
    TrimBackups();
    return;
  }
  RemoveDelayTimers();
  // Not the first channel, so the users are already connected and hear of a switch.
  if (channel != m_channels.current.get()) {
    m_channels.MakeCurrent(channel);
    NotifySwitched();
    if (m_state == St::kClosed) return;
  }
  SetState(St::kConnected);
  MaintainBackups();
}

void CSmartChannel::OnHiredWhileSwitching(ILongCnnChannel* channel) {
  const ChannelStrategy& strategy = m_switch;
  const DWORD type = ChannelHoldings::TypeOf(channel);
  // A channel of the current one's priority is no step forward in the switch; it serves as a spare
  // while the search goes on.
  if (strategy.PriorityOf(type) == strategy.PriorityOf(ChannelHoldings::TypeOf(m_channels.current.get()))) {
    TrimBackups();
    return;
  }
  int level = strategy.LevelOf(type);
  if (level == ChannelStrategy::kNoLevel) level = strategy.LevelCount();
  for (int l = 0; l < level; ++l) {
    // A better level may still deliver, so the move waits for it. With rollback nothing is trimmed
    // meanwhile, which keeps this channel and the old one held.
    if (!LevelHasWork(strategy, l)) continue;
    if (!m_rollback) TrimBackups();
    return;
  }
  RemoveDelayTimers();
  SwitchTo(channel, !m_rollback);
}

// Decides after a failure whether to wait, go on to the next level or give up. The counters must
// already show the failure. In the states without a case here, such as kConnected, it has no
// effect.
void CSmartChannel::OnRequestFailed(DWORD type) {
  switch (m_state.load()) {
    case St::kConnecting:
      OnFailedWhileConnecting(type);
      break;
    case St::kBackingUp:
      // A failed backup request ends the backing up once nothing else is under way; the current
      // channel goes on without the missing backup.
      if (m_creational.PriorityOf(type) == m_creational.PriorityOf(ChannelHoldings::TypeOf(m_channels.current.get())) &&
          !AnyRequestedOrHiring())
        SetState(St::kConnected);
      break;
    case St::kBroken: {
      const int level = LevelOrFirst(m_creational, type);
      for (int l = 0; l < level; ++l)
        if (LevelHasRequested(m_creational, l)) return;
      for (const DWORD levelType : m_creational.Level(level)) {
        const TypeCounters& counters = m_channels.Counters(levelType);
        // A type of this level that has not failed, or that still has something under way, keeps
        // the level alive, so the next one is not asked yet.
        if (!counters.failures || counters.requested || counters.hiring || counters.delayTimer) return;
      }
      if (RequestLevelsFrom(m_creational, level + 1)) return;
      CloseAndNotify(SmartChannelCloseReason::kChannelLost);
      break;
    }
    case St::kSwitching: {
      const int level = LevelOrFirst(m_switch, type);
      for (int l = 0; l <= level && l < m_switch.LevelCount(); ++l)
        if (LevelHasRequested(m_switch, l)) return;
      if (RequestLevelsFrom(m_switch, level + 1)) return;
      // No level has anything left to offer: the switch is given up and the old channel, which is
      // still current, stays in use.
      SetState(St::kConnected);
      MaintainBackups();
      break;
    }
    default:
      break;
  }
}

// Walks down from the failed level until it finds something to wait for or reaches the level of
// the best channel already hired. If level 0 fails and the best is at level 1, level 0 gets its
// remaining chances first, then the channel at level 1 is settled on.
void CSmartChannel::OnFailedWhileConnecting(DWORD type) {
  const ChannelStrategy& strategy = m_creational;
  const int failedLevel = LevelOrFirst(strategy, type);
  for (int l = 0; l < failedLevel; ++l)
    if (LevelHasRequested(strategy, l)) return;
  ILongCnnChannel* best = m_channels.BestHired(strategy);
  const int bestLevel = best ? strategy.LevelOf(ChannelHoldings::TypeOf(best)) : ChannelStrategy::kNoLevel;
  for (int level = failedLevel; level < strategy.LevelCount(); ++level) {
    if (best && bestLevel <= level) {
      if (best != m_channels.current.get()) {
        m_channels.MakeCurrent(best);
        NotifySwitched();
        if (m_state == St::kClosed) return;
      }
      SetState(St::kConnected);
      MaintainBackups();
      return;
    }
    if (WaitOnLevel(level)) return;
  }
  // No hired channel and nothing left to ask for: the attempt ends with the notice that no channel
  // could be established.
  CloseAndNotify(SmartChannelCloseReason::kNoChannel);
}

// Returns true if the level is worth waiting for. A running request is enough; otherwise delayed
// types are brought forward, and the on-demand ones come last.
bool CSmartChannel::WaitOnLevel(int level) {
  const ChannelStrategy& strategy = m_creational;
  if (LevelHasRequested(strategy, level)) return true;
  DWORD soonest = ChannelStrategy::kOnDemand;
  // With timers pending for delays 500, 500 and 2000, the first two types are requested now and
  // the third keeps its timer.
  for (const DWORD type : strategy.Level(level))
    if (m_channels.Counters(type).delayTimer) soonest = std::min(soonest, strategy.Find(type)->delay);
  bool underWay = false;
  // The soonest delayed group of the level is asked for at once.
  for (const DWORD type : strategy.Level(level)) {
    TypeCounters& counters = m_channels.Counters(type);
    if (!counters.delayTimer || strategy.Find(type)->delay != soonest) continue;
    (void)Timer::KillTimer(m_timerSink.get(), std::exchange(counters.delayTimer, 0));
    if (Request(type)) underWay = true;
  }
  if (underWay) return true;
  for (const DWORD type : strategy.Level(level))
    if (strategy.Find(type)->delay == ChannelStrategy::kOnDemand && !m_channels.Counters(type).failures &&
        Request(type))
      underWay = true;
  return underWay;
}

// Leaves the smart channel in kBackingUp if backup requests are under way and in kConnected
// otherwise. Delay timers go first, as the search for a current channel is over.
void CSmartChannel::MaintainBackups() {
  RemoveDelayTimers();
  const StrategyEntry* entry = m_creational.Find(ChannelHoldings::TypeOf(m_channels.current.get()));
  if (entry && entry->needBackup && m_channels.HiredBackupCount() < int(BackupLimit())) {
    // Set before the requests, so an answer that arrives inside them is treated as one for a
    // backup.
    SetState(St::kBackingUp);
    if (RequestBackups()) return;
  }
  SetState(St::kConnected);
}

// Backups come from the current channel's own level. A type that failed before is skipped, except
// the current one's, which has shown that it works.
bool CSmartChannel::RequestBackups() {
  const DWORD currentType = ChannelHoldings::TypeOf(m_channels.current.get());
  const int level = m_creational.LevelOf(currentType);
  if (level == ChannelStrategy::kNoLevel) return false;
  bool counted = false;
  for (const DWORD type : m_creational.Level(level)) {
    const TypeCounters& counters = m_channels.Counters(type);
    if (counters.failures && type != currentType) continue;
    if (counters.hiring || Request(type)) counted = true;
  }
  return counted;
}

// Drops the worst backups until the limit plus the current channel remain. With limit 1 and held
// priorities 1 (current), 2 and 3, two are kept and the one with 3 goes. A higher number is worse,
// and of equals the one listed first is dropped.
void CSmartChannel::TrimBackups() {
  const ChannelStrategy& strategy = StrategyInUse();
  const std::size_t keep = std::size_t(BackupLimit()) + 1;
  while (m_channels.held.size() > keep) {
    auto worst = m_channels.held.end();
    int worstPriority = 0;
    for (auto it = m_channels.held.begin(); it != m_channels.held.end(); ++it) {
      if (*it == m_channels.current) continue;
      const int priority = strategy.PriorityOf(ChannelHoldings::TypeOf(it->get()));
      if (worst == m_channels.held.end() || priority > worstPriority) {
        worst = it;
        worstPriority = priority;
      }
    }
    if (worst == m_channels.held.end()) return;
    // The erase below would otherwise release the channel before Drop can use it.
    const ComPtr<ILongCnnChannel> dropped = *worst;
    m_channels.held.erase(worst);
    m_channels.Drop(dropped, 3);
  }
}

// Moves to the next level after the current one in the switch strategy, with a held channel if
// there is one and by new requests if not. Null keeps the stored strategy, which is how
// CheckQuality calls it. A switch already under way gives S_OK and is not restarted.
HRESULT CSmartChannel::SwitchChn(IBaseData* strategy) {
  if (m_state == St::kSwitching) return S_OK;
  Write(u"SmChn[%u] SwitchChn S", m_sessionId);
  if (!m_config || !m_channels.current) return E_ACCESSDENIED;
  const ComPtr<CSmartChannel> self(this);
  // Reset on each switch, so an earlier request for rollback does not carry over.
  m_rollback = false;
  if (strategy) {
    ComPtr<IBaseArray> entries;
    if (FAILED(strategy->GetArray(u"arCnnStrategyConfig", entries.Put())) || !m_switch.Build(entries.get()))
      return E_FAIL;
    BOOL rollback = FALSE;
    if (SUCCEEDED(strategy->GetBool(u"bRollback", &rollback))) m_rollback = rollback != FALSE;
  }
  RemoveDelayTimers();
  const int nextLevel = m_switch.LevelAfter(m_switch.PriorityOf(ChannelHoldings::TypeOf(m_channels.current.get())));
  if (nextLevel < m_switch.LevelCount()) {
    const auto& types = m_switch.Level(nextLevel);
    // Walks over a copy, since SwitchTo takes channels out of the held list.
    for (const auto& held : Channels(m_channels.held)) {
      if (held == m_channels.current ||
          std::find(types.begin(), types.end(), ChannelHoldings::TypeOf(held.get())) == types.end())
        continue;
      SwitchTo(held.get(), true);
      Write(u"SmChn[%u] SwitchChn E1", m_sessionId);
      return S_OK;
    }
  }
  // Set before the requests, so that OnHired and OnRequestFailed treat their answers as part of
  // the switch.
  SetState(St::kSwitching);
  if (RequestLevelsFrom(m_switch, nextLevel)) {
    Write(u"SmChn[%u] SwitchChn E3", m_sessionId);
    return S_OK;
  }
  // Answers inside the requests may have closed the smart channel; going on would set it back to
  // kConnected.
  if (m_state == St::kClosed) return E_FAIL;
  SetState(St::kConnected);
  MaintainBackups();
  Write(u"SmChn[%u] SwitchChn E2", m_sessionId);
  return E_FAIL;
}

// Works with channels that are already hired and does not request new ones; without a match it
// fails and the current channel stays. It is refused in every state but kConnected, so also while
// backups are being made.
HRESULT CSmartChannel::SwitchToConnector(WORD connectionType) {
  if (m_state != St::kConnected) return E_ACCESSDENIED;
  const ComPtr<CSmartChannel> self(this);
  if (ChannelHoldings::TypeOf(m_channels.current.get()) == connectionType) {
    m_channels.DropOtherTypes();
    return S_OK;
  }
  // A copy again, as dropping the other types changes the held list.
  for (const auto& held : Channels(m_channels.held)) {
    int state = 0;
    if (ChannelHoldings::TypeOf(held.get()) != connectionType || FAILED(held->GetState(&state)) ||
        state != ChannelState::kHired)
      continue;
    m_channels.MakeCurrent(held.get());
    NotifySwitched();
    m_channels.DropOtherTypes();
    MaintainBackups();
    return S_OK;
  }
  return E_FAIL;
}
