/*
 * Plays a SOCKS5 proxy on loopback and records what a client sends it. Bytes from a TCP connection
 * reach onData, which moves that connection from greeting through an optional password check to a
 * request, then to a tunnel or to UDP. Nothing is forwarded to the requested host: the tunnel
 * echoes its bytes, and the UDP relay returns each payload to its sender. Connections share one
 * relay socket and one set of records. Credentials and the raw reply are read while a handshake
 * runs, so set them before the client reaches that step.
 */
#include "testing/net/fake_socks5_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include <QSocketNotifier>

#include "loopback_tcp.h"

namespace testing_net {

namespace {

// High byte first, as SOCKS5 sends ports: 1080 (0x0438) gives 04 38.
QByteArray portBytes(WORD port) {
  QByteArray out;
  out.append(char(port >> 8));
  out.append(char(port & 0xFF));
  return out;
}

// The explicit length keeps the zero bytes, which would otherwise end the string early. The reply
// reports success with the IPv4 address 127.0.0.1.
QByteArray loopbackReply(WORD port) { return QByteArray("\x05\x00\x00\x01\x7F\x00\x00\x01", 8) + portBytes(port); }

}  // namespace

class FakeSocks5Proxy::Impl {
 public:
  enum class Phase { Greeting, Auth, Request, Tunnel, Udp };

  ~Impl() {
    // The notifier goes first, so it does not watch a descriptor that is already closed.
    relayNotifier.reset();
    if (relayFd >= 0) ::close(relayFd);
  }

  void onData(int connection, QByteArray& buffer) {
    // The first lookup of a new connection value-initialises its entry, so Greeting must stay the
    // first enumerator.
    Phase& phase = phases[connection];
    // Loops because one read may hold several messages. An incomplete message returns with its
    // bytes left in the buffer, and parsing starts again from there when more arrive.
    for (;;) {
      switch (phase) {
        case Phase::Greeting: {
          // Byte 1 counts the offered methods: 05 02 00 02 is complete at 2 + 2 = 4 bytes.
          if (buffer.size() < 2 || buffer.size() < 2 + BYTE(buffer[1])) return;
          const int length = 2 + BYTE(buffer[1]);
          const QByteArray greeting = buffer.left(length);
          buffer.remove(0, length);
          greetings.push_back(greeting);
          // An empty user name selects method 0, no authentication; otherwise the client must
          // offer method 2, user name and password.
          const char wanted = userName.isEmpty() ? 0x00 : 0x02;
          // The version and the count are skipped, so that neither can be mistaken for an offered
          // method.
          if (!greeting.mid(2).contains(wanted)) {
            server.write(connection, QByteArray("\x05\xFF", 2));
            server.close(connection);
            return;
          }
          server.write(connection, QByteArray("\x05", 1) + wanted);
          phase = wanted == 0x02 ? Phase::Auth : Phase::Request;
          break;
        }
        case Phase::Auth: {
          if (buffer.size() < 2) return;
          const int userLength = BYTE(buffer[1]);
          if (buffer.size() < 3 + userLength) return;
          const int passwordLength = BYTE(buffer[2 + userLength]);
          // For user "ab" and password "xyz" the password length sits at index 4 and the message
          // takes 3 + 2 + 3 = 8 bytes.
          const int length = 3 + userLength + passwordLength;
          if (buffer.size() < length) return;
          const QByteArray auth = buffer.left(length);
          buffer.remove(0, length);
          // Recorded before the check, so refused attempts are listed too.
          authentications.push_back(auth);
          const bool ok = auth.mid(2, userLength) == userName && auth.mid(3 + userLength, passwordLength) == password;
          server.write(connection, QByteArray("\x01", 1) + char(ok ? 0x00 : 0x01));
          if (!ok) {
            server.close(connection);
            return;
          }
          phase = Phase::Request;
          break;
        }
        case Phase::Request: {
          // Five bytes reach the name length at index 4, which the branch for names needs.
          if (buffer.size() < 5) return;
          Request request;
          request.command = BYTE(buffer[1]);
          request.addressType = BYTE(buffer[3]);
          int length = 0;
          if (request.addressType == 0x01) {
            length = 4 + 4 + 2;
            if (buffer.size() < length) return;
            in_addr a{};
            std::memcpy(&a, buffer.constData() + 4, 4);
            request.host = inet_ntoa(a);
          } else {
            // Any type other than 1 is read as a name with a length byte. "abc" makes 5 + 3 + 2 =
            // 10 bytes, with the port in bytes 8 and 9.
            length = 5 + BYTE(buffer[4]) + 2;
            if (buffer.size() < length) return;
            request.host = buffer.mid(5, BYTE(buffer[4]));
          }
          request.port = WORD((BYTE(buffer[length - 2]) << 8) | BYTE(buffer[length - 1]));
          buffer.remove(0, length);
          requests.push_back(request);
          // The request is already recorded and consumed here. The phase stays Request, so later
          // bytes are parsed as another request.
          if (!rawReply.isEmpty()) {
            server.write(connection, rawReply);
            return;
          }
          // Command 3 asks for a UDP association; other commands all become an echoing tunnel.
          if (request.command == 0x03) {
            if (!openRelay(request.port)) return;
            server.write(connection, loopbackReply(relayBound));
            phase = Phase::Udp;
          } else {
            server.write(connection, loopbackReply(server.port()));
            phase = Phase::Tunnel;
          }
          break;
        }
        case Phase::Tunnel:
          // Data that came in the same read as the request gets here at once, because the loop
          // goes on after the phase changes.
          tunnelled += buffer;
          server.write(connection, buffer);
          buffer.clear();
          return;
        case Phase::Udp:
          // Datagrams travel through relay(), so bytes on the controlling TCP connection are
          // dropped.
          buffer.clear();
          return;
      }
    }
  }

