// The socket layer's system calls: addresses, TCP and UDP sockets on loopback, the resolver
// on names that need no DNS, and the wait that another thread can cut short.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "port/ipv4_endpoint.h"
#include "port/resolve_host.h"
#include "port/socket.h"
#include "port/socket_error.h"
#include "port/socket_waiter.h"

namespace {

using port::IoResult;
using port::Ipv4Endpoint;
using port::Socket;
using port::SocketKind;

constexpr int kWaitMs = 5000;
const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

Socket OpenSocket(SocketKind kind) {
  int error = -1;
  Socket socket = Socket::Open(kind, error);
  EXPECT_TRUE(socket.IsOpen());
  EXPECT_EQ(error, 0);
  return socket;
}

// A socket bound to a free loopback port, and that port.
Socket BoundSocket(SocketKind kind, Ipv4Endpoint& local) {
  Socket socket = OpenSocket(kind);
  EXPECT_EQ(socket.Bind({kLoopback, 0}), 0);
  EXPECT_EQ(socket.LocalEndpoint(local), 0);
  return socket;
}

// A connected pair: the client's end and the end the listener accepted.
struct TcpPair {
  Socket client;
  Socket server;
};

TcpPair ConnectedPair() {
  Ipv4Endpoint at;
  Socket listener = BoundSocket(SocketKind::kStream, at);
  EXPECT_EQ(listener.Listen(4), 0);
  TcpPair pair{OpenSocket(SocketKind::kStream), {}};
  const int connect = pair.client.Connect(at);
  EXPECT_TRUE(connect == 0 || connect == port::socket_error::kInProgress) << connect;
  EXPECT_TRUE(listener.WaitReady(false, kWaitMs));
  int error = -1;
  pair.server = listener.Accept(error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(pair.client.WaitReady(true, kWaitMs));
  EXPECT_EQ(pair.client.TakePendingError(), 0);
  return pair;
}

std::string ReceiveText(Socket& socket) {
  if (!socket.WaitReady(false, kWaitMs)) return "(nothing came)";
  char buffer[64];
  const IoResult got = socket.Receive(buffer, sizeof buffer);
  return got.error ? "(error " + std::to_string(got.error) + ")" : std::string(buffer, got.bytes);
}

TEST(Ipv4Endpoint, TextAndNumberAgreeWithTheSystem) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"127.0.0.1", true},  {"0.0.0.0", true},   {"255.255.255.255", true}, {"10.1.200.3", true},
      {"256.1.1.1", false}, {"127.1", false},    {"1.2.3.4.5", false},      {"localhost", false},
      {"", false},          {" 1.2.3.4", false}, {"1.2.3.-4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = port::ParseIpv4(QString::fromLatin1(c.text));
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!c.valid) continue;
    in_addr system{};
    ASSERT_EQ(inet_pton(AF_INET, c.text, &system), 1);
    EXPECT_EQ(*parsed, system.s_addr);  // network byte order, as the system keeps it
    EXPECT_EQ(port::Ipv4Text(*parsed), QString::fromLatin1(c.text));
  }
}

TEST(Socket, LoopbackStreamCarriesBytesBothWaysAndNamesItsEnds) {
  TcpPair pair = ConnectedPair();
  ASSERT_TRUE(pair.client.IsOpen() && pair.server.IsOpen());
  EXPECT_EQ(pair.client.Kind(), SocketKind::kStream);
  EXPECT_FALSE(pair.client.IsListening());

  const IoResult sent = pair.client.Send("ping", 4);
  EXPECT_EQ(sent.error, 0);
  EXPECT_EQ(sent.bytes, 4u);
  ASSERT_TRUE(pair.server.WaitReady(false, kWaitMs));
  int pending = 0;
  EXPECT_EQ(pair.server.PendingBytes(pending), 0);
  EXPECT_EQ(pending, 4);
  char peeked[4];
  const IoResult peek = pair.server.Receive(peeked, sizeof peeked, port::ReceiveMode::kPeek);
  EXPECT_EQ(peek.bytes, 4u);
  EXPECT_EQ(ReceiveText(pair.server), "ping");  // a peek leaves the bytes in place
  ASSERT_EQ(pair.server.Send("pong", 4).error, 0);
  EXPECT_EQ(ReceiveText(pair.client), "pong");

  Ipv4Endpoint clientLocal, clientPeer, serverLocal, serverPeer;
  ASSERT_EQ(pair.client.LocalEndpoint(clientLocal), 0);
  ASSERT_EQ(pair.client.PeerEndpoint(clientPeer), 0);
  ASSERT_EQ(pair.server.LocalEndpoint(serverLocal), 0);
  ASSERT_EQ(pair.server.PeerEndpoint(serverPeer), 0);
  EXPECT_EQ(clientPeer, serverLocal);
  EXPECT_EQ(serverPeer, clientLocal);
  EXPECT_EQ(clientLocal.address, kLoopback);

  // The port is the number the system gives, not its byte-swapped form.
  sockaddr_in system{};
  socklen_t length = sizeof system;
  ASSERT_EQ(::getsockname(pair.client.Handle(), reinterpret_cast<sockaddr*>(&system), &length), 0);
  EXPECT_EQ(clientLocal.port, ntohs(system.sin_port));

  // Nothing waits: a read reports "try again", not an end of stream.
  char byte;
  EXPECT_TRUE(port::socket_error::IsWouldBlock(pair.client.Receive(&byte, 1).error));
  // The peer's close is an end of stream: readable, zero bytes.
  pair.server.Close();
  ASSERT_TRUE(pair.client.WaitReady(false, kWaitMs));
  const IoResult end = pair.client.Receive(&byte, 1);
  EXPECT_EQ(end.error, 0);
  EXPECT_EQ(end.bytes, 0u);
}

