/*
 * Writes and checks the fixed-size probe by which the two ends of a UDP attempt recognise each
 * other. Build and Parse share one set of offsets, so moving a field changes both and must be
 * matched by the peer.
 */
#include "connectors/test3_probe.h"

#include <cstring>

namespace test3_probe {
namespace {

// Each offset is the end of the field before it: 1 + 2 = 3, 3 + 16 = 19, 19 + 4 = 23, and 23 + 4
// gives kSize.
constexpr int kCmdOffset = 1;
constexpr int kGuidOffset = 3;
constexpr int kSessionOffset = 19;
constexpr int kUinOffset = 23;

void PutDword(QByteArray& bytes, int at, DWORD value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * (3 - i)));
}

DWORD ReadDword(const BYTE* p) { return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3]; }

}  // namespace

QByteArray Build(WORD test3Cmd, const GUID& appGuid, DWORD sessionId, DWORD receiverUin) {
  QByteArray probe(kSize, '\0');
  probe[0] = char(kHead);
  probe[kCmdOffset] = char(test3Cmd >> 8);
  probe[kCmdOffset + 1] = char(test3Cmd);
  std::memcpy(probe.data() + kGuidOffset, &appGuid, sizeof appGuid);
  PutDword(probe, kSessionOffset, sessionId);
  PutDword(probe, kUinOffset, receiverUin);
  return probe;
}

Read Parse(const BYTE* data, int length, const GUID& appGuid, DWORD sessionId, DWORD ownUin) {
  Read read;
  if (!data || length < kSize) {
    read.fault = Fault::kShort;
    return read;
  }
  if (data[0] != kHead) {
    read.fault = Fault::kHead;
    return read;
  }
  read.test3Cmd = WORD(data[kCmdOffset] << 8 | data[kCmdOffset + 1]);
  read.sessionId = ReadDword(data + kSessionOffset);
  read.receiverUin = ReadDword(data + kUinOffset);
  // The numbers are already read, so a caller still has them after a GUID, session or Uin fault;
  // the first mismatch in this order is reported.
  if (std::memcmp(data + kGuidOffset, &appGuid, sizeof appGuid) != 0)
    read.fault = Fault::kGuid;
  else if (read.sessionId != sessionId)
    read.fault = Fault::kSession;
  else if (read.receiverUin != ownUin)
    read.fault = Fault::kUin;
  return read;
}

}  // namespace test3_probe
