/*
 * Carries a relay room over a UDP object and repeats each request until something comes back. Send
 * gives the packet to a reliable sender made on first use; a received packet clears that sender,
 * and silence ends in OnChannelTimeout. The sender is built on m_udp, so it is dropped before the
 * socket is let go or replaced.
 */
#include "relay/relay_udp_transport.h"

#include "helpers/socket_adapters.h"
#include "interfaces/peer_channel.h"
#include "kinds/channel_kinds.h"
#include "network/socket_base.h"
#include "network/socket_factory.h"
#include "reliable/reliable_udp_sender.h"
#include "shared/buffer.h"

namespace {

constexpr BYTE kRetryLimit = 10;  // 11 tries in all
constexpr BYTE kRetryInterval = 1;

}  // namespace

RelayUdpTransport::RelayUdpTransport(RelayTransportEvents& events) : m_events(events) {}

RelayUdpTransport::~RelayUdpTransport() {
  m_sender.reset();
  peerway::ForgetSocketSink(m_udp.get(), m_socketSink);
}

bool RelayUdpTransport::Start(const peerway::ServerAddress& server) {
  m_sender.reset();
  peerway::ForgetSocketSink(m_udp.get(), m_socketSink);
  if (m_udp) m_udp->Close();
  m_udp.reset();
  m_server = server;
  if (Network::CreateUDP(0, m_udp.Put()) != 1 || !m_udp) return false;
  m_socketSink = peerway::CUdpSocketAdapter<RelayUdpTransport>::Make(
      this, &RelayUdpTransport::OnSocketOpen, &RelayUdpTransport::OnSocketRecv, &RelayUdpTransport::OnSocketClose);
  m_udp->AddSink(m_socketSink.get());
  tagUDPOpenParam param;
  param.host = server.ip;
  param.port = server.port;
  if (m_udp->Open(param)) return true;
  peerway::ForgetSocketSink(m_udp.get(), m_socketSink);
  m_udp.reset();
  return false;
}

void RelayUdpTransport::OnSocketOpen(LPCWSTR error, LPCWSTR, UINT) {
  if (error)
    m_events.OnTransportFailed();
  else
    m_events.OnTransportReady();
}

void RelayUdpTransport::OnSocketRecv(LPCWSTR error, LPCWSTR, UINT, int length, const BYTE* data, BOOL*) {
  // Errors and empty datagrams return here, so they do not stop the tries.
  if (error || length <= 0 || !data) return;
  // Cleared before the packet is reported: the room may send its next request from inside that
  // call, and clearing afterwards would drop it.
  if (m_sender) m_sender->ClearAll();
  m_events.OnTransportPacket(data, DWORD(length));
}

void RelayUdpTransport::OnSocketClose(LPCWSTR) { m_events.OnTransportClosed(); }

bool RelayUdpTransport::Send(const CBuffer& packet) {
  if (!m_udp) return false;
  if (!m_sender) {
    m_sender = std::make_unique<CLongCnnReliableUdpSender>(m_udp.get());
    m_sender->SetTimeoutSink(this);
  }
  // One request is outstanding at a time; a new one replaces whatever was still being repeated.
  m_sender->ClearAll();
  m_sender->SetDestination(m_server.ip, m_server.port);
  SendInfo info;
  info.wCmd = 1;
  info.wSeq = 1;
  info.bNeedReply = true;
  info.cPacketNumPerTime = 1;
  info.cRetryLimit = kRetryLimit;
  info.cRetryInterval = kRetryInterval;
  const QByteArray bytes(reinterpret_cast<const char*>(packet.GetData()), int(packet.GetSize()));
  return m_sender->SendReliable(info, bytes, bytes, false) != 0;
}

void RelayUdpTransport::OnChannelTimeout(CLongCnnReliableSenderBase*, WORD, BYTE, WORD) {
  m_events.OnTransportTimedOut();
}

void RelayUdpTransport::Close() {
  if (m_udp) m_udp->Close();
}

// This is the address given to Start, not one asked of the socket.
QString RelayUdpTransport::ServerAddressText() { return m_server.ip; }

void RelayUdpTransport::HandOver(peerway::ChannelTransport& transport) {
  // Ends pending repeats, so no old room request goes out on the socket once the channel has it.
  m_sender.reset();
  peerway::ForgetSocketSink(m_udp.get(), m_socketSink);
  transport.udp = m_udp.get();
}
