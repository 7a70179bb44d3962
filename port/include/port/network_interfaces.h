// What the machine's network interfaces say of its own addresses and its connection.
#pragma once

#include <cstdint>
#include <vector>

#include "port/visibility.h"

namespace port {

// The IPv4 addresses (network byte order) of the interfaces that are up, loopback left out, in
// the system's order; none when the system cannot list them.
ZV_API std::vector<std::uint32_t> OwnIpv4Addresses();
// False only when the system lists its interfaces and none but loopback is up and running.
ZV_API bool AnyInterfaceRunning();

}  // namespace port
