// What reaches a smart channel from outside: the channel manager's call-backs, its channels'
// events and its timers.
#include <algorithm>

#include "common/timer.h"
#include "helpers/bound_method.h"
#include "interfaces/long_connection_config.h"
#include "port/post_to_main.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "smart/channel_hired.h"
#include "smart/smart_channel_adapters.h"
#include "smart/smart_channel_log.h"
#include "smart/smart_channel_object.h"

using smart_channel_log::Write;
namespace St = SmartChannelState;

namespace {

// Set while any smart channel's timer call runs; a timer call meanwhile is dropped.
bool g_inTimerCall = false;

// Missing data, a missing key and a key that holds a null pointer all give E_INVALIDARG, so after
// S_OK a caller may use the channel without a test of its own.
[[nodiscard]] HRESULT ReadChannel(IBaseData* data, ComPtr<ILongCnnChannel>& channel) {
  if (!data || FAILED(data->GetUnknown(LongCnnKey::kFeedbackChannel, uuidof<ILongCnnChannel>(), channel.putVoid())) ||
      !channel)
    return E_INVALIDARG;
  return S_OK;
}

}  // namespace

HRESULT CSmartChannel::OnChnMgrCallback(LONG code, IBaseData* data) {
  // Late answers of the manager are refused once the state is kClosed, so they cannot start
  // another hire.
  if (m_state == St::kClosed) return E_ACCESSDENIED;
  // A handler may end in a sink call that releases the last outside reference; this one keeps the
  // object alive until the handler returns.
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

// Turns one outstanding request into one hire under way: the counters of the type go from
// requested 1, hiring 0 to requested 0, hiring 1. A channel of a type with no request outstanding
// is refused before anything is counted.
HRESULT CSmartChannel::OnChannelProvided(IBaseData* data) {
  ComPtr<ILongCnnChannel> channel;
  if (FAILED(ReadChannel(data, channel))) return E_INVALIDARG;
  const DWORD type = TypeOf(channel.get());
  if (!type || !Counters(type).requested) return E_FAIL;
  --Counters(type).requested;
  // A channel that cannot be hired counts as a failed request, so connecting goes on.
  if (FAILED(channel->Advise(m_channelSink.get()))) {
    ++Counters(type).failures;
    OnRequestFailed(type);
    return E_FAIL;
  }
  // Listed and counted before Hire, because OnHireResult on the active side accepts a channel only
  // if it finds it in this list with a hiring count above zero.
  m_hiring.push_back({channel, type, true});
  ++Counters(type).hiring;
  if (SUCCEEDED(channel->Hire())) return S_OK;
  const auto hiring = std::find_if(m_hiring.begin(), m_hiring.end(),
                                   [&](const HiringChannel& h) { return h.channel == channel && h.outstanding; });
  // The entry stays listed but is no longer outstanding: a hire result that comes later finds no
  // match, and LoseHiring does not count the same failure twice.
  if (hiring != m_hiring.end()) hiring->outstanding = false;
  --Counters(type).hiring;
  ++Counters(type).failures;
  (void)channel->Unadvise(m_channelSink.get());
  OnRequestFailed(type);
  return E_FAIL;
}

HRESULT CSmartChannel::OnGetChannelFailed(IBaseData* data) {
  WORD type = 0;
  if (!data || FAILED(data->GetWord(LongCnnKey::kFeedbackFailedConnectorType, &type))) return E_INVALIDARG;
  TypeCounters& counters = Counters(type);
  // Without an outstanding request the report is refused; counting it would take `requested` below
  // zero.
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
      FAILED(data->GetMem(LongCnnKey::kNoticeBindInfo, bindInfo.put())))
    return E_INVALIDARG;
  const ComPtr<ISmartChannelSetupSink> sink = m_setupSink;
  return sink ? sink->OnConnectorInfo(connectorId, bindInfo.get()) : E_FAIL;
}

