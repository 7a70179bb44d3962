/*
 * Serves the client-server packet protocol on a loopback socket, over UDP or TCP, driven by socket
 * notifiers on the thread's event loop. A client is known by a number: its index in `udpPeers` or
 * in `tcp`, two lists that grow and never shrink, so a number stays good for the server's
 * lifetime. Incoming bytes become whole packets, which are checked, decrypted when flagged,
 * recorded and passed to the handler. Outgoing packets are built with header and end mark and go
 * out at once over UDP, or through a queue per connection over TCP. `listen` must succeed before
 * anything can be received.
 */
#include "testing/net/fake_cs_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QSocketNotifier>

#include "loopback_tcp.h"
#include "network/xxtea.h"

namespace testing_net {
namespace {

// The largest length a TCP packet may claim. Without a limit, a corrupt length field would leave
// the stream waiting for bytes that never come.
constexpr std::size_t kMaxPacket = 102400;

// Keeps the flags already set and adds O_NONBLOCK. The receive and accept loops below run until
// the call fails, so on a blocking socket they would hang the event loop.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

class FakeCsServer::Impl {
 public:
  // One accepted TCP connection. After closing, the object stays in its slot with `fd` at -1 and
  // both notifiers gone, so code that still holds its number or pointer finds a closed connection
  // rather than freed memory.
  struct Connection {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    // On while bytes wait in `unsent` for the connection to take them.
    std::unique_ptr<QSocketNotifier> writable;
    // Received bytes that do not yet make a whole packet.
    QByteArray buffer;
    // What a client that reads slower than the server sends has not taken yet: a stream
    // server never drops bytes it was given to send.
    QByteArray unsent;
  };

  explicit Impl(Transport t) : transport(t) {}
  ~Impl() {
    closeHandler = nullptr;  // its owner may be gone already
    dropConnections();
    listenNotifier.reset();
    if (fd >= 0) ::close(fd);
  }

