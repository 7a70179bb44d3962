// A peer's "buf02_LONGCNN_PROTOCOL_EXT", as the long connection reads it from a request or
// an accept.
#include <cstddef>
#include <cstdint>

#include "connection/protocol_extension.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  peerway::PeerExtension peer;
  peerway::ReadProtocolExtension(data, DWORD(size), peer);
  return 0;
}
