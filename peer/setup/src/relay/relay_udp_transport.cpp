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

// The UDP object's call-back; forwards through a pointer the transport clears before it goes.
class RelayUdpTransport::Forwarder final : public VUDPObjectSink, peerway::SocketAdapterCount<Forwarder> {
 public:
  explicit Forwarder(RelayUdpTransport* owner) : m_owner(owner) {}

  void Detach() { m_owner = nullptr; }

  void OnOpen(LPCWSTR error, LPCWSTR, UINT) override {
    if (!m_owner) return;
    if (error)
      m_owner->m_events.OnTransportFailed();
    else
      m_owner->m_events.OnTransportReady();
  }
  void OnRecv(LPCWSTR error, LPCWSTR, UINT, int length, const BYTE* data, BOOL*) override {
    if (!m_owner || error || length <= 0 || !data) return;
    if (m_owner->m_sender) m_owner->m_sender->ClearAll();
    m_owner->m_events.OnTransportPacket(data, DWORD(length));
  }
  void OnClose(LPCWSTR) override {
    if (m_owner) m_owner->m_events.OnTransportClosed();
  }
  ULONG AddRef() override { return addRef(); }
  ULONG Release() override { return release(this); }

 private:
  ~Forwarder() = default;
  friend class peerway::SocketAdapterCount<Forwarder>;

  RelayUdpTransport* m_owner;
};

RelayUdpTransport::RelayUdpTransport(RelayTransportEvents& events) : m_events(events) {}

RelayUdpTransport::~RelayUdpTransport() {
  m_sender.reset();
  Unregister();
}

void RelayUdpTransport::Unregister() {
  if (!m_forwarder) return;
  m_forwarder->Detach();
  if (m_udp) m_udp->RemoveSink(m_forwarder);
  m_forwarder->Release();
  m_forwarder = nullptr;
}

bool RelayUdpTransport::Start(const peerway::ServerAddress& server) {
  m_sender.reset();
  Unregister();
  if (m_udp) m_udp->Close();
  m_udp.reset();
  m_server = server;
  if (Network::CreateUDP(0, m_udp.put()) != 1 || !m_udp) return false;
  m_forwarder = new Forwarder(this);
  m_forwarder->AddRef();  // the transport's own reference, released in Unregister
  m_udp->AddSink(m_forwarder);
  tagUDPOpenParam param;
  param.host = server.ip;
  param.port = server.port;
  if (m_udp->Open(param)) return true;
  Unregister();
  m_udp.reset();
  return false;
}

bool RelayUdpTransport::Send(const CBuffer& packet) {
  if (!m_udp) return false;
  if (!m_sender) {
    m_sender = std::make_unique<CLongCnnReliableUdpSender>(m_udp.get());
    m_sender->SetTimeoutSink(this);
  }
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

QString RelayUdpTransport::ServerAddressText() { return m_server.ip; }

void RelayUdpTransport::HandOver(peerway::ChannelTransport& transport) {
  m_sender.reset();
  if (m_forwarder && m_udp) m_udp->RemoveSink(m_forwarder);
  transport.udp = m_udp.get();
}
