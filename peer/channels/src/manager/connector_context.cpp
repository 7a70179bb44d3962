/*
 * Packs and unpacks the tagged record that carries a connection attempt's ids and bind info
 * between the two ends, and maps a connector kind to its counterpart and its connection type.
 * Building and reading mirror each other through the two big-endian word helpers, so a change to
 * the layout has to be made on both sides.
 */
#include "manager/connector_context.h"

#include "connectors/connector.h"

namespace peerway {

namespace {

constexpr BYTE kContextTag = 1;

void AppendWord(CBuffer& out, WORD value) {
  const BYTE bytes[2] = {BYTE(value >> 8), BYTE(value)};
  out.Append(bytes, 2);
}

WORD ReadWord(const BYTE* at) { return WORD((at[0] << 8) | at[1]); }

}  // namespace

CBuffer BuildConnectorContext(WORD sequenceId, WORD connectorId, IBuffer* bindInfo) {
  BYTE* bind = nullptr;
  DWORD bindLength = 0;
  // Bind info that cannot be read goes out as empty; the two ids are still sent.
  if (bindInfo && (FAILED(bindInfo->GetData(&bind)) || FAILED(bindInfo->GetSize(&bindLength)))) bindLength = 0;
  CBuffer out;
  out.Append(&kContextTag, 1);
  // Three words precede the bind info, so 10 bytes of it give a record length of 16.
  AppendWord(out, WORD(6 + bindLength));
  AppendWord(out, sequenceId);
  AppendWord(out, connectorId);
  AppendWord(out, WORD(bindLength));
  if (bindLength) out.Append(bind, bindLength);
  return out;
}

bool ReadConnectorContext(const BYTE* data, DWORD length, ConnectorContext& context) {
  DWORD at = 0;
  while (data && at + 3 <= length) {
    const BYTE tag = data[at];
    const DWORD size = ReadWord(data + at + 1);
    const BYTE* value = data + at + 3;
    // Comparing with the bytes left, not adding size to the offset, keeps a large size from
    // overflowing the sum.
    if (size > length - at - 3) return false;
    at += 3 + size;
    if (tag != kContextTag) continue;
    if (size < 4) return false;
    context.sequenceId = ReadWord(value);
    context.connectorId = ReadWord(value + 2);
    context.bindInfo = CBuffer();
    // A value of exactly 4 bytes holds the ids alone and is accepted with empty bind info; 5 bytes
    // cannot hold the length word and are refused.
    if (size == 4) return true;
    if (size < 6) return false;
    const DWORD bindLength = ReadWord(value + 4);
    if (bindLength > size - 6) return false;
    if (bindLength) context.bindInfo.SetData(value + 6, bindLength);
    return true;
  }
  return false;
}

WORD LocalCounterpart(WORD peerConnectorId) {
  WORD counterpart = 0;
  return GetPeerConnectorKind(peerConnectorId, counterpart) ? counterpart : peerConnectorId;
}

DWORD ConnectionTypeOf(WORD connectorId) {
  int type = 0;
  ConnectorKindToConnectionType(connectorId, type);
  return DWORD(type);
}

}  // namespace peerway
