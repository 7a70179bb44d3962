// The CRC-32 of IEEE 802.3 (reflected polynomial EDB88320, inverted before and after), as zlib
// computes it, continued from an earlier value; relay-room content carries it.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace peerway {

// `initial` unchanged for a length of 0 or less, 0 for null data.
ZV_TEST_API DWORD Crc32(DWORD initial, const BYTE* data, int length);

}  // namespace peerway
