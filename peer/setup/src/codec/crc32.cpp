/*
 * Computes a running checksum one byte at a time from a 256-entry table built at compile time.
 */
#include "codec/crc32.h"

#include <array>

namespace peerway {
namespace {

constexpr std::array<DWORD, 256> MakeTable() {
  std::array<DWORD, 256> table{};
  for (DWORD n = 0; n < 256; ++n) {
    DWORD c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<DWORD, 256> kTable = MakeTable();

}  // namespace

DWORD Crc32(DWORD initial, const BYTE* data, int length) {
  if (length <= 0) return initial;
  if (!data) return 0;
  // Undoes the closing inversion of an earlier call, so passing that result as `initial` continues
  // over the next piece.
  DWORD crc = ~initial;
  for (int i = 0; i < length; ++i) crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace peerway
