#include "relay/relay_tcp_transport.h"

#include "helpers/socket_adapters.h"
#include "kinds/channel_kinds.h"
#include "network/socket_base.h"
#include "network/socket_factory.h"
#include "shared/buffer.h"

// The sockets' call-back. They hold it by reference and may call it after the transport has
// gone (the owner deletes a connector inside its report), so it forwards through a pointer
// the transport clears first.
class RelayTcpTransport::Forwarder final : public VConnectTCPSink,
                                           public VTCPSocketSink,
                                           peerway::SocketAdapterCount<Forwarder> {
 public:
  explicit Forwarder(RelayTcpTransport* owner) : m_owner(owner) {}

  void Detach() { m_owner = nullptr; }

  void OnConnect(LPCWSTR error, VTCPSocket* stream) override {
    if (m_owner)
      m_owner->OnConnect(error, stream);
    else if (stream)
      stream->Close();
  }
  void OnSend(LPCWSTR) override {}
  void OnRecv(LPCWSTR error, int length, const BYTE* data, BOOL*) override {
    if (m_owner && !error && length > 0 && data) m_owner->m_events.OnTransportPacket(data, DWORD(length));
  }
  void OnClose(LPCWSTR) override {
    if (m_owner) m_owner->m_events.OnTransportClosed();
  }
  ULONG AddRef() override { return addRef(); }
  ULONG Release() override { return release(this); }

 private:
  ~Forwarder() = default;
  friend class peerway::SocketAdapterCount<Forwarder>;

  RelayTcpTransport* m_owner;
};

RelayTcpTransport::RelayTcpTransport(RelayTransportEvents& events) : m_events(events) {}

RelayTcpTransport::~RelayTcpTransport() { Unregister(); }

void RelayTcpTransport::Unregister() {
  if (!m_forwarder) return;
  m_forwarder->Detach();
  if (m_connect) m_connect->RemoveSink(m_forwarder);
  if (m_stream) m_stream->RemoveSink(m_forwarder);
  m_forwarder->Release();
  m_forwarder = nullptr;
}

bool RelayTcpTransport::Start(const peerway::ServerAddress& server) {
  Unregister();
  if (m_stream) m_stream->Close();
  m_stream.reset();
  m_connect.reset();
  if (Network::CreateConnectTCP(0, m_connect.put()) != 1 || !m_connect) return false;
  m_forwarder = new Forwarder(this);
  m_forwarder->AddRef();  // the transport's own reference, released in Unregister
  m_connect->AddSink(m_forwarder);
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
  m_connect->RemoveSink(m_forwarder);
  m_stream = stream;
  m_stream->AddSink(m_forwarder);
  m_events.OnTransportReady();
}

bool RelayTcpTransport::Send(const CBuffer& packet) {
  const int size = int(packet.GetSize());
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
  if (m_forwarder && m_stream) m_stream->RemoveSink(m_forwarder);
  transport.tcp = m_stream.get();
}