// The meaning depends on the side. On the passive side success tells that the peer hired a
// channel, which is then held; on the active side the result answers this side's own Hire and must
// match an outstanding entry.
HRESULT CSmartChannel::OnHireResult(IBaseData* data) {
  ComPtr<ILongCnnChannel> channel;
  BYTE code = 0;
  if (FAILED(ReadChannel(data, channel)) || FAILED(data->GetByte(LongCnnKey::kHireErrorCode, &code)))
    return E_INVALIDARG;
  const DWORD type = TypeOf(channel.get());
  if (!type) return E_FAIL;
  if (!IsActiveSide()) {
    if (code != HireCode::kSuccess) return S_OK;
    // A repeated report for a held channel must not advise or list it a second time.
    if (!IsHeld(channel.get())) {
      (void)channel->Advise(m_channelSink.get());
      m_held.push_back(channel);
    }
    if (m_state == St::kBroken && !m_temporary) RescuePackets();
    return S_OK;
  }
  const auto hiring = std::find_if(m_hiring.begin(), m_hiring.end(),
                                   [&](const HiringChannel& h) { return h.channel == channel && h.outstanding; });
  if (hiring == m_hiring.end() || !Counters(type).hiring) return E_FAIL;
  m_hiring.erase(hiring);
  --Counters(type).hiring;
  if (code == HireCode::kSuccess) {
    // Held before OnHired, which while connecting counts the hired channels in this list to find
    // out whether this is the first.
    m_held.push_back(channel);
    OnHired(channel.get());
    return S_OK;
  }
  ++Counters(type).failures;
  (void)channel->Unadvise(m_channelSink.get());
  if (code == HireCode::kNoSession)
    CloseAndNotify(SmartChannelCloseReason::kPeerClosed);
  else
    OnRequestFailed(type);
  return S_OK;
}

// The passive side learns the peer's choice from the traffic: data on a channel other than the
// current one makes that channel current. The active side makes its own choice, so there the data
// is just passed on.
HRESULT CSmartChannel::OnChnRecvData(IBaseData* header, const BYTE* data, DWORD length, ILongCnnChannel* channel) {
  if (!header || !channel || (!data && length)) return E_INVALIDARG;
  if (channel != CurrentChannel().get()) {
    if (!m_configured) return E_FAIL;
    if (!m_active) {
      WORD command = 0;
      // For the realtime command the change of channel is posted to the main thread, while the
      // data itself still goes to the sinks in this call, possibly before the change.
      if (m_realtimeRecv && SUCCEEDED(header->GetWord(PeerHeaderKey::kCmd, &command)) && command == m_realtimeCmd) {
        Write(u"通道切换换到主线程处理");
        PostFollow(channel);
      } else {
        Follow(channel);
      }
    }
  }
  for (const auto& sink : UserSinks()) (void)sink->OnSmChnRecvData(this, header, data, length);
  return S_OK;
}

// The posted step holds both the smart channel and the channel until it runs.
void CSmartChannel::PostFollow(ILongCnnChannel* channel) {
  (void)port::PostToMain(
      ComPtr<CSmartChannel>(this), [channel = ComPtr<ILongCnnChannel>(channel)](CSmartChannel& self) {
        // Things may have changed since the post. If three such packets were queued, the first
        // step makes the channel current and the other two find nothing to do, so the users hear
        // of one switch.
        if (self.m_state != St::kClosed && self.IsHeld(channel.get()) && channel.get() != self.m_current.get())
          self.Follow(channel.get());
      });
}

void CSmartChannel::Follow(ILongCnnChannel* channel) {
  const ComPtr<CSmartChannel> self(this);
  MakeCurrent(channel);
  if (m_state == St::kInitial || m_state == St::kBroken) {
    // Set before the notice, so a sink that asks GetState sees 2, and a sink that calls Close is
    // not overruled afterwards.
    SetState(St::kConnected);
    NotifyConnected();
  } else {
    NotifySwitched();
  }
}

HRESULT CSmartChannel::OnChnSendReady(ILongCnnChannel* channel) {
  if (channel && channel == m_current.get())
    for (const auto& sink : UserSinks()) (void)sink->OnSmChnSendReady(this);
  return S_OK;
}

HRESULT CSmartChannel::OnChnNotice(DWORD value, ILongCnnChannel* channel) {
  if (channel && channel == m_current.get())
    for (const auto& sink : UserSinks()) (void)sink->OnSmChnNotice(this, value);
  return S_OK;
}

