#include "reliable/reliable_sender.h"

#include <atomic>

#include "common/timer.h"
#include "helpers/bound_method.h"
#include "interfaces/peer_channel.h"
#include "shared/module_log.h"

CLongCnnReliableSenderBase::CLongCnnReliableSenderBase()
    : m_timerSink(
          peerway::CTimerAdapter<CLongCnnReliableSenderBase>::Make(this, &CLongCnnReliableSenderBase::OnTimer)) {}

CLongCnnReliableSenderBase::~CLongCnnReliableSenderBase() {
  ClearAll();
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  m_timerSink->Detach();
}

PendingPacket CLongCnnReliableSenderBase::MakePacket(const SendInfo& info, const QByteArray& payload,
                                                     const QByteArray& packet) {
  PendingPacket item;
  item.wCmd = info.wCmd;
  item.cSubType = info.cSubCmd;
  item.wSeq = info.wSeq;
  item.bReply = info.bReply;
  item.cPacketNumPerTime = info.cPacketNumPerTime;
  item.cRetryInterval = info.cRetryInterval;
  item.cRetryLimit = info.cRetryLimit;
  item.payload = payload;
  item.packet = packet;
  return item;
}

BOOL CLongCnnReliableSenderBase::SendReliable(const SendInfo& info, const QByteArray& payload, const QByteArray& packet,
                                              bool delaySend) {
  if (packet.isEmpty() || !info.bNeedReply || !CanSend()) return 0;
  PendingPacket item = MakePacket(info, payload, packet);
  const DWORD key = ReliableKey(item.wSeq, item.wCmd);
  (void)Acknowledge(key);
  std::lock_guard lock(m_lock);
  Start(key, m_items[key] = std::move(item), delaySend);
  return 1;
}

BOOL CLongCnnReliableSenderBase::Acknowledge(DWORD key) {
  std::lock_guard lock(m_lock);
  // The timer goes even without a packet: a later packet with this key starts it afresh.
  StopRetryTimer(key);
  return m_items.erase(key) ? 1 : 0;
}

void CLongCnnReliableSenderBase::ClearAll() {
  std::lock_guard lock(m_lock);
  for (const auto& [key, item] : m_items) StopRetryTimer(key);
  m_items.clear();
}

void CLongCnnReliableSenderBase::TakePending(std::vector<PendingPacket>& taken) {
  std::lock_guard lock(m_lock);
  for (auto& [key, item] : m_items) {
    StopRetryTimer(key);
    if (item.bReply) continue;
    item.count = 0;
    item.packet.clear();
    taken.push_back(std::move(item));
  }
  m_items.clear();
}

void CLongCnnReliableSenderBase::SetTimeoutSink(IReliableSendTimeout* sink) { m_timeoutSink = sink; }

bool CLongCnnReliableSenderBase::IsPending(DWORD key) const {
  std::lock_guard lock(m_lock);
  return m_items.contains(key);
}

namespace {

// The timer service checks periods of whole five seconds (below 45 s) only at its own
// five-second tick, so such a retry would wait up to one tick more than asked: a hello
// acknowledged just after that tick would leave ten seconds later instead of five. A period
// a tenth of a second shorter runs on the service's 100-ms tick and keeps its length.
constexpr UINT kCoarseTickMs = 5000;
constexpr UINT kCoarseFromMs = 45000;
constexpr UINT kFineTickMs = 100;

UINT RetryPeriodMs(BYTE intervalSeconds) {
  const UINT period = UINT(intervalSeconds) * 1000;
  if (period >= kCoarseTickMs && period < kCoarseFromMs && period % kCoarseTickMs == 0) return period - kFineTickMs;
  return period;
}

}  // namespace

// Timer id 0 stands for all of the sink's timers, so key 0 (sequence 0 of command 0, which
// the peer protocol never sends) runs without one.
void CLongCnnReliableSenderBase::StartRetryTimer(const PendingPacket& item) {
  const DWORD key = ReliableKey(item.wSeq, item.wCmd);
  if (key != 0) (void)Timer::SetTimer(RetryPeriodMs(item.cRetryInterval), m_timerSink.get(), key);
}

void CLongCnnReliableSenderBase::StopRetryTimer(DWORD key) {
  if (key != 0) (void)Timer::KillTimer(m_timerSink.get(), key);
}

void CLongCnnReliableSenderBase::ReportTimeout(WORD wCmd, BYTE cSubType, WORD wSeq) {
  if (m_timeoutSink) m_timeoutSink->OnChannelTimeout(this, wCmd, cSubType, wSeq);
}

void CLongCnnReliableSenderBase::Expire(std::map<DWORD, PendingPacket>::iterator found,
                                        std::unique_lock<std::recursive_mutex>& lock) {
  const PendingPacket& item = found->second;
  const WORD wCmd = item.wCmd;
  const BYTE cSubType = item.cSubType;
  const WORD wSeq = item.wSeq;
  StopRetryTimer(found->first);
  m_items.erase(found);
  lock.unlock();
  ReportTimeout(wCmd, cSubType, wSeq);
}

void CLongCnnReliableSenderBase::OnTimer(UINT key) {
  // Shared by every sender: a tick that arrives while another sender's tick runs (from a
  // time-out call-back, say) is skipped; its timer fires again.
  static std::atomic<bool> s_inTick{false};
  if (s_inTick.exchange(true)) return;
  struct TickEnd {
    ~TickEnd() { s_inTick = false; }
  } tickEnd;

  std::unique_lock lock(m_lock);
  const auto found = m_items.find(key);
  if (found == m_items.end()) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"CLongCnnReliableSenderBase", u"Warnning OnTimer,but not find dwCmdSeq[%u]",
                     key);
    StopRetryTimer(key);
    return;
  }
  PendingPacket& item = found->second;
  if (item.count > item.cRetryLimit || item.count == PendingPacket::kExhausted) {
    Expire(found, lock);
    return;
  }
  ++item.count;
  (void)Transmit(item);
}
