// The relay servers an applying room tries, in order: the fitting entries of server list 4,
// then the two configured servers of the room's transport in a random order, each replaced by
// the default relay host (port 5017) when it is not configured.
#pragma once

#include <functional>
#include <vector>

#include "helpers/platform_servers.h"

namespace peerway {

// The default relay host when the setting "LONGCONN_SERVER_DEFAULTRELAYHOST" is not set.
inline constexpr char16_t kDefaultRelayHost[] = u"relay.zv.invalid";
inline constexpr WORD kDefaultRelayPort = 5017;

// `tcp` chooses the TCP relays (list entries of "cNetType" 1) or the UDP ones (2);
// `selfNetType` accepts the entries of "wServerNetWorkType" 0 or equal to it; `draw` is the
// random number whose parity orders the two configured servers (even: server 1 first).
[[nodiscard]] ZV_TEST_API std::vector<ServerAddress> RelayCandidates(bool tcp, BYTE selfNetType,
                                                                     const ServiceSource& services,
                                                                     const std::function<int()>& draw);

}  // namespace peerway
