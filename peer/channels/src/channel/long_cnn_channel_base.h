// The long-connection channel base: one transport path to one peer that one session at a
// time hires. It holds what does not depend on the transport: identity and session, the
// Hire / ReHire / Fire / Close exchange, acknowledgements and the hello round trip, reliable
// sending through a reliable sender, loss statistics, the hand-over of unacknowledged
// packets, and the owner's and the user's sinks. The transport kinds derive from it.
//
// Everything runs on the main thread except the realtime command's delivery, which runs on
// the transport's receive thread, and unreliable sends, which any thread may make.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "helpers/locked_sinks.h"
#include "interfaces/peer_channel.h"
#include "network/seq_manager.h"
#include "quality/quality_stat.h"
#include "reliable/reliable_sender.h"

struct PacketHeader;
struct IBaseData;
struct ITimerSink;
namespace peerway {
template <typename Owner>
class CTimerAdapter;
}  // namespace peerway

class ZV_TEST_API CLongCnnChannelBase : public ComObject<CLongCnnChannelBase, AtomicCount, ILongCnnChannel,
                                                         ILongCnnChannelHandover, ILongCnnChannelSetup, ClassInfoStub> {
 public:
  // A channel without transport: its transport operations do nothing.
  static ComPtr<CLongCnnChannelBase> Create();

  // ILongCnnChannel
  HRESULT Advise(ILongCnnChannelSink* sink) override;
  HRESULT Unadvise(ILongCnnChannelSink* sink) override;
  HRESULT Send(IBaseData* sendInfo, const BYTE* data, DWORD length) override;
  HRESULT Hire() override;
  HRESULT Fire(BYTE reason) override;
  HRESULT TakeOver(ILongCnnChannelHandover* source) override;
  HRESULT GetQualityInfo(IBaseData** info) override;
  HRESULT GetConnectionInfo(IBaseData** info) override;
  HRESULT GetState(int* state) override;
  HRESULT GetReportData(DWORD sessionId, IBaseData** report) override;
  HRESULT SetRealtimeRecv(BOOL on) override;
  // ILongCnnChannelHandover
  HRESULT GetPendingPackets(IBaseArray* packets) override;
  HRESULT GetSessionConfig(IBaseData* config) override;
  // ILongCnnChannelSetup
  HRESULT AdviseOwner(ILongCnnChannelOwnerSink* sink) override;
  HRESULT UnadviseOwner(ILongCnnChannelOwnerSink* sink) override;
  HRESULT Close() override;
  HRESULT SetSessionConfig(IBaseData* config) override;

  // The creator's description of the path, given once before Start.
  void SetConnectionInfo(const ConnectionInfo& info);
  [[nodiscard]] virtual HRESULT Start();

  [[nodiscard]] int State() const { return m_state; }
  [[nodiscard]] DWORD SessionId() const { return m_sessionId; }
  [[nodiscard]] bool IsActive() const { return m_bActive; }
  [[nodiscard]] BYTE LastFireReason() const { return m_lastFireReason; }

 protected:
  CLongCnnChannelBase();
  ~CLongCnnChannelBase() override;

  // Transport operations; the base's do nothing (SendPacket answers success).
  // A received frame, still encoded, on the main thread.
  virtual void OnRawRecv(DWORD length, const BYTE* data);
  virtual void SwitchSocketRealtime(bool on);
  virtual HRESULT HireInternal();
  // Writes one frame; info.wSeq is already numbered.
  [[nodiscard]] virtual bool SendPacket(SendInfo& info, const BYTE* data, DWORD length);
  virtual void CloseTransport();
  virtual void SetRealtimePreference(bool on);
  // Channel control (commands 39 to 42); true when the command was the channel's own.
  virtual bool OnRecvControl(const PacketHeader& header, const BYTE* data, DWORD length);
  // Restarts the liveness probe: a new (delayed, when reliable) hello replaces the last.
  virtual void SendHello(bool reliable);
  virtual void OnTimer(UINT id);
  // Whether a received packet goes on after its acknowledgement (the UDP kinds drop
  // duplicates and late Hires here).
  virtual bool AcceptReceived(const PacketHeader& header);
  // The tag of the kind's log lines.
  [[nodiscard]] virtual const char16_t* LogTag() const;

  // Numbers the packet (unless it is an acknowledgement) and hands it to SendPacket.
  [[nodiscard]] bool SendNumbered(SendInfo& info, const BYTE* data, DWORD length);
  // The common receive steps after a kind decoded a frame on the main thread.
  void ReceivePacket(const PacketHeader& header, const BYTE* data, DWORD length);
  // A decoded frame on the transport's thread: the realtime command goes to the users at
  // once, everything else is processed on the main thread.
  void RouteReceived(const PacketHeader& header, const BYTE* payload, DWORD payloadLength, const BYTE* raw,
                     DWORD rawLength);
  // Remembers the reliable hello just sent, to measure its round trip.
  void RecordProbe(const SendInfo& hello);
  // The liveness hello (39/1, no payload) of the transport kinds: a reliable one is delayed to
  // its first retry tick and replaces the outstanding probe.
  void SendHelloProbe(bool reliable, BYTE retryLimit, BYTE retryInterval);
  // The sink of the channel's timers, whose call-back is OnTimer.
  [[nodiscard]] ITimerSink* TimerSink() const;
  void NotifyClose(IBaseData* context);
  // The path is gone (a Close from the peer, or the relay server's word): Closed and notified,
  // unless the channel was not started or is closed already.
  void ReceiveClose();
  // Initial or Closed: nothing is sent or closed any more.
  [[nodiscard]] bool IsDead() const;
  void NotifySendReady();
  // The call-back the UDP kinds give their reliable sender: closes the channel.
  [[nodiscard]] IReliableSendTimeout* ChannelTimeoutSink();

  std::atomic<int> m_state{ChannelState::kInitial};
  ConnectionInfo m_info;
  DWORD m_sessionId = 0;
  bool m_bActive = false;
  bool m_realtimePreference = false;
  bool m_realtimeRecv = false;
  WORD m_realtimeCmd = 0;
  std::atomic<bool> m_realtimeActive{false};
  CCcSeqManager m_seqManager;
  std::unique_ptr<CLongCnnReliableSenderBase> m_sender;
  QualityStat m_idleStat;
  QualityStat m_dataStat;
  DWORD m_latency = 0;
  BYTE m_sendLossRate = 0;
  BYTE m_sendPayloadLossRate = 0;
  DWORD m_avgSendFlux = 0;
  BYTE m_lastFireReason = 0;
  DWORD m_probeKey = 0;
  DWORD m_probeTick = 0;
  UINT64 m_receivedBytes = 0;

 private:
  class TimeoutSink;
  friend class ComObject<CLongCnnChannelBase, AtomicCount, ILongCnnChannel, ILongCnnChannelHandover,
                         ILongCnnChannelSetup, ClassInfoStub>;

  void ReceiveHire(const BYTE* data, DWORD length);
  void ReceiveReHire(const BYTE* data, DWORD length);
  void ReceiveFire(const BYTE* data, DWORD length);
  void ReceiveLossReport(const BYTE* data, DWORD length);
  void SendLossReport(const QualityStat& stat);
  void SendAcknowledgement(const PacketHeader& request);
  void SendReHire(BYTE code);
  // A reliable channel-control packet (command 39).
  [[nodiscard]] bool SendControl(BYTE subCmd, const QByteArray& body, BYTE retryInterval);
  void SwitchRealtimeOff();
  void DeliverToUsers(IBaseData* header, const PacketHeader& fields, const BYTE* data, DWORD length);
  void PostToMainThread(const BYTE* raw, DWORD length);
  [[nodiscard]] BYTE OfferHireToOwners(BYTE code, DWORD sessionId, bool active);

  peerway::LockedSinks<ILongCnnChannelSink> m_userSinks;
  peerway::LockedSinks<ILongCnnChannelOwnerSink> m_ownerSinks;
  ComPtr<IBaseData> m_reportData;
  // One header object for main-thread deliveries and one for the receive thread's.
  ComPtr<IBaseData> m_header;
  ComPtr<IBaseData> m_realtimeHeader;
  ComPtr<peerway::CTimerAdapter<CLongCnnChannelBase>> m_timerSink;
  std::unique_ptr<TimeoutSink> m_timeoutSink;
};
