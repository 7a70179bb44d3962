// The smart channel's two interfaces, its life cycle and its notices to the users.
#include "smart/smart_channel_object.h"

#include <algorithm>

#include "common/timer.h"
#include "helpers/bound_method.h"
#include "helpers/peer_identity.h"
#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"
#include "smart/smart_channel_adapters.h"
#include "smart/smart_channel_log.h"

using smart_channel_log::Write;

HRESULT CreateSmartChannel(ISmartChannelSetup** setup) {
  if (!setup) return E_POINTER;
  *setup = nullptr;
  const ComPtr<CSmartChannel> channel = CSmartChannel::Create(peerway::PlatformService);
  return channel->QueryInterface(uuidof<ISmartChannelSetup>(), reinterpret_cast<void**>(setup));
}

ComPtr<CSmartChannel> CSmartChannel::Create(ServiceSource services) { return ComObject::create(std::move(services)); }

CSmartChannel::CSmartChannel() : CSmartChannel(peerway::PlatformService) {}

CSmartChannel::CSmartChannel(ServiceSource services)
    : m_services(std::move(services)),
      m_mgrCallback(peerway::CChnMgrCallbackAdapter<CSmartChannel>::create(this, &CSmartChannel::OnChnMgrCallback)),
      m_channelSink(peerway::CChannelSinkAdapter<CSmartChannel>::create(this)),
      m_timerSink(peerway::CTimerAdapter<CSmartChannel>::create(this, &CSmartChannel::OnTimer)) {}

CSmartChannel::~CSmartChannel() {
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  DropAll(1);
  if (m_registered)
    if (const auto manager = ChannelMgr()) (void)manager->Unregister(m_mgrCallback.get());
  m_mgrCallback->Detach();
  m_channelSink->Detach();
  m_timerSink->Detach();
}

HRESULT CSmartChannel::AdviseSetupSink(ISmartChannelSetupSink* sink) {
  if (!sink) return E_INVALIDARG;
  if (m_setupSink && m_setupSink.get() != sink) return E_ACCESSDENIED;
  m_setupSink = sink;
  return S_OK;
}

HRESULT CSmartChannel::UnadviseSetupSink(ISmartChannelSetupSink* sink) {
  if (!sink) return E_INVALIDARG;
  if (m_setupSink.get() == sink) m_setupSink.reset();
  return S_OK;
}

HRESULT CSmartChannel::BuildStrategies(ILongConnectionConfig* config) {
  ComPtr<IBaseArray> entries;
  BOOL active = FALSE;
  if (FAILED(config->GetCreationalConfig(entries.put())) || !m_creational.Build(entries.get())) return E_FAIL;
  if (FAILED(config->GetActive(&active))) return E_FAIL;
  if (active && (FAILED(config->GetSwitchConfig(entries.put())) || !m_switch.Build(entries.get()))) return E_FAIL;
  m_active = active != FALSE;
  BOOL realtime = FALSE;
  WORD command = 0;
  if (SUCCEEDED(config->GetRealtimeRecv(&realtime, &command))) {
    m_realtimeRecv = realtime != FALSE;
    m_realtimeCmd = command;
  }
  return S_OK;
}

ComPtr<ILongCnnChannelMgr> CSmartChannel::ChannelMgr() const { return FindService<ILongCnnChannelMgr>(m_services); }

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
  m_configured = true;
  Write(u"SmChn[%u] SetConfig E", m_sessionId);
  return S_OK;
}

HRESULT CSmartChannel::NotifyConfigChanged() {
  Write(u"SmChn[%u] NotifyConfigChanged S", m_sessionId);
  if (!m_config || FAILED(BuildStrategies(m_config.get()))) return E_FAIL;
  Write(u"SmChn[%u] NotifyConfigChanged E", m_sessionId);
  return S_OK;
}

HRESULT CSmartChannel::Connect() {
  Write(u"SmChn[%u] Connect S", m_sessionId);
  BOOL active = FALSE;
  BOOL handShaked = FALSE;
  if (!m_config || FAILED(m_config->GetActive(&active)) || !active || FAILED(m_config->GetHandShaked(&handShaked)) ||
      !handShaked || m_state != SmartChannelState::kInitial)
    return E_ACCESSDENIED;
  const ComPtr<CSmartChannel> self(this);
  RemoveDelayTimers();
  SetState(SmartChannelState::kConnecting);
  return ConnectPasses();
}

HRESULT CSmartChannel::PreConnect(WORD connectorId, IBuffer* bindInfo) {
  Write(u"SmChn[%u] PreConnect S", m_sessionId);
  if (!m_config) return E_ACCESSDENIED;
  const auto manager = ChannelMgr();
  if (!manager) return E_FAIL;
  const ComPtr<CSmartChannel> self(this);
  if (connectorId || bindInfo) {
    if (FAILED(manager->PreCreate(m_mgrCallback.get(), connectorId, bindInfo))) return E_FAIL;
    Write(u"SmChn[%u] PreConnect E2", m_sessionId);
    return S_OK;
  }
  if (FAILED(manager->PreCreate(m_mgrCallback.get(), 0, nullptr))) return S_FALSE;
  Write(u"SmChn[%u] PreConnect E1", m_sessionId);
  return S_OK;
}

