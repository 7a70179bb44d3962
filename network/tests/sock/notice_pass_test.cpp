// When socket notices are handled: in the loop pass that finds the socket ready (not one pass
// later behind a posted message), once per readiness while the handler has not read, and
// safely when the handler destroys its socket.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <memory>

#include <QCoreApplication>

#include "network/socket_base.h"
#include "port/ipv4_endpoint.h"
#include "port/socket.h"
#include "sock/async_socket.h"
#include "sock/socket_registry.h"

namespace {

using netsock::AliveToken;
using netsock::CIMAsyncSocket;

bool WaitReadable(int handle) {
  pollfd ready{handle, POLLIN, 0};
  return ::poll(&ready, 1, 10000) == 1;
}

// A datagram socket bound to a port of the system's choice, and a plain socket that sends to it.
struct DatagramPair {
  DatagramPair() {
    int error = 0;
    sender = port::Socket::Open(port::SocketKind::kDatagram, error);
    if (!receiver->Create(0, port::SocketKind::kDatagram)) return;
    QString address;
    UINT bound = 0;
    if (receiver->GetSockName(address, bound)) port = std::uint16_t(bound);
  }
  bool send() {
    const char byte = 'x';
    return sender.SendTo(&byte, 1, {port::ParseIpv4(QStringLiteral("127.0.0.1")).value_or(0), port}).error == 0 &&
           WaitReadable(receiver->Handle());
  }
  // Takes the waiting datagram, as a handler that reads would.
  void take() {
    char byte = 0;
    port::Ipv4Endpoint from;
    (void)receiver->ReceiveFrom(&byte, 1, from);
  }

  netsock::CIMSocketRegistry registry;
  std::unique_ptr<CIMAsyncSocket> receiver = std::make_unique<CIMAsyncSocket>(registry);
  port::Socket sender;
  std::uint16_t port = 0;
  AliveToken alive;
};

TEST(SocketNotices, AReadNoticeIsHandledInThePassThatFindsTheDatagram) {
  DatagramPair pair;
  ASSERT_NE(pair.port, 0);
  int notices = 0;
  pair.receiver->AddListener(CIMAsyncSocket::ReceiveList, &notices, pair.alive.Weak(), [&](int) {
    ++notices;
    pair.take();
  });
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(pair.send());
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, round);
  }
}

TEST(SocketNotices, AHandlerThatLoopsBeforeReadingGetsNoSecondNotice) {
  DatagramPair pair;
  ASSERT_NE(pair.port, 0);
  int notices = 0;
  pair.receiver->AddListener(CIMAsyncSocket::ReceiveList, &notices, pair.alive.Weak(), [&](int) {
    // As a message box would: the loop runs while the datagram still waits.
    if (++notices == 1)
      for (int pass = 0; pass < 5; ++pass) QCoreApplication::processEvents();
    pair.take();
  });
  ASSERT_TRUE(pair.send());
  QCoreApplication::processEvents();
  EXPECT_EQ(notices, 1);
  // Reading armed the next notice.
  ASSERT_TRUE(pair.send());
  QCoreApplication::processEvents();
  EXPECT_EQ(notices, 2);
}

TEST(SocketNotices, AHandlerMayDestroyItsSocket) {
  DatagramPair pair;
  ASSERT_NE(pair.port, 0);
  int notices = 0;
  pair.receiver->AddListener(CIMAsyncSocket::ReceiveList, &notices, pair.alive.Weak(), [&](int) {
    ++notices;
    pair.receiver.reset();
  });
  ASSERT_TRUE(pair.send());
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(pair.receiver, nullptr);
}

// A stream whose send took every byte gets the write notice its send selected in the next pass,
// once, as one that has to wait for room gets it from the system.
TEST(SocketNotices, AWholeSendIsFollowedByOneWriteNotice) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
  const port::Socket peer(ends[1]);
  netsock::CIMSocketRegistry registry;
  CIMAsyncSocket socket(registry);
  ASSERT_TRUE(socket.Attach(port::Socket(ends[0])));
  AliveToken alive;
  int notices = 0;
  socket.AddListener(CIMAsyncSocket::SendList, &notices, alive.Weak(), [&](int) { ++notices; });
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  ASSERT_EQ(notices, 1);  // writable after the selection
  for (int round = 2; round <= 3; ++round) {
    ASSERT_EQ(socket.Send("x", 1), 1);
    ASSERT_TRUE(socket.AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, round);
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    EXPECT_EQ(notices, round);
  }
}

}  // namespace
