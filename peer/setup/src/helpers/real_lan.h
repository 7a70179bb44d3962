// Whether a peer connection that the channel reports as LAN joins two machines of one local
// network: when this machine's local address is the WAN address the login server saw, it sits
// on the Internet itself and the "LAN" is not one.
#pragma once

#include "port/types.h"

struct INetworkEnv;

namespace peerway {

// netType: the connection's "nNetType" (0 LAN). Without the network environment or its WAN
// address: not LAN.
[[nodiscard]] bool IsRealLan(int netType, INetworkEnv* environment, const char16_t* logTag);

}  // namespace peerway