HRESULT CSmartChannel::Send(IBaseData* sendInfo, const BYTE* data, DWORD length) {
  if (!m_configured) return E_ACCESSDENIED;
  if (!sendInfo || !data || !length) return E_INVALIDARG;
  const auto current = CurrentChannel();
  return current ? current->Send(sendInfo, data, length) : E_ACCESSDENIED;
}

HRESULT CSmartChannel::Advise(ISmartChannelSink* sink) {
  if (!sink) return E_INVALIDARG;
  std::lock_guard lock(m_sinkLock);
  if (std::find(m_sinks.begin(), m_sinks.end(), ComPtr<ISmartChannelSink>(sink)) == m_sinks.end())
    m_sinks.emplace_back(sink);
  return S_OK;
}

HRESULT CSmartChannel::Unadvise(ISmartChannelSink* sink) {
  if (!sink) return E_INVALIDARG;
  ComPtr<ISmartChannelSink> removed;  // released outside the lock
  std::lock_guard lock(m_sinkLock);
  const auto found = std::find(m_sinks.begin(), m_sinks.end(), ComPtr<ISmartChannelSink>(sink));
  if (found != m_sinks.end()) {
    removed = std::move(*found);
    m_sinks.erase(found);
  }
  return S_OK;
}

HRESULT CSmartChannel::Close() {
  Write(u"SmChn[%u] Close S", m_sessionId);
  if (!m_config) return E_ACCESSDENIED;
  const ComPtr<CSmartChannel> self(this);
  if (const auto current = CurrentChannel()) (void)current->SetRealtimeRecv(FALSE);
  DropAll(1);
  SetState(SmartChannelState::kClosed);
  if (m_registered)
    if (const auto manager = ChannelMgr()) (void)manager->Unregister(m_mgrCallback.get());
  m_registered = false;
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  for (auto& [type, counters] : m_counters) counters.delayTimer = 0;
  Write(u"SmChn[%u] Close S", m_sessionId);
  return S_OK;
}

HRESULT CSmartChannel::GetState(int* state) {
  if (!state) return E_INVALIDARG;
  *state = m_state;
  return S_OK;
}

HRESULT CSmartChannel::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

void CSmartChannel::SetState(int state) {
  const int old = m_state.exchange(state);
  if (old != state && state != SmartChannelState::kConnected && state != SmartChannelState::kBackingUp)
    Write(u"SmChn[%u]从 %d 向 %d 状态切换", m_sessionId, old, state);
}

std::vector<ComPtr<ISmartChannelSink>> CSmartChannel::UserSinks() {
  std::lock_guard lock(m_sinkLock);
  return m_sinks;
}

ComPtr<IBaseData> CSmartChannel::CurrentInfo() const {
  ComPtr<IBaseData> info;
  const auto current = CurrentChannel();
  if (!current || FAILED(current->GetConnectionInfo(info.put())) || !info) (void)BaseData::CreateData(info.put());
  return info;
}

void CSmartChannel::NotifyConnected() {
  Write(u"SmChn[%u] 连接建立通知 S", m_sessionId);
  const auto info = CurrentInfo();
  for (const auto& sink : UserSinks()) (void)sink->OnSmChnConnected(this, info.get());
  Write(u"SmChn[%u] 连接建立通知 E", m_sessionId);
}

void CSmartChannel::NotifySwitched() {
  Write(u"SmChn[%u] 通道切换通知 S", m_sessionId);
  const auto info = CurrentInfo();
  for (const auto& sink : UserSinks()) (void)sink->OnSmChnSwitched(this, info.get());
  Write(u"SmChn[%u] 通道切换通知 E", m_sessionId);
}

void CSmartChannel::NotifyBroken() {
  Write(u"SmChn[%u] 连接断开通知 S", m_sessionId);
  for (const auto& sink : UserSinks()) (void)sink->OnSmChnBroken(this);
  Write(u"SmChn[%u] 连接断开通知 E", m_sessionId);
}

void CSmartChannel::NotifyClosed(DWORD reason) {
  Write(u"SmChn[%u] 连接关闭通知 S", m_sessionId);
  for (const auto& sink : UserSinks()) (void)sink->OnSmChnConnectionClosed(this, reason);
  Write(u"SmChn[%u] 连接关闭通知 E", m_sessionId);
}

void CSmartChannel::CloseAndNotify(DWORD reason) {
  (void)Close();
  NotifyClosed(reason);
}
