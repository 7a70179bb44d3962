// A relay room's UDP object: through the user's proxy settings (none under an HTTP proxy).
// Each room request goes out reliably, once a second up to 11 times; any packet from the
// server stops the tries.
#pragma once

#include <memory>

#include "port/com.h"
#include "relay/relay_transport.h"
#include "reliable/reliable_sender.h"

class CLongCnnReliableUdpSender;
class VUDPObject;

class RelayUdpTransport final : public RelayTransport, private IReliableSendTimeout {
 public:
  explicit RelayUdpTransport(RelayTransportEvents& events);
  ~RelayUdpTransport() override;
  RelayUdpTransport(const RelayUdpTransport&) = delete;
  RelayUdpTransport& operator=(const RelayUdpTransport&) = delete;

  bool Start(const peerway::ServerAddress& server) override;
  bool Send(const CBuffer& packet) override;
  void Close() override;
  QString ServerAddressText() override;
  void HandOver(peerway::ChannelTransport& transport) override;

 private:
  class Forwarder;
  void OnChannelTimeout(CLongCnnReliableSenderBase* sender, WORD wCmd, BYTE cSubType, WORD wSeq) override;
  void Unregister();

  RelayTransportEvents& m_events;
  Forwarder* m_forwarder = nullptr;
  ComPtr<VUDPObject> m_udp;
  std::unique_ptr<CLongCnnReliableUdpSender> m_sender;
  peerway::ServerAddress m_server;
};
