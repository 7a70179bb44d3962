/*
 * Packs connector information into one byte block and reads it back. A 20-byte header holds the
 * sync server at offset 12; records follow, each a kind (high byte first), a length byte and the
 * data.
 */
#include "connection/protocol_extension.h"

#include <cstring>

namespace peerway {

namespace {

constexpr int kSyncServerOffset = 12;
constexpr int kRecordsOffset = 20;
constexpr int kMinimumSize = 28;
constexpr DWORD kLongestRecord = 254;

}  // namespace

QByteArray BuildProtocolExtension(DWORD syncServer, const ConnectorInfoMap& own) {
  QByteArray out(kRecordsOffset, '\0');
  std::memcpy(out.data() + kSyncServerOffset, &syncServer, sizeof syncServer);
  for (const auto& [kind, info] : own) {
    const DWORD length = info.GetSize();
    if (length == 0 || length > kLongestRecord) continue;
    out.append(char(kind >> 8)).append(char(kind & 0xFF)).append(char(length));
    out.append(reinterpret_cast<const char*>(info.GetData()), qsizetype(length));
  }
  // One record with 3 data bytes gives 20 + 6 = 26, padded to 28. The reader ignores such zeros as
  // empty or incomplete records.
  if (out.size() < kMinimumSize) out.append(kMinimumSize - out.size(), '\0');
  return out;
}

void ReadProtocolExtension(const BYTE* data, DWORD size, PeerExtension& peer) {
  peer.connectors.clear();
  // Without data the old connectors are gone, but syncServer keeps its earlier value.
  if (!data || size == 0) return;
  peer.syncServer = 0;
  if (size >= kSyncServerOffset + sizeof(DWORD)) std::memcpy(&peer.syncServer, data + kSyncServerOffset, sizeof(DWORD));
  DWORD at = kRecordsOffset;
  while (at + 3 <= size) {
    const WORD kind = WORD(data[at] << 8 | data[at + 1]);
    const DWORD length = data[at + 2];
    at += 3;
    // A truncated record ends the parsing; those before it stay.
    if (at + length > size) break;
    if (length > 0) peer.connectors[kind] = CBuffer(data + at, length);
    at += length;
  }
  if (peer.syncServer != 0) {
    BYTE record[6] = {};
    std::memcpy(record, &peer.syncServer, sizeof(DWORD));
    peer.connectors[kSyncServerConnectorKind] = CBuffer(record, sizeof record);
  }
}

}  // namespace peerway
