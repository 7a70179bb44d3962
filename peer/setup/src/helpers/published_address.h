// The own address a listening connector publishes for the peer to reach it.
#pragma once

#include <QString>

#include "port/types.h"

namespace peerway {

// Neither 0.0.0.0 nor 255.255.255.255 (what an empty or bad address text converts to): no peer
// can reach us there.
[[nodiscard]] bool IsPublishableAddress(DWORD address);

// The machine's local address as the network helper chooses it; when the machine has none
// (only loopback is up), the address its server connection leaves from, and loopback when
// that is not known yet. Text and, in `address`, the number in network byte order.
QString PublishedLocalAddress(DWORD& address);

}  // namespace peerway
