// The identity and connection information of one connection attempt as it travels to the
// peer (the notice's "bufwContextData" and the handshake's "bufBindInfo_LONGCNN_CNN_B4_HS"):
// one record of tag 1, a 16-bit big-endian length and a value made of the sequence id, the
// connector id, the bind info's length (all 16-bit big-endian) and the bind info.
#pragma once

#include "port/visibility.h"
#include "shared/buffer.h"

namespace peerway {

struct ConnectorContext {
  WORD sequenceId = 0;
  WORD connectorId = 0;
  CBuffer bindInfo;
};

[[nodiscard]] ZV_TEST_API CBuffer BuildConnectorContext(WORD sequenceId, WORD connectorId, IBuffer* bindInfo);

// Reads the first tag-1 record, skipping records of other tags. False when there is none,
// when it is too short for the two ids, or when a length runs past the end.
[[nodiscard]] ZV_TEST_API bool ReadConnectorContext(const BYTE* data, DWORD length, ConnectorContext& context);

// The own kind that answers the peer's: 1 and 4 pair, 2 and 8 pair, every other kind
// answers itself.
[[nodiscard]] ZV_TEST_API WORD LocalCounterpart(WORD peerConnectorId);
// The connection type a kind belongs to; 0 for an unknown kind.
[[nodiscard]] ZV_TEST_API DWORD ConnectionTypeOf(WORD connectorId);

}  // namespace peerway
