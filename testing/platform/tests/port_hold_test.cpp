// The hold that keeps the service's ports while it is down: a connect there is refused as with
// nobody there, no other socket binds them, the service listens on them again while they are
// still held, and once released they are free.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "demo_service.h"
#include "platform_server.h"
#include "testing/net/port_hold.h"

namespace platform_service {
namespace {

sockaddr_in LoopbackPortAddress(WORD port) {
  return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
}

// What a TCP connect to 127.0.0.1:`port` ends with: 0 when a listener took it, else the error.
int ConnectErrorOn(WORD port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = LoopbackPortAddress(port);
  const int error = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// A TCP socket of another owner bound to 127.0.0.1:`port` with `option` set (0: none), and
// listening when `listening`; -1 when the bind fails, with the error in `error`.
int BindAnotherSocket(WORD port, int option, bool listening, int& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (option != 0) (void)::setsockopt(fd, SOL_SOCKET, option, &on, sizeof on);
  const sockaddr_in address = LoopbackPortAddress(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      (listening && ::listen(fd, 1) != 0)) {
    error = errno;
    ::close(fd);
    return -1;
  }
  error = 0;
  return fd;
}

int BindErrorOn(WORD port, int option) {
  int error = 0;
  const int fd = BindAnotherSocket(port, option, false, error);
  if (fd >= 0) ::close(fd);
  return error;
}

TEST(PortHoldTest, AStoppedServiceKeepsItsPortsUntilItListensThereAgain) {
  std::optional<PlatformServer> service;
  testclient::StartDemoService(service);
  ASSERT_TRUE(service->listen(0, 0));
  const std::vector<WORD> ports{service->balancePort(), service->sessionPort()};
  testing_net::PortHold hold(ports);
  ASSERT_TRUE(hold.holding()) << "the hold is taken beside the listening service";

  service.reset();
  for (const WORD port : ports) {
    EXPECT_EQ(ConnectErrorOn(port), ECONNREFUSED) << port;
    for (const int option : {0, SO_REUSEADDR})
      EXPECT_EQ(BindErrorOn(port, option), EADDRINUSE) << port << " with option " << option;
  }

  testclient::StartDemoService(service);
  ASSERT_TRUE(service->listen(ports[0], ports[1]));
  for (const WORD port : ports) EXPECT_EQ(ConnectErrorOn(port), 0) << port;

  service.reset();
  hold.release();
  EXPECT_FALSE(hold.holding());
  for (const WORD port : ports) EXPECT_EQ(BindErrorOn(port, 0), 0) << port;
}

// A hold that could not take every port says so, so that a test never goes on unguarded.
TEST(PortHoldTest, APortOwnedWithoutSharingNamedZeroOrNoneIsNotHeld) {
  int error = 0;
  const int owner = BindAnotherSocket(0, 0, true, error);
  ASSERT_GE(owner, 0) << error;
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ASSERT_EQ(::getsockname(owner, reinterpret_cast<sockaddr*>(&bound), &length), 0);
  const WORD owned = ntohs(bound.sin_port);
  struct Case {
    const char* what;
    std::vector<WORD> ports;
  } cases[] = {{"a port another socket listens on", {owned}}, {"port 0", {0}}, {"no port at all", {}}};
  for (const Case& c : cases) EXPECT_FALSE(testing_net::PortHold(c.ports).holding()) << c.what;
  ::close(owner);
}

}  // namespace
}  // namespace platform_service
