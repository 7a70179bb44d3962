/*
 * Connects over TCP within a time limit on a non-blocking socket, then sends and receives through
 * it. The object owns the descriptor until its destructor; -1 marks a failed connect and makes
 * Send and ReceiveSome return false.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "port/tcp_probe.h"

namespace port {

namespace {

bool WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  int r;
  do {
    // A signal ends poll early with EINTR, which says nothing about the socket, so the wait is
    // repeated.
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & events);
}

int ConnectWithin(DWORD ip, WORD port, int timeoutMs) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // The port is converted to network byte order here, while the address must already be in it.
  to.sin_port = htons(port);
  to.sin_addr.s_addr = ip;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
  if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, timeoutMs)) {
    int error = 0;
    socklen_t length = sizeof error;
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

TcpProbe::TcpProbe(DWORD ip, WORD port, int timeoutMs) : m_fd(ConnectWithin(ip, port, timeoutMs)) {}

TcpProbe::~TcpProbe() {
  if (m_fd >= 0) ::close(m_fd);
}

bool TcpProbe::Send(const void* data, std::size_t size) {
  // MSG_NOSIGNAL makes a send on a broken connection fail with an error instead of raising
  // SIGPIPE, which by default ends the process.
  return m_fd >= 0 && ::send(m_fd, data, size, MSG_NOSIGNAL) == ssize_t(size);
}

bool TcpProbe::ReceiveSome(int timeoutMs) {
  if (m_fd < 0 || !WaitFor(m_fd, POLLIN, timeoutMs)) return false;
  char reply[1024];
  return ::recv(m_fd, reply, sizeof reply, 0) > 0;
}

}  // namespace port