  bool listen(WORD port) {
    // On a failure below, `fd` keeps the open socket and the destructor closes it.
    fd = ::socket(AF_INET, transport == Transport::Udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (fd < 0) return false;
    setNonBlocking(fd);
    // A server started again on its port is not kept out by connections still closing, nor by
    // the PortHold that kept the port while it was down.
    const int on = 1;
    if (transport == Transport::Tcp) {
      (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    }
    sockaddr_in a = LoopbackAddress(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    // With port 0 the system chooses the port at bind, so the real one is read back here for
    // `port()`.
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return false;
    boundPort = ntohs(a.sin_port);
    if (transport == Transport::Tcp && ::listen(fd, 8) != 0) return false;
    listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(listenNotifier.get(), &QSocketNotifier::activated, [this] {
      if (transport == Transport::Udp)
        readDatagrams();
      else
        acceptConnections();
    });
    return true;
  }

  void readDatagrams() {
    // Takes every datagram that waits and ends when recvfrom fails, normally because the queue is
    // empty. An empty datagram gives 0, not an error, and goes on to be counted as a bad packet.
    for (;;) {
      char data[65536];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t got = ::recvfrom(fd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (got < 0) return;
      // A UDP client is a distinct pair of address and port. The first sender becomes 0, a second
      // one 1, and a later datagram from the first finds 0 again.
      int client = -1;
      for (std::size_t i = 0; i < udpPeers.size(); ++i)
        if (udpPeers[i].sin_port == from.sin_port && udpPeers[i].sin_addr.s_addr == from.sin_addr.s_addr)
          client = int(i);
      if (client < 0) {
        udpPeers.push_back(from);
        client = int(udpPeers.size() - 1);
      }
      handlePacket(client, QByteArray(data, qsizetype(got)));
    }
  }

  void acceptConnections() {
    for (;;) {
      const int cfd = ::accept(fd, nullptr, nullptr);
      if (cfd < 0) return;
      setNonBlocking(cfd);
      // The index the connection is about to get. The notifiers capture this number, not a
      // pointer, and it must be taken before the push_back below.
      const int client = int(tcp.size());
      auto conn = std::make_unique<Connection>();
      conn->fd = cfd;
      conn->notifier = std::make_unique<QSocketNotifier>(cfd, QSocketNotifier::Read);
      QObject::connect(conn->notifier.get(), &QSocketNotifier::activated, [this, client] { readStream(client); });
      conn->writable = std::make_unique<QSocketNotifier>(cfd, QSocketNotifier::Write);
      // A socket with room in its send buffer is writable nearly all the time, so an enabled
      // notifier with nothing to send would fire without pause.
      conn->writable->setEnabled(false);
      QObject::connect(conn->writable.get(), &QSocketNotifier::activated, [this, client] { writeUnsent(client); });
      tcp.push_back(std::move(conn));
      ++accepted;
    }
  }

  void readStream(int client) {
    // The pointer outlives a handler that accepts or closes connections: the vector holds
    // pointers, and closing leaves the object in place.
    Connection* conn = tcp[std::size_t(client)].get();
    if (!conn || conn->fd < 0) return;
    char data[65536];
    // One read for each activation is enough, because the notifier fires again while bytes remain.
    const ssize_t got = ::recv(conn->fd, data, sizeof data, 0);
    // End of stream or a real error. An incomplete packet left in the buffer is dropped without
    // being counted as bad.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      closeConnection(client);
      return;
    }
    if (got < 0) return;
    conn->buffer.append(data, qsizetype(got));
    // TCP keeps no packet borders, so the length field cuts the stream, and it counts the whole
    // packet with header and end mark. If packets of 1000 and 2000 bytes arrive as one read of
    // 2500, the first is handled and the other 1500 bytes wait for the missing 500.
    while (conn->buffer.size() >= qsizetype(CsPacket::kLengthOffset) + 4) {
      const DWORD length =
          CsPacket::ReadDwordBE(reinterpret_cast<const BYTE*>(conn->buffer.constData()) + CsPacket::kLengthOffset);
      // A length outside the range means the packet border is lost, and nothing later in the
      // stream could be cut correctly, so the connection is closed.
      if (length < CsPacket::kOverhead || length > kMaxPacket) {
        ++bad;
        closeConnection(client);
        return;
      }
      if (conn->buffer.size() < qsizetype(length)) return;
      // The packet is copied out and removed from the buffer before the handler runs, so the
      // buffer already starts at the next packet whatever the handler does.
      const QByteArray packet = conn->buffer.left(qsizetype(length));
      conn->buffer.remove(0, qsizetype(length));
      handlePacket(client, packet);
      if (!tcp[std::size_t(client)] || tcp[std::size_t(client)]->fd < 0) return;  // the handler dropped it
    }
  }

  void handlePacket(int client, const QByteArray& packet) {
    const auto* p = reinterpret_cast<const BYTE*>(packet.constData());
    CsRequest request;
    // The size test must come first: it protects the reads of the first and last byte, which an
    // empty datagram does not have. A bad packet is only counted here; over TCP the connection
    // stays open, since its length was still usable.
    if (std::size_t(packet.size()) < CsPacket::kOverhead || p[0] != CsPacket::kStartMarker ||
        p[packet.size() - 1] != CsPacket::kEndMarker ||
        !CsPacket::ReadHeader(p, std::size_t(packet.size()), request.header)) {
      ++bad;
      return;
    }
    request.client = client;
    // Set before the handler runs, so a push made from inside it goes to the sender of this
    // request.
    lastClient = client;
    // The body lies between header and end mark, hence the start at the header size and a length
    // shorter by the whole overhead.
    request.rawBody = packet.mid(qsizetype(CsPacket::kHeaderSize), packet.size() - qsizetype(CsPacket::kOverhead));
    request.body = request.rawBody;
    // Only `body` is decrypted; `rawBody` keeps the bytes as they arrived. Without a key of the
    // right size the two stay equal, even when the header says the body is encrypted.
    if (request.header.crypt == 1 && key.size() == qsizetype(Xxtea::kKeySize))
      Xxtea::DecryptBytes(reinterpret_cast<std::uint8_t*>(request.body.data()), std::size_t(request.body.size()),
                          reinterpret_cast<const std::uint8_t*>(key.constData()));
    // Recorded before the handler is called, so a handler that looks at `requests()` finds the
    // current request last.
    if (recording) requests.push_back(request);
    if (handler) handler(request);
  }

  // Packets for a client number that was never given out are dropped silently.
  void send(int client, const QByteArray& packet) {
    if (transport == Transport::Udp) {
      if (client < 0 || std::size_t(client) >= udpPeers.size()) return;
      const sockaddr_in to = udpPeers[std::size_t(client)];
      (void)::sendto(fd, packet.constData(), std::size_t(packet.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to);
      return;
    }
    if (client < 0 || std::size_t(client) >= tcp.size() || !tcp[std::size_t(client)]) return;
    // New bytes join the end of the queue even when the socket could take them now; writing them
    // directly would let them overtake older bytes still waiting.
    tcp[std::size_t(client)]->unsent.append(packet);
    writeUnsent(client);
  }

  // Writes what the connection takes now; the rest waits until it can take more.
  void writeUnsent(int client) {
    Connection* conn = tcp[std::size_t(client)].get();
    // This return also protects the last line: a closed connection has no `writable` notifier any
    // more.
    if (conn->fd < 0) return;
    while (!conn->unsent.isEmpty()) {
      // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error; otherwise
      // SIGPIPE could end the test process.
      const ssize_t n = ::send(conn->fd, conn->unsent.constData(), std::size_t(conn->unsent.size()), MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) {
        conn->unsent.clear();  // the connection is broken; reading it finds the end
        break;
      }
      conn->unsent.remove(0, qsizetype(n));
    }
    // Watches for room only while bytes are left over; the notifier then calls this method again
    // and is switched off once the queue is empty.
    conn->writable->setEnabled(!conn->unsent.isEmpty());
  }

  void closeConnection(int client) {
    auto& conn = tcp[std::size_t(client)];
    // A second close of the same connection does nothing, so the close handler hears of each
    // connection once.
    if (!conn || conn->fd < 0) return;
    // The notifiers go before the descriptor is closed, so neither watches a number the system may
    // hand out again.
    conn->notifier.reset();
    conn->writable.reset();
    conn->unsent.clear();
    ::close(conn->fd);
    // Marked closed before the handler is told, so a handler that sends to or drops this client
    // meets a closed connection.
    conn->fd = -1;
    if (closeHandler) closeHandler(client);
  }

  void dropConnections() {
    for (std::size_t i = 0; i < tcp.size(); ++i) closeConnection(int(i));
  }

  Transport transport;
  int fd = -1;
  WORD boundPort = 0;
  std::unique_ptr<QSocketNotifier> listenNotifier;
  std::vector<std::unique_ptr<Connection>> tcp;
  std::vector<sockaddr_in> udpPeers;
  QByteArray key;
  std::function<void(const CsRequest&)> handler;
  std::function<void(int)> closeHandler;
  bool recording = true;
  std::vector<CsRequest> requests;
  // The client of the latest well-formed packet, and the target of `push`. It is 0 until one
  // arrives, which is the first client if there is one.
  int lastClient = 0;
  int bad = 0;
  // Every connection ever accepted, closed ones included.
  int accepted = 0;
};

FakeCsServer::FakeCsServer(Transport transport) : m_impl(std::make_unique<Impl>(transport)) {}
FakeCsServer::~FakeCsServer() = default;

bool FakeCsServer::listen(WORD port) { return m_impl->listen(port); }
WORD FakeCsServer::port() const { return m_impl->boundPort; }
FakeCsServer::Transport FakeCsServer::transport() const { return m_impl->transport; }
void FakeCsServer::setKey(const QByteArray& key) { m_impl->key = key; }
void FakeCsServer::setHandler(std::function<void(const CsRequest&)> handler) { m_impl->handler = std::move(handler); }
void FakeCsServer::setCloseHandler(std::function<void(int)> handler) { m_impl->closeHandler = std::move(handler); }
void FakeCsServer::setRecording(bool on) { m_impl->recording = on; }
const std::vector<CsRequest>& FakeCsServer::requests() const { return m_impl->requests; }
bool FakeCsServer::clientAddress(int client, DWORD& ip, WORD& port) const {
  // Only UDP peers have their address stored, so for TCP the answer is false and the outputs stay
  // untouched.
  if (m_impl->transport != Transport::Udp || client < 0 || std::size_t(client) >= m_impl->udpPeers.size()) return false;
  // The address is handed out in network byte order, as the socket call gave it, while the port is
  // turned into host order.
  ip = m_impl->udpPeers[std::size_t(client)].sin_addr.s_addr;
  port = ntohs(m_impl->udpPeers[std::size_t(client)].sin_port);
  return true;
}
int FakeCsServer::badPackets() const { return m_impl->bad; }
int FakeCsServer::connections() const { return m_impl->accepted; }
void FakeCsServer::dropConnections() { m_impl->dropConnections(); }
void FakeCsServer::dropConnection(int client) {
  if (client >= 0 && std::size_t(client) < m_impl->tcp.size()) m_impl->closeConnection(client);
}

void FakeCsServer::setAccepting(bool on) {
  // While this is off the kernel still completes TCP connects up to its backlog, and datagrams
  // wait in the socket's buffer; they are taken when it is switched on again. Before `listen`
  // there is no notifier and the call has no effect.
  if (m_impl->listenNotifier) m_impl->listenNotifier->setEnabled(on);
}

void FakeCsServer::reply(const CsRequest& request, const QByteArray& body, bool encrypt) {
  CsPacket::Header h;
  // Command, sub-command and sequence number are echoed, which ties the answer to its request, and
  // the sender becomes the addressee.
  h.cmd = request.header.cmd;
  h.subCmd = request.header.subCmd;
  h.seq = request.header.seq;
  h.toUin = request.header.fromUin;
  sendPacket(request.client, h, body, encrypt);
}

void FakeCsServer::push(WORD pushCode, WORD seq, const QByteArray& body, bool encrypt, DWORD fromUin) {
  CsPacket::Header h;
  h.cmd = kPushCommand;
  h.subCmd = pushCode;
  h.seq = seq;
  h.fromUin = fromUin;
  sendPacket(m_impl->lastClient, h, body, encrypt);
}

void FakeCsServer::sendPacket(int client, CsPacket::Header header, const QByteArray& body, bool encrypt) {
  // Overrides whatever `crypt` the caller put in the header, so `encrypt` alone decides the flag.
  header.crypt = encrypt ? 1 : 0;
  m_impl->send(client, buildPacket(header, body, encrypt ? m_impl->key : QByteArray()));
}

void FakeCsServer::sendPacketFromElsewhere(int client, CsPacket::Header header, const QByteArray& body) {
  if (m_impl->transport != Transport::Udp || client < 0 || std::size_t(client) >= m_impl->udpPeers.size()) return;
  const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (other < 0) return;
  // Port 0 gives this second socket a port of its own, so the client gets a well-formed packet
  // from an address other than the server's. The body always goes in clear.
  sockaddr_in local = LoopbackAddress(0);
  if (::bind(other, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
    const QByteArray packet = buildPacket(header, body, {});
    const sockaddr_in to = m_impl->udpPeers[std::size_t(client)];
    (void)::sendto(other, packet.constData(), std::size_t(packet.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
  }
  ::close(other);
}

QByteArray FakeCsServer::buildPacket(CsPacket::Header header, const QByteArray& body, const QByteArray& key) {
  QByteArray packet(qsizetype(CsPacket::kOverhead) + body.size(), '\0');
  auto* p = reinterpret_cast<BYTE*>(packet.data());
  // The length covers header, body and end mark, and must be set before the header is written.
  header.length = DWORD(packet.size());
  CsPacket::WriteHeader(header, p);
  std::memcpy(p + CsPacket::kHeaderSize, body.constData(), std::size_t(body.size()));
  // Encrypts the body in place after it is copied. Its size does not change, so the length already
  // in the header still holds; header and end mark stay in clear.
  if (key.size() == qsizetype(Xxtea::kKeySize))
    Xxtea::EncryptBytes(p + CsPacket::kHeaderSize, std::size_t(body.size()),
                        reinterpret_cast<const std::uint8_t*>(key.constData()));
  p[packet.size() - 1] = CsPacket::kEndMarker;
  return packet;
}

}  // namespace testing_net
