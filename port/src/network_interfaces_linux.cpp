/*
 * Lists the machine's IPv4 addresses and tells whether a network link is running, leaving loopback
 * out of both.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "port/network_interfaces.h"

namespace port {

std::vector<std::uint32_t> OwnIpv4Addresses() {
  std::vector<std::uint32_t> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
    // Stays in network byte order, as the socket structure holds it.
    addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
  }
  freeifaddrs(list);
  return addresses;
}

bool AnyInterfaceRunning() {
  ifaddrs* list = nullptr;
  // If the interfaces cannot be listed, the answer is that one is running.
  if (getifaddrs(&list) != 0) return true;
  bool running = false;
  for (const ifaddrs* a = list; a && !running; a = a->ifa_next) {
    if (a->ifa_flags & IFF_LOOPBACK) continue;
    running = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
  }
  freeifaddrs(list);
  return running;
}

}  // namespace port
