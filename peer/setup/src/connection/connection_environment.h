// What long connections and their manager reach outside themselves: the platform's services
// (the handshake manager, the login centre), the smart channel each connection owns and the
// wall clock of the quick-relay stamps. Tests put fakes in their place.
#pragma once

#include <functional>

#include "helpers/peer_identity.h"
#include "port/com.h"

struct ISmartChannelSetup;

namespace peerway {

using SmartChannelMaker = std::function<HRESULT(ISmartChannelSetup** setup)>;
// Seconds since 1970, low 32 bits.
using SecondsClock = std::function<DWORD()>;

// A new smart channel made through the module's class table.
ZV_TEST_API HRESULT MakeSmartChannel(ISmartChannelSetup** setup);
ZV_TEST_API DWORD SecondsSince1970();

struct ConnectionEnvironment {
  ServiceSource services = PlatformService;
  SmartChannelMaker makeSmartChannel = MakeSmartChannel;
  SecondsClock now = SecondsSince1970;
};

}  // namespace peerway
