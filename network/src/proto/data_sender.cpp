/*
 * Queues, repeats and times out packets for both transports. SendData transmits a packet through
 * the derived class's TransmitPacket and, when repeats are wanted, stores it in m_packets under
 * its cookie, which is also its timer id. Each tick comes through TimerSink to OnTimer, which
 * sends again or ends the packet in TimeOut. An entry and its timer go together: code that removes
 * one must kill the other. Timers keep running during a pause.
 */
#include <algorithm>
#include <limits>
#include <vector>

#include "common/timer.h"
#include "network/socket_base.h"
#include "network/udp_data_sender.h"
#include "proto_log.h"
#include "shared/base_data.h"

namespace {

constexpr BYTE kMaxTries = 255;
// Stays below kMaxTries so that a saturated try count of 255 still exceeds any limit; a setting of
// 255 becomes 254.
constexpr BYTE kMaxRetryLimit = 254;

UINT TimerInterval(DWORD seconds) {
  // Longer waits are capped at 4294967 seconds, because the product in milliseconds would wrap
  // around; 5 seconds give 5000.
  const DWORD limit = std::numeric_limits<UINT>::max() / 1000;
  return UINT(std::min(seconds, limit) * 1000);
}

// Each kind of sender numbers its packets on its own, skipping 0.
template <typename Sender>
DWORD NextCookieOf() {
  static DWORD counter = 0;
  if (++counter == 0) ++counter;
  return counter;
}

// Each kind of sender has one flag for all its senders.
template <typename Sender>
bool& ReentryFlagOf() {
  static bool busy = false;
  return busy;
}

}  // namespace

// Passes timer calls to the sender until the sender detaches it.
class CDataSenderBase::TimerSink final : public ComObject<CDataSenderBase::TimerSink, SingleThreadCount, ITimerSink> {
 public:
  explicit TimerSink(CDataSenderBase* owner) : m_owner(owner) {}
  HRESULT OnTimer(UINT id) override {
    if (m_owner) m_owner->OnTimer(id);
    return S_OK;
  }
  void Detach() { m_owner = nullptr; }

 private:
  CDataSenderBase* m_owner;
  ~TimerSink() = default;
};

CDataSenderBase::CDataSenderBase() : m_timerSink(TimerSink::Make(this)) {}

CDataSenderBase::~CDataSenderBase() {
  // The derived part is already destroyed here, so these steps make no virtual call. Detaching
  // makes a late tick do nothing if the sink is still referenced elsewhere.
  DeleteAllPacket();
  m_timerSink->Detach();
}

void CDataSenderBase::SetTimeOutCallback(VUDPDataSenderTimeOutCallback* callback) { m_callback = callback; }

void CDataSenderBase::SetDestAddr(const QString& address, WORD port) {
  m_destAddress = address;
  m_destPort = port;
}

void CDataSenderBase::GetDestAddr(QString& address, WORD& port) const {
  address = m_destAddress;
  port = m_destPort;
}

int CDataSenderBase::IsPaused() const { return m_paused; }

void CDataSenderBase::PauseSendData(int pause) {
  const bool resumed = m_paused && !pause;
  m_paused = pause ? 1 : 0;
  if (resumed) SendAllData();
}

int CDataSenderBase::IsReadyToSendData() const {
  // A paused sender accepts packets with neither socket nor destination; InternalSendData fills in
  // a missing destination later.
  if (m_paused) return 1;
  return HasSocket() && !m_destAddress.isEmpty() && m_destPort != 0 ? 1 : 0;
}

void CDataSenderBase::ApplySettings(IBaseData* settings, tagUDPPacket& packet) const {
  packet.packetPerTime = kDefaultPacketPerTime;
  packet.retryLimit = kDefaultRetryLimit;
  packet.retryInterval = kDefaultRetryInterval;
  if (!settings) return;
  BYTE byte = 0;
  if (SUCCEEDED(settings->GetByte(u"cPacketPerTime", &byte))) packet.packetPerTime = byte;
  if (SUCCEEDED(settings->GetByte(u"cRetryLimit", &byte))) packet.retryLimit = std::min(byte, kMaxRetryLimit);
  DWORD interval = 0;
  if (SUCCEEDED(settings->GetDword(u"dwRetryInterval", &interval))) packet.retryInterval = interval;
}

