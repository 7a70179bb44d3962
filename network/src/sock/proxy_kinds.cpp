/*
 * Maps a proxy kind to a newly allocated connector, listener or UDP object tied to the given
 * registry. The three factories support different kinds, so a kind that works for connecting may
 * still give null elsewhere.
 */
#include "proxy_kinds.h"

#include "http_connect_tcp.h"
#include "native_sockets.h"
#include "network/net_helper.h"
#include "socks5_sockets.h"

namespace netsock {

VConnectTCP* MakeConnectTCP(int proxyType, CIMSocketRegistry& registry) {
  switch (proxyType) {
    case PROXY_TYPE_NONE:
      return new CNativeConnectTcp(registry);
    case PROXY_TYPE_SOCKS5:
      return new CNetSock5ConnectTCP(registry);
    case PROXY_TYPE_HTTP:
      return new CHttpConnectTCP(registry);
    default:
      return nullptr;
  }
}

VListenTCP* MakeListenTCP(int proxyType, CIMSocketRegistry& registry) {
  switch (proxyType) {
    case PROXY_TYPE_NONE:
      return new CNativeListenTCP(registry);
    case PROXY_TYPE_SOCKS5:
      return new CIMSock5ListenTCP(registry);
    // PROXY_TYPE_HTTP also ends here, as it has only a connector.
    default:
      return nullptr;
  }
}

VUDPObject* MakeUDP(int proxyType, CIMSocketRegistry& registry) {
  switch (proxyType) {
    case PROXY_TYPE_NONE:
      return new CNativeUDP(registry);
    case PROXY_TYPE_SOCKS5:
      return new CSock5UDP(registry);
    // PROXY_TYPE_HTTP gets no UDP object either.
    default:
      return nullptr;
  }
}

}  // namespace netsock
