/*
 * Carries a relay room over one TCP connection at a time. Start registers with a new connector;
 * OnConnect trades that registration for a sink on the finished stream, whose data and close
 * events then go to the room.
 */
#include "relay/relay_tcp_transport.h"

#include "helpers/socket_adapters.h"
#include "kinds/channel_kinds.h"
#include "network/socket_factory.h"
#include "shared/buffer.h"

RelayTcpTransport::RelayTcpTransport(RelayTransportEvents& events) : m_events(events) {}

RelayTcpTransport::~RelayTcpTransport() { Unregister(); }

void RelayTcpTransport::Unregister() {
  if (m_connect && m_connectRegistered) m_connect->RemoveSink(this);
  m_connectRegistered = false;
  peerway::ForgetSocketSink(m_stream.get(), m_streamSink);
}

bool RelayTcpTransport::Start(const peerway::ServerAddress& server) {
  // Events stop before the old stream is closed, so its closing is not reported to the room as the
  // end of the new connection.
  Unregister();
  if (m_stream) m_stream->Close();
  m_stream.reset();
  m_connect.reset();
  if (Network::CreateConnectTCP(0, m_connect.Put()) != 1 || !m_connect) return false;
  m_connect->AddSink(this);
  m_connectRegistered = true;
  tagConnectParam param;
  param.host = server.ip;
  param.port = server.port;
  param.combine = 1;
  param.lengthOffset = 3;
  param.lengthKind = 6;
  param.networkOrder = 1;
  if (m_connect->Connect(param)) return true;
  Unregister();
  m_connect.reset();
  return false;
}

void RelayTcpTransport::OnConnect(LPCWSTR error, VTCPSocket* stream) {
  if (error || !stream) {
    m_events.OnTransportFailed();
    return;
  }
  // Clearing the flag along with the sink keeps Unregister from removing the same sink twice.
  m_connect->RemoveSink(this);
  m_connectRegistered = false;
  m_stream = stream;
  m_streamSink = peerway::CTcpStreamAdapter<RelayTcpTransport>::Make(this, nullptr, &RelayTcpTransport::OnStreamRecv,
                                                                     &RelayTcpTransport::OnStreamClose);
  m_stream->AddSink(m_streamSink.get());
  // Reported last, because the room may send from inside this call and Send needs m_stream.
  m_events.OnTransportReady();
}

void RelayTcpTransport::OnStreamRecv(LPCWSTR error, int length, const BYTE* data, BOOL*) {
  if (!error && length > 0 && data) m_events.OnTransportPacket(data, DWORD(length));
}

void RelayTcpTransport::OnStreamClose(LPCWSTR) { m_events.OnTransportClosed(); }

bool RelayTcpTransport::Send(const CBuffer& packet) {
  const int size = int(packet.GetSize());
  // A partly taken packet counts as a failure, and so does an empty one.
  return m_stream && size > 0 && m_stream->Send(packet.GetData(), size) == size;
}

void RelayTcpTransport::Close() {
  if (m_stream) m_stream->Close();
}

QString RelayTcpTransport::ServerAddressText() {
  QString address;
  UINT port = 0;
  return m_stream && m_stream->GetPeerName(address, port) ? address : QString();
}

void RelayTcpTransport::HandOver(peerway::ChannelTransport& transport) {
  Unregister();
  // m_stream keeps its own reference after the handover.
  transport.tcp = m_stream.get();
}
