// Reliable sending of channel packets: each packet sent with bNeedReply waits, keyed by
// (wSeq << 16) | wCmd, until its acknowledgement arrives; a repeating timer per packet
// counts its tries and gives up after its retry limit. The kinds say how a try is made.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include <QByteArray>

#include "port/com.h"
#include "port/visibility.h"

struct SendInfo;
namespace peerway {
template <typename Owner>
class CTimerAdapter;
}  // namespace peerway
class CLongCnnReliableSenderBase;

// One packet waiting for its acknowledgement.
struct PendingPacket {
  WORD wCmd = 0;
  BYTE cSubType = 0;
  WORD wSeq = 0;
  // An acknowledgement that is written once and never waits.
  bool bReply = false;
  // Tries so far; kExhausted marks a packet that has no try left.
  BYTE count = 0;
  BYTE cPacketNumPerTime = 0;
  BYTE cRetryInterval = 0;
  BYTE cRetryLimit = 0;
  // The payload without framing, kept for a hand-over to another channel.
  QByteArray payload;
  // The bytes each try puts on the wire.
  QByteArray packet;

  static constexpr BYTE kExhausted = 255;
};

constexpr DWORD ReliableKey(WORD wSeq, WORD wCmd) { return DWORD(wSeq) << 16 | wCmd; }

// Told on the main thread when a packet has used up its tries.
class IReliableSendTimeout {
 public:
  virtual void OnChannelTimeout(CLongCnnReliableSenderBase* sender, WORD wCmd, BYTE cSubType, WORD wSeq) = 0;

 protected:
  ~IReliableSendTimeout() = default;
};

// Sends, acknowledgements and timers run on the main thread; the lock guards the pending
// packets (and the TCP kind's queue) against the few sends other threads make.
class ZV_TEST_API CLongCnnReliableSenderBase {
 public:
  CLongCnnReliableSenderBase(const CLongCnnReliableSenderBase&) = delete;
  CLongCnnReliableSenderBase& operator=(const CLongCnnReliableSenderBase&) = delete;
  virtual ~CLongCnnReliableSenderBase();

  // 1 when taken; 0 for an empty packet, a packet without bNeedReply, or nowhere to send.
  // A pending packet with the same key is replaced.
  [[nodiscard]] BOOL SendReliable(const SendInfo& info, const QByteArray& payload, const QByteArray& packet,
                                  bool delaySend);
  // 1 when a pending packet with `key` was dropped (its timer stopped).
  BOOL Acknowledge(DWORD key);
  [[nodiscard]] virtual bool CanSend() const = 0;
  // Drops every pending packet and stops its timer.
  void ClearAll();
  // Moves every pending packet but the acknowledgements into `taken` with no tries made,
  // and forgets them all.
  void TakePending(std::vector<PendingPacket>& taken);
  // Null: exhausted packets are dropped silently.
  void SetTimeoutSink(IReliableSendTimeout* sink);

  [[nodiscard]] bool IsPending(DWORD key) const;

 protected:
  CLongCnnReliableSenderBase();

  static PendingPacket MakePacket(const SendInfo& info, const QByteArray& payload, const QByteArray& packet);
  // The kind's first steps for a packet SendReliable just stored under `key`, with the lock
  // held: its first try unless `delaySend`, and its retry timer.
  virtual void Start(DWORD key, PendingPacket& stored, bool delaySend) = 0;
  // 1 when the packet left completely.
  [[nodiscard]] virtual BOOL Transmit(PendingPacket& item) = 0;
  // The retry tick of the packet with `key`.
  virtual void OnTimer(UINT key);

  void StartRetryTimer(const PendingPacket& item);
  void StopRetryTimer(DWORD key);
  // Called without the lock held.
  void ReportTimeout(WORD wCmd, BYTE cSubType, WORD wSeq);
  // Drops the packet whose tries are spent and reports its time-out once the lock is released.
  void Expire(std::map<DWORD, PendingPacket>::iterator found, std::unique_lock<std::recursive_mutex>& lock);

  mutable std::recursive_mutex m_lock;
  std::map<DWORD, PendingPacket> m_items;

 private:
  ComPtr<peerway::CTimerAdapter<CLongCnnReliableSenderBase>> m_timerSink;
  IReliableSendTimeout* m_timeoutSink = nullptr;
};
