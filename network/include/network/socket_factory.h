// The socket factories: the socket object a connection needs under the user's proxy
// settings (held by the network environment service) or under an explicit proxy kind.
// Each returns 1 and an object whose plain reference count it raised to 1, or 0 with the
// output set to null.
#pragma once

#include "network/net_helper.h"
#include "network/socket_base.h"
#include "port/visibility.h"

namespace Network {

// forceDirect != 0: direct whatever the settings say. Direct, SOCKS5 or HTTP CONNECT.
ZV_API int CreateConnectTCP(int forceDirect, VConnectTCP** connect);
// Direct or a SOCKS5 bind; none under an HTTP proxy.
ZV_API int CreateListenTCP(int forceDirect, VListenTCP** listen);
// Direct or a SOCKS5 UDP association; none under an HTTP proxy.
ZV_API int CreateUDP(int forceDirect, VUDPObject** udp);
// For testing proxy settings: the object of the kind, without any settings applied.
ZV_API int CreateConnectTCPForProxyValidate(int proxyType, VConnectTCP** connect);
ZV_TEST_API int CreateUDPForProxyValidate(int proxyType, VUDPObject** udp);

}  // namespace Network
