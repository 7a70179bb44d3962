/*
 * Sets up the listening socket in the constructor and keeps its address for `connect` to dial. A
 * failed set-up leaves `m_fd` at -1, which the other methods check first.
 */
#include "testing/loopback_listener.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

LoopbackListener::LoopbackListener(int backlog) {
  m_address.sin_family = AF_INET;
  m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  socklen_t size = sizeof m_address;
  // The zeroed address asks for port 0, so the system picks one; `getsockname` then writes the
  // real port into `m_address`.
  if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&m_address), size) == 0 && ::listen(m_fd, backlog) == 0 &&
      ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_address), &size) == 0)
    return;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

LoopbackListener::~LoopbackListener() {
  if (m_fd >= 0) ::close(m_fd);
}

// The caller owns the returned descriptor and closes it.
int LoopbackListener::connect() const {
  if (m_fd < 0) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

int LoopbackListener::accept() const { return m_fd < 0 ? -1 : ::accept(m_fd, nullptr, nullptr); }

}  // namespace bench
