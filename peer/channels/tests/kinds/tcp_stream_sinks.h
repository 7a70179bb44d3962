// The two ends of a loopback TCP stream as the socket factory hands them over: the listener's
// accepted socket (and the port it listens on) and the connector's socket.
#pragma once

#include "network/socket_factory.h"
#include "port/com.h"

namespace kinds_test {

struct AcceptedStream final : VListenTCPSink {
  void OnListen(LPCWSTR, LPCWSTR, UINT listened) override { port = listened; }
  void OnAccept(LPCWSTR, VTCPSocket* accepted) override {
    if (accepted) stream = ComPtr<VTCPSocket>(accepted);
  }
  UINT port = 0;
  ComPtr<VTCPSocket> stream;
};

struct ConnectedStream final : VConnectTCPSink {
  void OnConnect(LPCWSTR, VTCPSocket* connected) override {
    if (connected) stream = ComPtr<VTCPSocket>(connected);
  }
  ComPtr<VTCPSocket> stream;
};

}  // namespace kinds_test