TEST(Socket, RefusedConnectReportsTheSystemsError) {
  Ipv4Endpoint gone;
  {
    Socket bound = BoundSocket(SocketKind::kStream, gone);  // nothing listens there once it closes
  }
  Socket client = OpenSocket(SocketKind::kStream);
  const int connect = client.Connect(gone);
  if (connect == port::socket_error::kInProgress) {
    ASSERT_TRUE(client.WaitReady(true, kWaitMs));
    EXPECT_EQ(client.TakePendingError(), ECONNREFUSED);
    EXPECT_EQ(client.TakePendingError(), 0);  // taking it clears it
  } else {
    EXPECT_EQ(connect, ECONNREFUSED);
  }
  Ipv4Endpoint peer;
  EXPECT_EQ(client.PeerEndpoint(peer), ENOTCONN);
}

TEST(Socket, DatagramsGoBothWaysWithTheirSenders) {
  Ipv4Endpoint aAt, bAt;
  Socket a = BoundSocket(SocketKind::kDatagram, aAt);
  Socket b = BoundSocket(SocketKind::kDatagram, bAt);
  EXPECT_EQ(a.Kind(), SocketKind::kDatagram);

  ASSERT_EQ(a.SendTo("hello", 5, bAt).bytes, 5u);
  ASSERT_TRUE(b.WaitReady(false, kWaitMs));
  char buffer[16];
  Ipv4Endpoint from;
  const IoResult got = b.ReceiveFrom(buffer, sizeof buffer, from);
  ASSERT_EQ(got.error, 0);
  EXPECT_EQ(std::string(buffer, got.bytes), "hello");
  EXPECT_EQ(from, aAt);

  ASSERT_EQ(b.SendTo("", 0, from).error, 0);  // an empty datagram is a datagram
  ASSERT_TRUE(a.WaitReady(false, kWaitMs));
  EXPECT_EQ(a.ReceiveFrom(buffer, sizeof buffer, from).bytes, 0u);
  EXPECT_EQ(from, bAt);

  // A datagram longer than the buffer is an error, and it is gone afterwards.
  ASSERT_EQ(a.SendTo("0123456789", 10, bAt).error, 0);
  ASSERT_TRUE(b.WaitReady(false, kWaitMs));
  EXPECT_EQ(b.ReceiveFrom(buffer, 4, from).error, port::socket_error::kMessageTooLong);
  EXPECT_TRUE(port::socket_error::IsWouldBlock(b.ReceiveFrom(buffer, sizeof buffer, from).error));
}

TEST(Socket, OptionsByNameReachTheSystem) {
  Socket socket = OpenSocket(SocketKind::kDatagram);
  ASSERT_EQ(socket.SetOption(port::SocketOption::kReceiveBuffer, 65536), 0);
  int value = 0;
  std::size_t length = sizeof value;
  const port::SystemOptionName name = port::SystemNameOf(port::SocketOption::kReceiveBuffer);
  EXPECT_EQ(name.level, SOL_SOCKET);
  EXPECT_EQ(name.name, SO_RCVBUF);
  ASSERT_EQ(socket.GetOption(name.level, name.name, &value, length), 0);
  EXPECT_EQ(length, sizeof value);
  EXPECT_GE(value, 65536);
  EXPECT_EQ(socket.SetOption(-1, 12345, &value, sizeof value), ENOPROTOOPT);
}

