// CSmartChannel: the smart channel of one long connection (smart/smart_channel.h). Only the
// active side requests channels; the passive side takes the channels the peer hires and
// follows the channel on which the peer sends.
//
// Everything runs on the main thread except OnChnRecvData (and Send in a long connection's
// cross-thread mode), which may come from a channel's receive thread: those read only the
// current channel, the settings cached at SetConfig and the user sink list under its lock.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "helpers/locked_sinks.h"
#include "interfaces/peer_channel.h"
#include "shared/service_source.h"
#include "smart/channel_holdings.h"
#include "smart/channel_strategy.h"
#include "smart/smart_channel.h"

namespace peerway {
template <typename Owner>
class CTimerAdapter;
template <typename Owner>
class CChnMgrCallbackAdapter;
template <typename Owner>
class CChannelSinkAdapter;
}  // namespace peerway

class ZV_TEST_API CSmartChannel
    : public ComObject<CSmartChannel, AtomicCount, ISmartChannel, ISmartChannelSetup, ClassInfoStub> {
 public:
  // Timer ids; delay timers take ids from 3 upward.
  static constexpr UINT kQualityTimer = 1;
  static constexpr UINT kGraceTimer = 2;
  static constexpr UINT kQualityPeriodMs = 10000;
  static constexpr UINT kGracePeriodMs = 5000;

  // The channel manager comes through `services` (tests put fakes in front of the core).
  static ComPtr<CSmartChannel> Create(ServiceSource services);

  // ISmartChannelSetup
  HRESULT AdviseSetupSink(ISmartChannelSetupSink* sink) override;
  HRESULT UnadviseSetupSink(ISmartChannelSetupSink* sink) override;
  HRESULT SetConfig(ILongConnectionConfig* config) override;
  HRESULT NotifyConfigChanged() override;
  HRESULT Connect() override;
  HRESULT PreConnect(WORD connectorId, IBuffer* bindInfo) override;
  // ISmartChannel
  HRESULT SwitchChn(IBaseData* strategy) override;
  HRESULT SwitchToConnector(WORD connectionType) override;
  HRESULT Send(IBaseData* sendInfo, const BYTE* data, DWORD length) override;
  HRESULT Advise(ISmartChannelSink* sink) override;
  HRESULT Unadvise(ISmartChannelSink* sink) override;
  HRESULT Close() override;
  HRESULT GetState(int* state) override;

 protected:
  // The core's service look-up; the class table makes instances this way.
  CSmartChannel();
  explicit CSmartChannel(ServiceSource services);
  ~CSmartChannel() override;

 private:
  friend class ComObject<CSmartChannel, AtomicCount, ISmartChannel, ISmartChannelSetup, ClassInfoStub>;
  friend class peerway::CTimerAdapter<CSmartChannel>;
  friend class peerway::CChnMgrCallbackAdapter<CSmartChannel>;
  friend class peerway::CChannelSinkAdapter<CSmartChannel>;

  using TypeCounters = ChannelHoldings::TypeCounters;
  using HiringChannel = ChannelHoldings::HiringChannel;
  using Channels = ChannelHoldings::Channels;

  // Call-backs.
  HRESULT OnChnMgrCallback(LONG code, IBaseData* data);
  HRESULT OnChannelProvided(IBaseData* data);
  HRESULT OnGetChannelFailed(IBaseData* data);
  HRESULT OnConnectorInfo(IBaseData* data);
  HRESULT OnHireResult(IBaseData* data);
  HRESULT OnChnRecvData(IBaseData* header, const BYTE* data, DWORD length, ILongCnnChannel* channel);
  HRESULT OnChnSendReady(ILongCnnChannel* channel);
  HRESULT OnChnClosed(IBaseData* context, ILongCnnChannel* channel);
  HRESULT OnChnFired(BYTE reason, ILongCnnChannel* channel);
  HRESULT OnChnNotice(DWORD value, ILongCnnChannel* channel);
  void OnTimer(UINT id);
  void OnDelayTimer(UINT id);
  void OnGraceTimer();
  void CheckQuality();
  void PostFollow(ILongCnnChannel* channel);
  void Follow(ILongCnnChannel* channel);
  // A held channel lost on the passive side: wait for the peer, rescue, or give up.
  void OnPassiveLoss(ILongCnnChannel* channel, bool lostCurrent, bool decideClose);
  void CloseOrBreak(bool decideClose);
  // A hiring channel that closed or was fired before its hire result.
  HRESULT LoseHiring(ILongCnnChannel* channel, bool fireAsClosed);

  // Requests and strategy steps.
  [[nodiscard]] bool IsActiveSide() const;
  [[nodiscard]] bool Request(DWORD type);
  [[nodiscard]] bool RequestLevelsFrom(const ChannelStrategy& strategy, int level);
  [[nodiscard]] bool LevelHasRequested(const ChannelStrategy& strategy, int level);
  [[nodiscard]] bool LevelHasWork(const ChannelStrategy& strategy, int level);
  [[nodiscard]] bool AnyRequestedOrHiring() const;
  [[nodiscard]] HRESULT ConnectPasses();
  void StartDelayTimer(DWORD type, UINT delayMs);
  void RemoveDelayTimers();
  void OnHired(ILongCnnChannel* channel);
  void OnHiredWhileConnecting(ILongCnnChannel* channel);
  void OnHiredWhileSwitching(ILongCnnChannel* channel);
  void OnRequestFailed(DWORD type);
  void OnFailedWhileConnecting(DWORD type);
  [[nodiscard]] bool WaitOnLevel(int level);
  void MaintainBackups();
  [[nodiscard]] bool RequestBackups();
  void TrimBackups();
  // Switches to `candidate` and fires what the switch leaves behind.
  void SwitchTo(ILongCnnChannel* candidate, bool dropOld);

  // Channels.
  [[nodiscard]] const ChannelStrategy& StrategyInUse() const;
  [[nodiscard]] DWORD BackupLimit() const;
  void RestartQualityTimer();

  // Notices to the users.
  void SetState(int state);
  [[nodiscard]] ComPtr<IBaseData> CurrentInfo() const;
  void NotifyConnected();
  void NotifySwitched();
  void NotifyBroken();
  void NotifyClosed(DWORD reason);
  void CloseAndNotify(DWORD reason);
  [[nodiscard]] ComPtr<ILongCnnChannelMgr> ChannelMgr() const;
  [[nodiscard]] HRESULT BuildStrategies(ILongConnectionConfig* config);

  const ServiceSource m_services;
  DWORD m_sessionId = 0;
  std::atomic<int> m_state{SmartChannelState::kInitial};
  ComPtr<ILongConnectionConfig> m_config;
  // Read on receive threads: set once with the configuration.
  std::atomic<bool> m_configured{false};
  std::atomic<bool> m_active{false};
  std::atomic<bool> m_realtimeRecv{false};
  std::atomic<WORD> m_realtimeCmd{0};
  ComPtr<ISmartChannelSetupSink> m_setupSink;
  peerway::LockedSinks<ISmartChannelSink> m_sinks;
  ComPtr<peerway::CChnMgrCallbackAdapter<CSmartChannel>> m_mgrCallback;
  ComPtr<peerway::CChannelSinkAdapter<CSmartChannel>> m_channelSink;
  ComPtr<peerway::CTimerAdapter<CSmartChannel>> m_timerSink;
  bool m_registered = false;
  ChannelStrategy m_creational;
  ChannelStrategy m_switch;
  ChannelHoldings m_channels;
  bool m_rollback = false;
};
