// The socket class of each proxy kind: direct (0), SOCKS5 (1), HTTP CONNECT (4). Null for a
// kind that has no class of that sort.
#pragma once

#include "network/socket_base.h"

namespace netsock {

VConnectTCP* MakeConnectTCP(int proxyType);
VListenTCP* MakeListenTCP(int proxyType);
VUDPObject* MakeUDP(int proxyType);

}  // namespace netsock
