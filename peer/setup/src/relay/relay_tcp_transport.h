// A relay room's TCP connection: through the user's proxy settings, framed by the relay
// server's length field (4 bytes big-endian at offset 3), so it hands over whole packets.
#pragma once

#include "network/socket_base.h"
#include "port/com.h"
#include "relay/relay_transport.h"

namespace peerway {
template <typename Owner>
class CTcpStreamAdapter;
}  // namespace peerway

class RelayTcpTransport final : public RelayTransport, private VConnectTCPSink {
 public:
  explicit RelayTcpTransport(RelayTransportEvents& events);
  ~RelayTcpTransport() override;
  RelayTcpTransport(const RelayTcpTransport&) = delete;
  RelayTcpTransport& operator=(const RelayTcpTransport&) = delete;

  bool Start(const peerway::ServerAddress& server) override;
  bool Send(const CBuffer& packet) override;
  void Close() override;
  QString ServerAddressText() override;
  void HandOver(peerway::ChannelTransport& transport) override;

 private:
  void OnConnect(LPCWSTR error, VTCPSocket* stream) override;
  void OnStreamRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled);
  void OnStreamClose(LPCWSTR error);
  // No more events from the connector or the stream.
  void Unregister();

  RelayTransportEvents& m_events;
  ComPtr<VConnectTCP> m_connect;
  bool m_connectRegistered = false;
  ComPtr<VTCPSocket> m_stream;
  ComPtr<peerway::CTcpStreamAdapter<RelayTcpTransport>> m_streamSink;
};
