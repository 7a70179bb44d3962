// A relay room's TCP connection: through the user's proxy settings, framed by the relay
// server's length field (4 bytes big-endian at offset 3), so it hands over whole packets.
#pragma once

#include "port/com.h"
#include "relay/relay_transport.h"

class VConnectTCP;
class VTCPSocket;

class RelayTcpTransport final : public RelayTransport {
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
  class Forwarder;
  void OnConnect(LPCWSTR error, VTCPSocket* stream);
  void Unregister();

  RelayTransportEvents& m_events;
  Forwarder* m_forwarder = nullptr;
  ComPtr<VConnectTCP> m_connect;
  ComPtr<VTCPSocket> m_stream;
};
