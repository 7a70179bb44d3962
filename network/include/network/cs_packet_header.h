// The 29-byte header of a client-server packet, the body, and one end byte. Every
// multi-byte header field is big-endian.
//
//  0 start marker 0x5A   1 main version   2 sub version   3 packet length (4, body + 30)
//  7 command (2)   9 sub command (2)   11 sequence (4, the 16-bit sequence widened)
// 15 sender Uin (4)   19 receiver Uin (4)   23 cipher flag   24 source type   25 reserved (4)
// 29 body (n bytes)   29 + n end marker 0x56
#pragma once

#include <cstddef>

#include "port/types.h"
#include "port/visibility.h"

namespace CsPacket {

inline constexpr BYTE kStartMarker = 0x5A;
inline constexpr BYTE kEndMarker = 0x56;
inline constexpr std::size_t kHeaderSize = 29;
inline constexpr std::size_t kOverhead = 30;  // header and end marker
inline constexpr std::size_t kLengthOffset = 3;

// Offsets of the fields that a received packet is read for.
inline constexpr std::size_t kCommandOffset = 7;
inline constexpr std::size_t kSubCommandOffset = 9;
inline constexpr std::size_t kSequenceOffset = 11;
inline constexpr std::size_t kFromUinOffset = 15;
inline constexpr std::size_t kToUinOffset = 19;
inline constexpr std::size_t kCipherOffset = 23;
inline constexpr std::size_t kSourceTypeOffset = 24;
// A packet needs this many bytes before the two Uins can be read.
inline constexpr std::size_t kAddressedSize = 23;

struct Header {
  BYTE mainVer = 1;
  BYTE subVer = 0;
  DWORD length = 0;  // whole packet
  WORD cmd = 0;
  WORD subCmd = 0;
  DWORD seq = 0;
  DWORD fromUin = 0;
  DWORD toUin = 0;
  BYTE crypt = 0;
  BYTE sourceType = 1;
};

// Writes the 29 header bytes.
ZV_API void WriteHeader(const Header& header, BYTE* out);
// Reads the header fields of a packet of at least kHeaderSize bytes.
[[nodiscard]] ZV_API bool ReadHeader(const BYTE* data, std::size_t size, Header& header);

inline WORD ReadWordBE(const BYTE* p) { return WORD((WORD(p[0]) << 8) | p[1]); }
inline DWORD ReadDwordBE(const BYTE* p) {
  return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}
inline void WriteWordBE(BYTE* p, WORD v) {
  p[0] = BYTE(v >> 8);
  p[1] = BYTE(v);
}
inline void WriteDwordBE(BYTE* p, DWORD v) {
  p[0] = BYTE(v >> 24);
  p[1] = BYTE(v >> 16);
  p[2] = BYTE(v >> 8);
  p[3] = BYTE(v);
}

}  // namespace CsPacket