int CDataSenderBase::SendData(IBaseData* settings, int length, const BYTE* data, DWORD* cookie, int retry) {
  if (length <= 0 || !data || !cookie) {
    if (LogsAssertions()) ProtoLog::Assert(__LINE__, u"INVALID ARG");
    return 0;
  }
  if (!IsReadyToSendData()) return 0;

  tagUDPPacket packet;
  packet.payload = QByteArray(reinterpret_cast<const char*>(data), length);
  packet.destAddress = m_destAddress;
  packet.destPort = m_destPort;
  ApplySettings(settings, packet);

  if (*cookie == 0) *cookie = NextCookie();
  const DWORD key = *cookie;
  // Reusing a queued cookie replaces the old packet, and its timer must go too, since both share
  // the id.
  if (m_packets.contains(key)) {
    KillPacketTimer(key);
    m_packets.erase(key);
  }

  // Limit 3 becomes 4: the resume makes tries 1, ticks resend at 2, 3 and 4, and the next one
  // times out. That leaves three repeats after the first send, as without a pause.
  if (m_paused) {
    // The sending on resume counts as a repeat.
    if (packet.retryLimit != kMaxRetryLimit) ++packet.retryLimit;
  } else {
    InternalSendData(packet);
  }
  if (retry) {
    const DWORD interval = packet.retryInterval;
    m_packets[key] = std::move(packet);
    Timer::SetTimer(TimerInterval(interval), m_timerSink.get(), key);
  }
  return 1;
}

void CDataSenderBase::InternalSendData(tagUDPPacket& packet) {
  if (!HasSocket()) {
    if (LogsAssertions()) ProtoLog::Assert(__LINE__, u"NULL == m_pUDP");
    return;
  }
  if (packet.destPort == 0) {
    packet.destAddress = m_destAddress;
    packet.destPort = m_destPort;
  }
  TransmitPacket(packet);
}

void CDataSenderBase::SendAllData() {
  // Sending may reach the network layer, which never calls back into the sender
  // synchronously; still walk over the cookies so that the map may change.
  std::vector<DWORD> cookies;
  for (const auto& [cookie, packet] : m_packets) cookies.push_back(cookie);
  for (DWORD cookie : cookies) {
    auto it = m_packets.find(cookie);
    if (it == m_packets.end()) continue;
    ++it->second.tries;
    InternalSendData(it->second);
  }
}

long CDataSenderBase::OnTimer(UINT cookie) {
  // One flag covers all senders of the kind: a tick that arrives while another is being handled,
  // say from inside a call-back, is skipped and its packet waits for the next tick.
  bool& busy = ReentryFlag();
  if (busy) return 0;
  busy = true;
  auto it = m_packets.find(cookie);
  if (it == m_packets.end()) {
    if (LogsAssertions()) ProtoLog::Assert(__LINE__, u"iter == m_mapCookieToPacket.end()");
    KillPacketTimer(cookie);
  } else if (m_paused) {
    // Waiting for the transport to open counts against the packet's retry budget, so a
    // connection that never comes still ends every queued packet with its time-out.
    tagUDPPacket& packet = it->second;
    // A packet queued during the pause with the default limit, raised to 4, ends at its fifth
    // paused tick, about 25 seconds in.
    if (++packet.pausedTicks > packet.retryLimit) TimeOut(it);
  } else {
    tagUDPPacket& packet = it->second;
    if (packet.tries != kMaxTries) ++packet.tries;
    if (packet.tries > packet.retryLimit || packet.tries == kMaxTries) {
      TimeOut(it);
    } else {
      InternalSendData(packet);
    }
  }
  // `busy` refers to a static, not a member, so this write stays valid even if the time-out
  // call-back destroyed the sender.
  busy = false;
  return 0;
}

void CDataSenderBase::TimeOut(std::map<DWORD, tagUDPPacket>::iterator packet) {
  // Copied out and erased before the report, so the call-back may send again under the same
  // cookie. The address text is valid only during the call.
  const DWORD cookie = packet->first;
  KillPacketTimer(cookie);
  const QString address = packet->second.destAddress;
  const WORD port = packet->second.destPort;
  m_packets.erase(packet);
  if (m_callback) m_callback->OnSendDataTimeOut(this, reinterpret_cast<LPCWSTR>(address.utf16()), port, cookie);
}

