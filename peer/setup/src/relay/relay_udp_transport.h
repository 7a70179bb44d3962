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
namespace peerway {
template <typename Owner>
class CUdpSocketAdapter;
}  // namespace peerway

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
  void OnChannelTimeout(CLongCnnReliableSenderBase* sender, WORD wCmd, BYTE cSubType, WORD wSeq) override;
  void OnSocketOpen(LPCWSTR error, LPCWSTR address, UINT port);
  void OnSocketRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled);
  void OnSocketClose(LPCWSTR error);

  RelayTransportEvents& m_events;
  ComPtr<VUDPObject> m_udp;
  ComPtr<peerway::CUdpSocketAdapter<RelayUdpTransport>> m_socketSink;
  std::unique_ptr<CLongCnnReliableUdpSender> m_sender;
  peerway::ServerAddress m_server;
};
