/*
 * Runs a small TCP server on the Qt event loop. The acceptor passes each new descriptor to
 * LoopbackTcp, which gives it a number, a notifier and a buffer; incoming bytes are added to the
 * buffer and shown to the handler. Writes go straight to the socket through WriteAll. Closed
 * connections keep their place in the list, so a number is not given out twice.
 */
#include "loopback_tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <QSocketNotifier>

namespace testing_net {

sockaddr_in LoopbackAddress(WORD port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

LoopbackAcceptor::~LoopbackAcceptor() {
  m_notifier.reset();
  if (m_fd >= 0) ::close(m_fd);
}

// Returns false when a socket call fails; a descriptor already opened is then closed by the
// destructor. The port is known once this returns true.
bool LoopbackAcceptor::listen(std::function<void(int)> accepted) {
  m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return false;
  // Port 0 makes the system choose a free one, which getsockname then reports.
  sockaddr_in a = LoopbackAddress(0);
  socklen_t len = sizeof a;
  if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::listen(m_fd, 16) != 0)
    return false;
  m_port = ntohs(a.sin_port);
  m_accepted = std::move(accepted);
  m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
  QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
    // Accepts until none is pending, since several clients may be waiting behind one activation.
    for (int connection; (connection = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
      m_accepted(connection);
  });
  return true;
}

bool WriteAll(int fd, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE could
    // end the process.
    const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Waits up to a second for room, then tries the send again whatever poll returned.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 1000);
    } else {
      return false;
    }
  }
  return true;
}

class LoopbackTcp::Impl {
 public:
  struct Connection {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray buffer;
  };

  ~Impl() {
    for (auto& c : connections) closeOne(*c);
  }

  bool listen() {
    return acceptor.listen([this](int client) {
      auto connection = std::make_unique<Connection>();
      connection->fd = client;
      // The size before the push is the index the new connection will have.
      const int index = int(connections.size());
      connection->notifier = std::make_unique<QSocketNotifier>(client, QSocketNotifier::Read);
      QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, [this, index] { read(index); });
      connections.push_back(std::move(connection));
    });
  }

  void read(int index) {
    // Connections are held by pointer, so this reference stays good if the vector grows while the
    // handler runs.
    Connection& c = *connections[size_t(index)];
    char chunk[4096];
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      closeOne(c);
      return;
    }
    // Nothing to read after all; the connection stays open.
    if (n < 0) return;
    c.buffer.append(chunk, n);
    // The buffer is kept between reads. If the handler closes the connection, the entry and its
    // buffer still exist when it returns.
    if (handler) handler(index, c.buffer);
  }

  void write(int index, const QByteArray& bytes) {
    if (index < 0 || size_t(index) >= connections.size()) return;
    Connection& c = *connections[size_t(index)];
    if (c.fd >= 0) (void)WriteAll(c.fd, bytes);
  }

  // Leaves the entry in place with fd -1, which makes later writes do nothing and a second close
  // harmless.
  void closeOne(Connection& c) {
    // The notifier may be the one whose signal is running.
    if (c.notifier) {
      c.notifier->setEnabled(false);
      // Deletion waits for the event loop, hence the disabling first: the descriptor is closed
      // below while the notifier still exists.
      c.notifier.release()->deleteLater();
    }
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
  }

  LoopbackAcceptor acceptor;
  std::vector<std::unique_ptr<Connection>> connections;
  DataHandler handler;
};

LoopbackTcp::LoopbackTcp() : m_impl(std::make_unique<Impl>()) {}
LoopbackTcp::~LoopbackTcp() = default;
bool LoopbackTcp::listen() { return m_impl->listen(); }
WORD LoopbackTcp::port() const { return m_impl->acceptor.port(); }
void LoopbackTcp::setHandler(DataHandler handler) { m_impl->handler = std::move(handler); }
void LoopbackTcp::write(int connection, const QByteArray& bytes) { m_impl->write(connection, bytes); }
void LoopbackTcp::close(int connection) {
  if (connection >= 0 && size_t(connection) < m_impl->connections.size())
    m_impl->closeOne(*m_impl->connections[size_t(connection)]);
}
// Counts every connection accepted so far, closed ones included.
int LoopbackTcp::connections() const { return int(m_impl->connections.size()); }

}  // namespace testing_net
