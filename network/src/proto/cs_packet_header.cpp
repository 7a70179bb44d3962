/*
 * Converts between a Header and its big-endian wire bytes. ReadHeader tests the size but not the
 * start marker, so its success says nothing about the marker.
 */
#include "network/cs_packet_header.h"

#include <cstring>

namespace CsPacket {

void WriteHeader(const Header& h, BYTE* out) {
  out[0] = kStartMarker;
  out[1] = h.mainVer;
  out[2] = h.subVer;
  WriteDwordBE(out + kLengthOffset, h.length);
  WriteWordBE(out + kCommandOffset, h.cmd);
  WriteWordBE(out + kSubCommandOffset, h.subCmd);
  WriteDwordBE(out + kSequenceOffset, h.seq);
  WriteDwordBE(out + kFromUinOffset, h.fromUin);
  WriteDwordBE(out + kToUinOffset, h.toUin);
  out[kCipherOffset] = h.crypt;
  out[kSourceTypeOffset] = h.sourceType;
  // EncodePacket frames the body in place, so these bytes may hold old body data until zeroed.
  std::memset(out + 25, 0, 4);
}

bool ReadHeader(const BYTE* p, std::size_t size, Header& h) {
  // On failure `h` keeps its former values.
  if (!p || size < kHeaderSize) return false;
  h.mainVer = p[1];
  h.subVer = p[2];
  h.length = ReadDwordBE(p + kLengthOffset);
  h.cmd = ReadWordBE(p + kCommandOffset);
  h.subCmd = ReadWordBE(p + kSubCommandOffset);
  h.seq = ReadDwordBE(p + kSequenceOffset);
  h.fromUin = ReadDwordBE(p + kFromUinOffset);
  h.toUin = ReadDwordBE(p + kToUinOffset);
  h.crypt = p[kCipherOffset];
  h.sourceType = p[kSourceTypeOffset];
  return true;
}

}  // namespace CsPacket
