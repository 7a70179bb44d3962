#include "proxy_kinds.h"

#include "http_connect_tcp.h"
#include "native_sockets.h"
#include "network/net_helper.h"
#include "socks5_sockets.h"

namespace netsock {

VConnectTCP* MakeConnectTCP(int proxyType) {
  switch (proxyType) {
    case PROXY_TYPE_NONE:
      return new CNativeConnectTcp;
    case PROXY_TYPE_SOCKS5:
      return new CNetSock5ConnectTCP;
    case PROXY_TYPE_HTTP:
      return new CHttpConnectTCP;
    default:
      return nullptr;
  }
}

VListenTCP* MakeListenTCP(int proxyType) {
  switch (proxyType) {
    case PROXY_TYPE_NONE:
      return new CNativeListenTCP;
    case PROXY_TYPE_SOCKS5:
      return new CIMSock5ListenTCP;
    default:
      return nullptr;
  }
}

VUDPObject* MakeUDP(int proxyType) {
  switch (proxyType) {
    case PROXY_TYPE_NONE:
      return new CNativeUDP;
    case PROXY_TYPE_SOCKS5:
      return new CSock5UDP;
    default:
      return nullptr;
  }
}

}  // namespace netsock