  // The socket is made on the first association and shared by later ones, so relayBound stays the
  // same. Port 0 in the bind lets the system choose, and getsockname reads the choice back.
  bool openRelay(WORD clientPort) {
    if (relayFd < 0) {
      relayFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t len = sizeof a;
      if (::bind(relayFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
          ::getsockname(relayFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return false;
      relayBound = ntohs(a.sin_port);
      relayNotifier = std::make_unique<QSocketNotifier>(relayFd, QSocketNotifier::Read);
      QObject::connect(relayNotifier.get(), &QSocketNotifier::activated, [this] { relay(); });
    }
    clientUdpPort = clientPort;
    return true;
  }

  // Takes one datagram per activation; the notifier fires again while more are queued. The header
  // is parsed, the payload recorded, and an answer with the same port and payload sent back.
  void relay() {
    char data[9000];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(relayFd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &len);
    // Ten bytes is the header of an IPv4 datagram: 3 before the type, 1 type, 4 address and 2
    // port.
    if (n < 10) return;
    // The latest sender becomes the target of sendRaw, including later calls through
    // sendRawFromRelay.
    clientUdp = from;
    const QByteArray datagram(data, n);
    RelayedDatagram record;
    int header = 0;
    if (BYTE(datagram[3]) == 0x01) {
      in_addr a{};
      std::memcpy(&a, data + 4, 4);
      record.host = QString::fromLatin1(inet_ntoa(a));
      header = 10;
    } else {
      const int nameLength = BYTE(datagram[4]);
      record.host = QString::fromUtf8(datagram.mid(5, nameLength));
      // For "abc" the payload starts at 5 + 3 + 2 = 10, and the port is the two bytes before it.
      header = 5 + nameLength + 2;
    }
    record.port = WORD((BYTE(datagram[header - 2]) << 8) | BYTE(datagram[header - 1]));
    record.payload = datagram.mid(header);
    datagrams.push_back(record);
    // The answer names an IPv4 source: a name the client used comes back as 127.0.0.2.
    QByteArray answer("\x00\x00\x00\x01", 4);
    in_addr source{};
    if (inet_pton(AF_INET, record.host.toLatin1().constData(), &source) != 1) inet_pton(AF_INET, "127.0.0.2", &source);
    answer.append(reinterpret_cast<const char*>(&source), 4);
    answer += portBytes(record.port) + record.payload;
    sendRaw(answer);
  }

  // Sends the bytes unchanged, so the caller supplies the SOCKS header. A datagram must have
  // arrived first, as clientUdp is zero until then.
  void sendRaw(const QByteArray& datagram) {
    ::sendto(relayFd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&clientUdp),
             sizeof clientUdp);
  }

  LoopbackTcp server;
  std::map<int, Phase> phases;
  QByteArray userName;
  QByteArray password;
  QByteArray rawReply;
  std::vector<QByteArray> greetings;
  std::vector<QByteArray> authentications;
  std::vector<Request> requests;
  std::vector<RelayedDatagram> datagrams;
  QByteArray tunnelled;
  int relayFd = -1;
  WORD relayBound = 0;
  WORD clientUdpPort = 0;
  sockaddr_in clientUdp{};
  std::unique_ptr<QSocketNotifier> relayNotifier;
};

FakeSocks5Proxy::FakeSocks5Proxy() : m_impl(std::make_unique<Impl>()) {
  m_impl->server.setHandler([this](int connection, QByteArray& buffer) { m_impl->onData(connection, buffer); });
}
FakeSocks5Proxy::~FakeSocks5Proxy() = default;
bool FakeSocks5Proxy::listen() { return m_impl->server.listen(); }
WORD FakeSocks5Proxy::port() const { return m_impl->server.port(); }
void FakeSocks5Proxy::requireCredentials(const QByteArray& userName, const QByteArray& password) {
  m_impl->userName = userName;
  m_impl->password = password;
}
// An empty reply brings back the normal answers.
void FakeSocks5Proxy::setRawReply(const QByteArray& reply) { m_impl->rawReply = reply; }
const std::vector<QByteArray>& FakeSocks5Proxy::greetings() const { return m_impl->greetings; }
const std::vector<QByteArray>& FakeSocks5Proxy::authentications() const { return m_impl->authentications; }
const std::vector<FakeSocks5Proxy::Request>& FakeSocks5Proxy::requests() const { return m_impl->requests; }
const std::vector<FakeSocks5Proxy::RelayedDatagram>& FakeSocks5Proxy::datagrams() const { return m_impl->datagrams; }
QByteArray FakeSocks5Proxy::tunnelled() const { return m_impl->tunnelled; }
// Zero until the first UDP association has bound the relay.
WORD FakeSocks5Proxy::relayPort() const { return m_impl->relayBound; }
void FakeSocks5Proxy::sendRawFromRelay(const QByteArray& datagram) { m_impl->sendRaw(datagram); }

}  // namespace testing_net
