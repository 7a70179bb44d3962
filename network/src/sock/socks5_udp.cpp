// SOCKS5 UDP ASSOCIATE: datagrams go to the proxy's relay with the request header in front;
// the control connection stays open as long as the association lives.
#include "net_log.h"
#include "socks5_sockets.h"

using namespace Qt::StringLiterals;

namespace netsock {

// This object is itself the datagram socket, and m_control is the stream connection to the proxy.
// The control listeners are added once here; StartAssociation relies on them and adds none.
CSock5UdpSocket::CSock5UdpSocket(CIMSocketRegistry& registry) : CIMAsyncSocket(registry), m_control(registry) {
  const auto alive = m_alive.Weak();
  m_control.udpAssociateResult.Add(
      this, alive, [this](int result, const QString& address, UINT port) { OnAssociated(result, address, port); });
  m_control.closeList.Add(this, alive, [this](int error) { OnControlClosed(error); });
}

CSock5UdpSocket::~CSock5UdpSocket() { m_control.Close(); }

// Both sockets go together, since the proxy ties the relay to the control connection.
void CSock5UdpSocket::Close() {
  m_control.Close();
  CIMAsyncSocket::Close();
}

// The datagram socket must exist already, because its local port goes into the request. Failures
// are reported by firing openResult with 0, the same route a refusal by the proxy takes, so the
// owner has one place to handle them.
void CSock5UdpSocket::StartAssociation(const tagSock5Target& target) {
  m_target = target;
  QString ignored;
  UINT localPort = 0;
  if (!GetSockName(ignored, localPort)) {
    openResult.Fire(0);
    return;
  }
  m_control.Close();
  if (!m_control.Create(0, port::SocketKind::kStream, FD_ALL_EVENTS)) {
    openResult.Fire(0);
    return;
  }
  m_target.targetHost = "0.0.0.0";
  m_target.targetPort = localPort;
  m_control.SetTarget(m_target);
  m_control.SetBindAddress(0);
  (void)m_control.StartUdpAssociate();
}

// The relay address and port are stored before openResult fires, because CSock5UDP::OnOpened reads
// them from inside that call.
void CSock5UdpSocket::OnAssociated(int result, const QString& address, UINT port) {
  if (result != 1) {
    openResult.Fire(0);
    return;
  }
  m_relayAddress = address;
  m_relayPort = port;
  // A relay of 0.0.0.0 means "the proxy's own address" (RFC 1928).
  QString proxyAddress;
  UINT proxyPort = 0;
  // Just the host is replaced and the relay port stays as the proxy gave it. OnReceive compares
  // senders with this address, so it has to be the concrete one.
  if (m_relayAddress == u"0.0.0.0"_s && m_control.GetPeerName(proxyAddress, proxyPort)) m_relayAddress = proxyAddress;
  openResult.Fire(1);
}

// Losing the control connection ends the association. Listeners get 1 whatever code the control
// socket reported.
void CSock5UdpSocket::OnControlClosed(int) { closeList.Fire(1); }

CSock5UDP::CSock5UDP(CIMSocketRegistry& registry) : m_socket(std::make_unique<CSock5UdpSocket>(registry)) {
  const auto alive = m_alive.Weak();
  m_socket->openResult.Add(this, alive, [this](int result) { OnOpened(result); });
  m_socket->closeList.Add(this, alive, [this](int error) { OnClosed(error); });
}

// The receive listener and the sinks go first, so that events raised while the socket is torn down
// reach no sink.
CSock5UDP::~CSock5UDP() {
  m_socket->RemoveListener(CIMAsyncSocket::ReceiveList, this);
  m_sinks.Clear();
  m_socket.reset();
}

// The parameters are not used. TRUE means the datagram socket was created and the association
// attempted; success or failure arrives in OnOpen, even when StartAssociation fails on its own.
BOOL CSock5UDP::Open(const tagUDPOpenParam&) {
  if (m_open) {
    NetLog(u"DORASSERT", 2, u"CSock5UDP Open Fail"_s);
    return FALSE;
  }
  // Clears what an earlier association left behind, as after a close that reset m_open but kept
  // the sockets.
  m_socket->Close();
  if (!m_socket->Create(0, port::SocketKind::kDatagram, FD_ALL_EVENTS)) return FALSE;
  m_socket->StartAssociation(m_target);
  return TRUE;
}

void CSock5UDP::OnOpened(int result) {
  AddRef();
  if (result == 1) {
    // Removing first keeps a single registration when the object is opened again. Receiving starts
    // this late because the relay, which OnReceive checks against, is unknown before.
    m_socket->RemoveListener(CIMAsyncSocket::ReceiveList, this);
    m_socket->AddListener(CIMAsyncSocket::ReceiveList, this, m_alive.Weak(), [this](int e) { OnReceive(e); });
    // The proxy's relay is where others reach this socket; the local socket is bound to any
    // address, so its own name would say 0.0.0.0.
    const QString address = m_socket->RelayAddress();
    const UINT port = m_socket->RelayPort();
    // Set before the sinks hear of it, so an Open called from OnOpen is refused.
    m_open = true;
    NotifyOpen(nullptr, TextArg(address), port);
  } else {
    NotifyOpen(u"Connect Proxy Error\r\n", nullptr, 0);
  }
  Release();
}

void CSock5UDP::OnClosed(int error) {
  const QString text = WithErrorMessage(u"Error: CSock5UDP::OnSock5Close() errcode is %1"_s.arg(error), error);
  NotifyClosed(text);
}

// Returns the payload length on success and 0 for refused input, a failed send or a short one. The
// size is checked twice: early against the fixed header length, then against the header actually
// built. A 100-byte payload behind a 10-byte header must leave as 110 bytes for 100 to be
// returned.
int CSock5UDP::SendTo(const QString& host, UINT port, int length, const BYTE* data) {
  if (!data || length < 0 || length + socks5::kUdpHeaderLength > socks5::kUdpBufferSize) return 0;
  QByteArray datagram = socks5::UdpHeader(host, WORD(port));
  if (datagram.isEmpty() || datagram.size() + length > socks5::kUdpBufferSize) return 0;
  datagram.append(reinterpret_cast<const char*>(data), length);
  const int sent =
      m_socket->SendTo(datagram.constData(), int(datagram.size()), m_socket->RelayPort(), m_socket->RelayAddress());
  return sent == datagram.size() ? length : 0;
}

// Reads one datagram per event. The reference is held here because NotifyRecv takes none and a
// sink may release the object.
void CSock5UDP::OnReceive(int error) {
  AddRef();
  if (error != 0) {
    NotifyRecvError(WithErrorMessage(u"Error: CNativeUDP::OnRecv() errcode is %1"_s.arg(error), error));
    Release();
    return;
  }
  // Sinks get a pointer into this stack buffer, so they must copy what they want to keep.
  BYTE buffer[socks5::kUdpBufferSize];
  port::Ipv4Endpoint from;
  const int received = m_socket->ReceiveFrom(buffer, socks5::kUdpBufferSize, from);
  if (received < 0) {
    const int code = NetLastError();
    // Would-block means there was nothing to read after all, so the sinks are not told.
    if (!IsWouldBlock(code))
      NotifyRecvError(WithErrorMessage(u"Error: CNativeUDP::ReceiveFrom() errcode is %1"_s.arg(code), code));
    Release();
    return;
  }
  // Only the relay speaks for the association; anything else on the port is dropped.
  if (port::Ipv4Text(from.address) != m_socket->RelayAddress() || from.port != m_socket->RelayPort()) {
    Release();
    return;
  }
  socks5::BoundAddress source;
  int payload = 0;
  if (socks5::ParseUdpDatagram(buffer, received, source, payload)) {
    NotifyRecv(nullptr, TextArg(source.address), source.port, received - payload, buffer + payload);
  } else {
    NotifyRecv(nullptr, u"0.0.0.0", 0, 0, buffer);
  }
  Release();
}

int CSock5UDP::GetSockOpt(int option, int* value) { return ReadIntOption(*m_socket, option, value); }

BOOL CSock5UDP::SetSockOpt(int option, const void* value, int length) {
  return m_socket->SetSockOpt(option, value, length, ZV_SOL_SOCKET);
}

BOOL CSock5UDP::GetSockName(QByteArray& address, UINT& port) { return ReadLocalAddress(*m_socket, address, port); }

}  // namespace netsock
