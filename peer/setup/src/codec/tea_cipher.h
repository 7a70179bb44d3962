// TEA in the chained mode with a random padding header, for the datagrams the UDP connectors
// exchange with the sync server and with peers. Keys are 16 opaque bytes read as four
// big-endian words; blocks are two big-endian words. The wire uses 16 rounds.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace peerway::Tea {

inline constexpr int kWireRounds = 16;
inline constexpr DWORD kKeySize = 16;
inline constexpr DWORD kBlockSize = 8;
// Encrypt writes at most this many bytes more than the message holds.
inline constexpr DWORD kMaxGrowth = 17;

ZV_TEST_API void EncryptBlock(const BYTE* in, const BYTE* key, BYTE* out, int rounds = kWireRounds);
ZV_TEST_API void DecryptBlock(const BYTE* in, const BYTE* key, BYTE* out, int rounds = kWireRounds);

// Length of the cipher text of an n-byte message: n + 10 + pad, a multiple of 8, at least 16.
constexpr DWORD CipherLength(DWORD n) {
  const DWORD rest = (n + 10) % kBlockSize;
  return n + 10 + (rest == 0 ? 0 : kBlockSize - rest);
}

// Pads and enciphers; `out` has room for n + kMaxGrowth bytes; *outLength = CipherLength(n).
ZV_TEST_API void Encrypt(const BYTE* message, DWORD n, const BYTE* key, BYTE* out, DWORD* outLength);
// On entry *length is the room in `out`; 1 with the message in `out` and its length in
// *length, 0 for a refused cipher text (then nothing is written).
[[nodiscard]] ZV_TEST_API int Decrypt(const BYTE* cipher, DWORD cipherLength, const BYTE* key, BYTE* out,
                                      DWORD* length);

}  // namespace peerway::Tea
