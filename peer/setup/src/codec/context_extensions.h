// The context extensions of a handshake: up to 255 buffers "buf00_LONGCNN_PROTOCOL_EXT" to
// "buf254_LONGCNN_PROTOCOL_EXT" of a data object, carried in "bufwContextData" as records of
// tag (1 byte), length (2 bytes, big-endian) and bytes, in tag order.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class CBuffer;
struct IBaseData;

namespace peerway {

// The key of extension `tag` (0 to 254).
ZV_TEST_API QString ContextExtensionKey(int tag);

// Appends a record for every present, non-empty extension buffer of `extensions` (a null
// object gives no records). False when a buffer does not fit its 2-byte length.
[[nodiscard]] ZV_TEST_API bool BuildContextExtensions(IBaseData* extensions, CBuffer& records);

// A new data object with the extensions of `records`. Reading stops at the end, at a record
// that does not fit and at a length above 1024; what was read before is kept.
[[nodiscard]] ZV_TEST_API HRESULT ReadContextExtensions(const BYTE* records, DWORD length, IBaseData** extensions);

}  // namespace peerway
