/*
 * Tests a TCP probe against real sockets on the loopback address. A Listener gives a free port, a
 * server thread plays the peer where one is needed, and the probe connects on construction, then
 * sends and waits for an answer.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "port/tcp_probe.h"

namespace {

// In network byte order already, as s_addr needs it; the probe is given the same form.
const DWORD kLoopback = htonl(INADDR_LOOPBACK);

// A listening socket on a free loopback port.
struct Listener {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Stays 0 when any step of the setup fails, which the tests check before they start a thread
  // that would wait in accept.
  WORD port = 0;

  Listener() {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = kLoopback;
    socklen_t length = sizeof at;
    // The address still has port 0 here, so bind picks a free port and getsockname reads back
    // which one.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(fd, 1) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
      port = ntohs(at.sin_port);
  }
  ~Listener() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    // Makes a second close harmless: a test may close early and the destructor closes again.
    fd = -1;
  }
};

TEST(TcpProbe, SendsAndSeesTheAnswer) {
  Listener listener;
  ASSERT_NE(listener.port, 0);
  std::string received;
  std::thread server([&] {
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    char buffer[16];
    const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
    if (n > 0) received.assign(buffer, std::size_t(n));
    (void)::send(peer, "pong", 4, MSG_NOSIGNAL);
    char rest;
    (void)::recv(peer, &rest, 1, 0);  // until the probe closes
    ::close(peer);
  });
  {
    // The probe must be gone before the join: the server's last recv waits for it to close.
    port::TcpProbe probe(kLoopback, listener.port, 5000);
    ASSERT_TRUE(probe.Connected());
    EXPECT_TRUE(probe.Send("ping", 4));
    EXPECT_TRUE(probe.ReceiveSome(5000));
  }
  server.join();
  EXPECT_EQ(received, "ping");
}

TEST(TcpProbe, RefusedConnectionFailsEveryStep) {
  Listener gone;
  const WORD port = gone.port;
  gone.close();  // nothing listens there any more
  port::TcpProbe probe(kLoopback, port, 5000);
  EXPECT_FALSE(probe.Connected());
  EXPECT_FALSE(probe.Send("ping", 4));
  EXPECT_FALSE(probe.ReceiveSome(0));
}

TEST(TcpProbe, PeerClosingWithoutAnswerIsNoAnswer) {
  Listener listener;
  ASSERT_NE(listener.port, 0);
  std::thread server([&] { ::close(::accept(listener.fd, nullptr, nullptr)); });
  port::TcpProbe probe(kLoopback, listener.port, 5000);
  ASSERT_TRUE(probe.Connected());
  // After the join the peer has closed its end, so the probe meets a finished connection and not a
  // slow one.
  server.join();
  EXPECT_FALSE(probe.ReceiveSome(5000));
}

}  // namespace
