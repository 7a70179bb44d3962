// How a relay room reaches its server: a TCP connection or a UDP object, started towards one
// server at a time, carrying whole room packets, and handed to the relayed channel once the
// room is open.
#pragma once

#include <QString>

#include "helpers/platform_servers.h"

class CBuffer;
namespace peerway {
struct ChannelTransport;
}  // namespace peerway

// What the transport reports to its room, on the main thread.
class RelayTransportEvents {
 public:
  virtual void OnTransportReady() = 0;   // connected, or bound
  virtual void OnTransportFailed() = 0;  // the connection or bind did not come about
  virtual void OnTransportPacket(const BYTE* data, DWORD length) = 0;
  virtual void OnTransportClosed() = 0;
  virtual void OnTransportTimedOut() = 0;  // UDP: a request had no answer after every try

 protected:
  ~RelayTransportEvents() = default;
};

class RelayTransport {
 public:
  virtual ~RelayTransport() = default;
  // Lets go of any earlier socket and starts towards `server`; false when it cannot start.
  [[nodiscard]] virtual bool Start(const peerway::ServerAddress& server) = 0;
  // True when the whole packet was taken.
  [[nodiscard]] virtual bool Send(const CBuffer& packet) = 0;
  // Closes the socket (a connection that arrived after the room gave up).
  virtual void Close() = 0;
  // The server's address as dotted text once reached; empty when unknown.
  [[nodiscard]] virtual QString ServerAddressText() = 0;
  // Stops reporting and puts the socket into `transport` for the channel.
  virtual void HandOver(peerway::ChannelTransport& transport) = 0;
};
