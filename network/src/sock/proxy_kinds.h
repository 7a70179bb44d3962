// The socket class of each proxy kind: direct (0), SOCKS5 (1), HTTP CONNECT (4). Null for a
// kind that has no class of that sort. Their sockets enter `registry`, which outlives them.
#pragma once

#include "network/socket_base.h"

namespace netsock {

class CIMSocketRegistry;

VConnectTCP* MakeConnectTCP(int proxyType, CIMSocketRegistry& registry);
VListenTCP* MakeListenTCP(int proxyType, CIMSocketRegistry& registry);
VUDPObject* MakeUDP(int proxyType, CIMSocketRegistry& registry);

}  // namespace netsock
