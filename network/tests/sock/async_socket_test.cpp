// The asynchronous socket's own handle: a socket created or attached again closes the one it
// held instead of leaking it, and a detached one leaves with its handle open.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "sock/async_socket.h"
#include "sock/socket_registry.h"

namespace {

using netsock::CIMAsyncSocket;
using netsock::CIMSocketRegistry;

bool IsOpenHandle(int handle) { return ::fcntl(handle, F_GETFD) != -1; }

TEST(AsyncSocket, ANewSocketReplacesTheOneHeld) {
  struct Case {
    const char* name;
    bool attach;  // else created again
  };
  for (const Case c : {Case{"create", false}, Case{"attach", true}}) {
    SCOPED_TRACE(c.name);
    CIMSocketRegistry registry;
    CIMAsyncSocket socket(registry);
    ASSERT_TRUE(socket.Create(0, port::SocketKind::kDatagram));
    QString address;
    UINT held = 0;
    ASSERT_TRUE(socket.GetSockName(address, held));
    const int first = socket.Handle();

    if (c.attach) {
      int error = 0;
      port::Socket other = port::Socket::Open(port::SocketKind::kStream, error);
      ASSERT_TRUE(other.IsOpen());
      ASSERT_TRUE(socket.Attach(std::move(other)));
    } else {
      ASSERT_TRUE(socket.Create(0, port::SocketKind::kStream));
    }
    EXPECT_TRUE(socket.IsStream());
    EXPECT_EQ(registry.LookupSocket(socket.Handle()), &socket);
    if (socket.Handle() != first) {
      EXPECT_EQ(registry.LookupSocket(first), nullptr);
    }
    // The datagram socket is closed: its port is free again.
    int error = 0;
    port::Socket probe = port::Socket::Open(port::SocketKind::kDatagram, error);
    EXPECT_EQ(probe.Bind({port::Ipv4Endpoint::kAnyAddress, std::uint16_t(held)}), 0);
  }
}

TEST(AsyncSocket, DetachHandsTheSocketOutOpenAndForgetsIt) {
  CIMSocketRegistry registry;
  CIMAsyncSocket socket(registry);
  ASSERT_TRUE(socket.Create(0, port::SocketKind::kStream));
  const int handle = socket.Handle();
  port::Socket detached = socket.Detach();
  EXPECT_EQ(detached.Handle(), handle);
  EXPECT_EQ(socket.Handle(), netsock::INVALID_SOCKET);
  EXPECT_EQ(registry.LookupSocket(handle), nullptr);
  socket.Close();  // closes nothing: the socket is no longer its
  EXPECT_TRUE(IsOpenHandle(handle));
}

}  // namespace
