// "buf02_LONGCNN_PROTOCOL_EXT", the long connection's own extension of a handshake request or
// accept: 12 reserved bytes, the sync-server value in machine (little-endian) order, 4 more
// reserved bytes, then one record per connector with listen information: kind (2 bytes,
// big-endian), length (1 byte) and the bytes; zero-padded to at least 28 bytes.
#pragma once

#include <map>

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/buffer.h"

namespace peerway {

inline constexpr char16_t kProtocolExtensionKey[] = u"buf02_LONGCNN_PROTOCOL_EXT";
// The peer connector a non-zero sync-server value stands for.
inline constexpr WORD kSyncServerConnectorKind = 256;

// Listen information by connector kind, in rising kind.
using ConnectorInfoMap = std::map<WORD, CBuffer>;

// Buffers of 1 to 254 bytes are carried; the others are left out.
ZV_TEST_API QByteArray BuildProtocolExtension(DWORD syncServer, const ConnectorInfoMap& own);

struct PeerExtension {
  DWORD syncServer = 0;
  ConnectorInfoMap connectors;
};

// Reads a peer's extension into `peer`: the connectors are replaced (an empty record is
// skipped, a later record of a kind replaces an earlier one, a cut record ends the reading);
// a non-zero sync-server value adds kind 256 with the value's 4 bytes and 2 zero bytes. Empty
// data only empties the connectors.
ZV_TEST_API void ReadProtocolExtension(const BYTE* data, DWORD size, PeerExtension& peer);

}  // namespace peerway