TEST(Socket, ListenerAndClosedSocketsAnswerAsSuch) {
  Ipv4Endpoint at;
  Socket listener = BoundSocket(SocketKind::kStream, at);
  ASSERT_EQ(listener.Listen(1), 0);
  EXPECT_TRUE(listener.IsListening());
  int error = 0;
  EXPECT_FALSE(listener.Accept(error).IsOpen());  // nobody is connecting
  EXPECT_TRUE(port::socket_error::IsWouldBlock(error));

  // A second socket on a port in use.
  Socket second = OpenSocket(SocketKind::kStream);
  EXPECT_EQ(second.Bind(at), EADDRINUSE);

  Socket closed;
  EXPECT_EQ(closed.Send("x", 1).error, EBADF);
  EXPECT_EQ(closed.Listen(1), EBADF);
}

TEST(Socket, OwnershipMovesAndEndsWithTheLastOwner) {
  Socket first = OpenSocket(SocketKind::kStream);
  const int handle = first.Handle();
  Socket second = std::move(first);
  // A moved-from socket holds nothing (its owner's Detach relies on that).
  // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(second.Handle(), handle);
  {
    Socket third(second.Release());  // adopts the bare handle
    EXPECT_FALSE(second.IsOpen());
    EXPECT_NE(::fcntl(handle, F_GETFD), -1);
  }
  EXPECT_EQ(::fcntl(handle, F_GETFD), -1);  // the last owner closed it

  Socket target = OpenSocket(SocketKind::kDatagram);
  const int replaced = target.Handle();
  target = OpenSocket(SocketKind::kStream);  // opened while the old one is still open
  ASSERT_NE(target.Handle(), replaced);
  EXPECT_EQ(::fcntl(replaced, F_GETFD), -1);  // the assignment closed the old one
}

TEST(ResolveHost, LoopbackNamesResolveWithoutTheNetwork) {
  struct Case {
    const char* host;
    const char* service;
    port::AddressQuestion question;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"127.0.0.1", nullptr, port::AddressQuestion::kIpv4Only, 0},
      {"127.0.0.1", "8080", port::AddressQuestion::kAllAddresses, 8080},
      {"localhost", nullptr, port::AddressQuestion::kIpv4Only, 0},
      {"localhost", "443", port::AddressQuestion::kAllAddresses, 443},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + (c.service ? c.service : "-"));
    const port::ResolvedHost resolved = port::ResolveHost(c.host, c.service, c.question);
    ASSERT_EQ(resolved.status, port::ResolvedHost::Status::kFound);
    EXPECT_EQ(resolved.endpoint.port, c.port);
    // localhost may also name other loopback addresses; it is loopback all the same.
    EXPECT_EQ(port::Ipv4Text(resolved.endpoint.address).section(u'.', 0, 0), u"127");
  }
  EXPECT_EQ(port::ResolveHost("127.0.0.1", "no such service here", port::AddressQuestion::kIpv4Only).status,
            port::ResolvedHost::Status::kFailed);
  EXPECT_EQ(port::ResolveHost("::1", nullptr, port::AddressQuestion::kAllAddresses).status,
            port::ResolvedHost::Status::kNoIpv4Answer);
}

TEST(SocketWaiter, ReportsReadableSocketsAndReturnsOnAWake) {
  port::SocketWaiter waiter;
  Ipv4Endpoint aAt, bAt;
  Socket a = BoundSocket(SocketKind::kDatagram, aAt);
  Socket b = BoundSocket(SocketKind::kDatagram, bAt);
  const int handles[] = {a.Handle(), b.Handle()};
  bool ready[] = {true, true};

  // A wake from another thread ends a wait on sockets where nothing comes.
  std::thread waker([&] { waiter.Wake(); });
  EXPECT_EQ(waiter.Wait(handles, ready), 0);
  waker.join();
  EXPECT_FALSE(ready[0]);
  EXPECT_FALSE(ready[1]);

  // A datagram makes its socket ready; the wake was consumed, so only the datagram ends this wait.
  ASSERT_EQ(a.SendTo("x", 1, bAt).error, 0);
  EXPECT_EQ(waiter.Wait(handles, ready), 0);
  EXPECT_FALSE(ready[0]);
  EXPECT_TRUE(ready[1]);

  // A wake given before the wait makes it return at once.
  char byte;
  Ipv4Endpoint from;
  ASSERT_EQ(b.ReceiveFrom(&byte, 1, from).error, 0);
  waiter.Wake();
  EXPECT_EQ(waiter.Wait(handles, ready), 0);
  EXPECT_FALSE(ready[0]);
  EXPECT_FALSE(ready[1]);
}

}  // namespace
