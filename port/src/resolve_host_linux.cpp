/*
 * Turns a host and service into one IPv4 endpoint through getaddrinfo, and tells a temporary
 * resolver failure apart from other failures and from a host without an IPv4 answer.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "port/resolve_host.h"

namespace port {

ResolvedHost ResolveHost(const char* host, const char* service, AddressQuestion question) {
  addrinfo hints{};
  if (question == AddressQuestion::kIpv4Only) hints.ai_family = AF_INET;
  addrinfo* answers = nullptr;
  const int error = ::getaddrinfo(host, service, &hints, &answers);
  if (error == EAI_AGAIN) return {ResolvedHost::Status::kTryAgain, {}};
  if (error != 0 || !answers) return {};
  ResolvedHost resolved{ResolvedHost::Status::kNoIpv4Answer, {}};
  for (const addrinfo* answer = answers; answer; answer = answer->ai_next) {
    if (answer->ai_family != AF_INET || answer->ai_addrlen != sizeof(sockaddr_in)) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(answer->ai_addr);
    // The first IPv4 answer wins; its address stays in network byte order, while the port is
    // turned to host order.
    resolved = {ResolvedHost::Status::kFound, {address->sin_addr.s_addr, ntohs(address->sin_port)}};
    break;
  }
  ::freeaddrinfo(answers);
  return resolved;
}

}  // namespace port