// Goes from the mildest case to the worst: a lost hire goes to LoseHiring, the passive side has
// its own path, a lost backup is replaced, a lost current channel gives way to the best hired one,
// and after that new channels are requested or the connection is closed.
HRESULT CSmartChannel::OnChnClosed(IBaseData*, ILongCnnChannel* channel) {
  Write(u"SmChn[%u] OnChnClose", m_sessionId);
  if (!channel) return E_INVALIDARG;
  const ComPtr<CSmartChannel> self(this);
  const ComPtr<ILongCnnChannel> closed(channel);
  if (!TakeHeld(channel)) return LoseHiring(channel, true);
  Drop(closed, 4);
  const bool wasCurrent = channel == m_current.get();
  if (!m_configured || !IsActiveSide()) {
    OnPassiveLoss(channel, wasCurrent, true);
    return S_OK;
  }
  if (!wasCurrent) {
    MaintainBackups();
    return S_OK;
  }
  if (ILongCnnChannel* best = BestHired(m_creational)) {
    MakeCurrent(best);
    NotifySwitched();
    // A sink may have closed the smart channel during the notice; MaintainBackups would set the
    // state back.
    if (m_state != St::kClosed) MaintainBackups();
    return S_OK;
  }
  BOOL treatAsClose = TRUE;
  if (SUCCEEDED(m_config->GetTreatCnnBrokeAsCnnClose(&treatAsClose)) && !treatAsClose) {
    SetState(St::kBroken);
    NotifyBroken();
    if (m_state == St::kClosed) return S_OK;
    // The search starts at the lost channel's own level. With three levels and a loss at level 1,
    // levels 1 and 2 are tried and level 0 is not.
    const int level = m_creational.LevelOf(TypeOf(channel));
    if (RequestLevelsFrom(m_creational, level == ChannelStrategy::kNoLevel ? 0 : level)) return S_OK;
  }
  CloseAndNotify(SmartChannelCloseReason::kChannelLost);
  return S_OK;
}

HRESULT CSmartChannel::OnChnFired(BYTE reason, ILongCnnChannel* channel) {
  Write(u"SmChn[%u] OnChnFire", m_sessionId);
  if (!channel) return E_INVALIDARG;
  const ComPtr<CSmartChannel> self(this);
  if (!TakeHeld(channel)) return LoseHiring(channel, false);
  (void)channel->Unadvise(m_channelSink.get());
  if (reason == 1) {
    CloseAndNotify(SmartChannelCloseReason::kPeerClosed);
    return S_OK;
  }
  if (m_configured && IsActiveSide()) return S_OK;
  const bool lostCurrent = channel == m_current.get();
  // The peer moved on and may already have dropped what was sent here: follow it on a
  // channel it still holds at once, rather than send into the fired one until it speaks.
  if (ILongCnnChannel* next = lostCurrent ? HiredToFollow() : nullptr)
    Follow(next);
  else
    OnPassiveLoss(channel, lostCurrent, false);
  return S_OK;
}

void CSmartChannel::OnPassiveLoss(ILongCnnChannel* channel, bool lostCurrent, bool decideClose) {
  if (lostCurrent) {
    if (std::any_of(m_held.begin(), m_held.end(),
                    [](const ComPtr<ILongCnnChannel>& held) { return IsHired(held.get()); })) {
      // The peer may go on on another channel: give it time to show which.
      (void)Timer::KillTimer(m_timerSink.get(), kGraceTimer);
      // Success leaves the decision to OnGraceTimer, which does nothing if a hired channel has
      // become current by then. When no timer can be set, the loss is settled at once below.
      if (Timer::SetOnceTimer(kGracePeriodMs, m_timerSink.get(), kGraceTimer)) return;
      RescuePackets();
    }
    CloseOrBreak(decideClose);
    return;
  }
  if (channel == m_temporary.get()) {
    SetCurrent(std::exchange(m_temporary, nullptr));
    RescuePackets();
  }
}

