#include "proxy_kinds.h"

#include "native_sockets.h"
#include "network/net_helper.h"

namespace netsock {

VConnectTCP* MakeConnectTCP(int proxyType) {
  switch (proxyType) {
    case PROXY_TYPE_NONE:
      return new CNativeConnectTcp;
    default:
      return nullptr;
  }
}

VListenTCP* MakeListenTCP(int proxyType) {
  switch (proxyType) {
    case PROXY_TYPE_NONE:
      return new CNativeListenTCP;
    default:
      return nullptr;
  }
}

VUDPObject* MakeUDP(int proxyType) {
  switch (proxyType) {
    case PROXY_TYPE_NONE:
      return new CNativeUDP;
    default:
      return nullptr;
  }
}

}  // namespace netsock
