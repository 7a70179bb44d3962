#include "testing/net/port_hold.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_net {
namespace {

// A TCP socket bound to 127.0.0.1:`port` with SO_REUSEPORT alone: with SO_REUSEADDR as well,
// another socket setting SO_REUSEADDR could bind the port beside a hold that does not listen.
int BindHeld(WORD port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  const sockaddr_in address{
      .sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

PortHold::PortHold(const std::vector<WORD>& ports) : m_holding(!ports.empty()) {
  for (const WORD port : ports) {
    const int fd = port != 0 ? BindHeld(port) : -1;
    if (fd < 0)
      m_holding = false;
    else
      m_sockets.push_back(fd);
  }
}

PortHold::~PortHold() { release(); }

void PortHold::release() {
  for (const int fd : m_sockets) ::close(fd);
  m_sockets.clear();
  m_holding = false;
}

}  // namespace testing_net