// With `decideClose` false the result is the broken state. With true the configuration chooses,
// and a missing configuration or a failed read counts as a wish to close.
void CSmartChannel::CloseOrBreak(bool decideClose) {
  BOOL treatAsClose = TRUE;
  if (decideClose && (!m_config || FAILED(m_config->GetTreatCnnBrokeAsCnnClose(&treatAsClose)) || treatAsClose)) {
    CloseAndNotify(SmartChannelCloseReason::kChannelLost);
    return;
  }
  SetState(St::kBroken);
  NotifyBroken();
}

HRESULT CSmartChannel::LoseHiring(ILongCnnChannel* channel, bool fireAsClosed) {
  const auto found = std::find_if(m_hiring.begin(), m_hiring.end(),
                                  [&](const HiringChannel& h) { return h.channel.get() == channel; });
  if (found == m_hiring.end()) return E_INVALIDARG;
  // Copied because the erase invalidates `found`, while the type and the flag are still needed
  // below.
  const HiringChannel lost = *found;
  m_hiring.erase(found);
  (void)channel->Unadvise(m_channelSink.get());
  if (fireAsClosed) (void)channel->Fire(4);
  // No hire result will come for it: count the request as failed, so connecting goes on.
  if (lost.outstanding) {
    --Counters(lost.type).hiring;
    ++Counters(lost.type).failures;
    OnRequestFailed(lost.type);
  }
  return S_OK;
}

void CSmartChannel::OnTimer(UINT id) {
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

void CSmartChannel::OnDelayTimer(UINT id) {
  if (m_state == St::kConnected) {
    RemoveDelayTimers();
    return;
  }
  const auto found = std::find_if(m_counters.begin(), m_counters.end(),
                                  [&](const auto& entry) { return entry.second.delayTimer == id; });
  if (found == m_counters.end()) return;
  // Cleared before the request, since OnRequestFailed takes a type with a delay timer for one that
  // still has work to come.
  found->second.delayTimer = 0;
  // A request that cannot even start is a failure of its type like any other.
  if (!Request(found->first) && IsActiveSide()) OnRequestFailed(found->first);
}

void CSmartChannel::OnGraceTimer() {
  if (IsHired(m_current.get())) return;
  if (!m_temporary) RescuePackets();
  CloseOrBreak(true);
}

void CSmartChannel::CheckQuality() {
  const auto current = m_current;
  if (!current || !m_config) return;
  BYTE sendLossLimit = 255;
  BYTE recvLossLimit = 255;
  DWORD sendFlowLimit = 0xFFFFFFFF;
  DWORD recvFlowLimit = 0xFFFFFFFF;
  if (FAILED(m_config->GetSendPacketLossRateThreshold(&sendLossLimit))) sendLossLimit = 255;
  if (FAILED(m_config->GetRecvPacketLossRateThreshold(&recvLossLimit))) recvLossLimit = 255;
  if (FAILED(m_config->GetSendFlowRateThreshold(&sendFlowLimit))) sendFlowLimit = 0xFFFFFFFF;
  if (FAILED(m_config->GetRecvFlowRateThreshold(&recvFlowLimit))) recvFlowLimit = 0xFFFFFFFF;
  ComPtr<IBaseData> quality;
  if (FAILED(current->GetQualityInfo(quality.put())) || !quality) return;
  // A rate equal to the limit counts as bad: with a limit of 20, a rate of 20 moves to another
  // channel and 19 does not. 255 switches the test off, and a rate that the channel does not
  // report is ignored.
  const auto lossAtLeast = [&](const char16_t* key, BYTE limit) {
    BYTE rate = 0;
    return limit != 255 && SUCCEEDED(quality->GetByte(key, &rate)) && rate >= limit;
  };
  const auto flowBelow = [&](const char16_t* key, DWORD limit) {
    DWORD flow = 0;
    return limit != 0xFFFFFFFF && SUCCEEDED(quality->GetDword(key, &flow)) && flow < limit;
  };
  if (lossAtLeast(LongCnnKey::kSendPLLossRate, sendLossLimit) ||
      lossAtLeast(LongCnnKey::kRecvPLLossRate, recvLossLimit) || flowBelow(LongCnnKey::kAvSendFlux, sendFlowLimit) ||
      flowBelow(LongCnnKey::kAvRecvFlux, recvFlowLimit))
    (void)SwitchChn(nullptr);
}