int CDataSenderBase::DeletePacket(DWORD cookie) {
  if (cookie == 0) {
    if (LogsAssertions()) ProtoLog::Assert(__LINE__, u"dwCookie == 0");
    return 0;
  }
  auto it = m_packets.find(cookie);
  if (it == m_packets.end()) return 0;
  KillPacketTimer(cookie);
  m_packets.erase(it);
  return 1;
}

void CDataSenderBase::DeleteAllPacket() {
  for (const auto& [cookie, packet] : m_packets) KillPacketTimer(cookie);
  m_packets.clear();
}

// The call-back is read again for each cookie, so clearing it midway ends the reports. The sender
// must outlive the loop, which is why TimeOutAllPackets holds a reference to its channel.
void CDataSenderBase::ForceAllPacketsTimeOut() {
  if (m_packets.empty()) return;
  std::vector<DWORD> cookies;
  for (const auto& [cookie, packet] : m_packets) {
    cookies.push_back(cookie);
    KillPacketTimer(cookie);
  }
  m_packets.clear();
  // Reported after the map is empty, so a call-back may send new packets.
  for (DWORD cookie : cookies)
    if (m_callback) m_callback->OnSendDataTimeOut(this, nullptr, 0, cookie);
}

void CDataSenderBase::KillPacketTimer(DWORD cookie) { Timer::KillTimer(m_timerSink.get(), cookie); }

// ---- UDP ----

CUDPDataSender::CUDPDataSender() = default;

CUDPDataSender::~CUDPDataSender() {
  if (m_socket) m_socket->Release();
}

DWORD CUDPDataSender::GetNextCookie() { return NextCookieOf<CUDPDataSender>(); }

bool& CUDPDataSender::ReentryFlag() { return ReentryFlagOf<CUDPDataSender>(); }

void CUDPDataSender::SetSocket(VUDPObject* socket) {
  if (socket) socket->AddRef();  // before the release, in case it is the socket held
  VUDPObject* old = std::exchange(m_socket, socket);
  if (old) old->Release();
  // The member is already null here, so a call-back that sends again is refused unless the sender
  // is paused.
  if (!socket) ForceAllPacketsTimeOut();
}

void CUDPDataSender::TransmitPacket(const tagUDPPacket& packet) {
  const auto* data = reinterpret_cast<const BYTE*>(packet.payload.constData());
  for (BYTE i = 0; i < packet.packetPerTime; ++i)
    (void)m_socket->SendTo(packet.destAddress, packet.destPort, int(packet.payload.size()), data);
}

// ---- TCP stream ----

CTCPDataSender::CTCPDataSender() = default;

CTCPDataSender::~CTCPDataSender() {
  if (m_stream) m_stream->Release();
}

DWORD CTCPDataSender::GetNextCookie() { return NextCookieOf<CTCPDataSender>(); }

bool& CTCPDataSender::ReentryFlag() { return ReentryFlagOf<CTCPDataSender>(); }

void CTCPDataSender::SetSocket(VTCPSocket* stream) {
  if (!stream) {
    if (VTCPSocket* old = std::exchange(m_stream, nullptr)) old->Release();
    ForceAllPacketsTimeOut();
    return;
  }
  QString peer;
  UINT port = 0;
  // Without a peer address, the stream held before and the destination stay as they were.
  if (!stream->GetPeerName(peer, port)) return;
  SetDestAddr(peer, WORD(port));
  stream->AddRef();
  if (VTCPSocket* old = std::exchange(m_stream, stream)) old->Release();
}

// The packet's destination plays no part in the write; it serves the time-out report.
void CTCPDataSender::TransmitPacket(const tagUDPPacket& packet) {
  const auto* data = reinterpret_cast<const BYTE*>(packet.payload.constData());
  for (BYTE i = 0; i < packet.packetPerTime; ++i) (void)m_stream->Send(data, int(packet.payload.size()));
}
