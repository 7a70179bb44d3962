// Who may ask this client for a long connection: buddies and one-way buddies always; anybody
// else only for the applications that a temporary session with them admits.
#pragma once

#include "port/com.h"
#include "port/types.h"
#include "port/visibility.h"

namespace peerway {

// Whether the flag byte of a temporary session admits `application` from a stranger.
ZV_TEST_API bool TempSessionAdmits(BYTE sessionFlags, const GUID& application);

}  // namespace peerway
