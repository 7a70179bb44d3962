/*
 * Enciphers byte messages with TEA in a chained mode and undoes it. Encrypt first lays out a whole
 * frame (header byte, random bytes, message, seven zeros) and then runs it through EncryptBlock
 * eight bytes at a time; Decrypt reverses the chain, reads the pad length from the header and
 * checks the zeros. Both directions must keep the same two chaining values, the previous cipher
 * block and the previous mixed block, which start as zero.
 */
#include "codec/tea_cipher.h"

#include <atomic>
#include <cstring>
#include <vector>

#include <QCoreApplication>

#include "port/messages.h"

namespace peerway::Tea {
namespace {

// TEA's standard round constant, derived from the golden ratio.
constexpr DWORD kDelta = 0x9E3779B9;
// Header byte, two random bytes and seven zero bytes around the message and its pad.
constexpr DWORD kFrame = 10;
constexpr DWORD kTrailer = 7;

// Each byte is widened before the shift, as a plain int could overflow when shifted by 24.
DWORD ReadWord(const BYTE* p) { return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]); }

void WriteWord(DWORD value, BYTE* p) {
  p[0] = BYTE(value >> 24);
  p[1] = BYTE(value >> 16);
  p[2] = BYTE(value >> 8);
  p[3] = BYTE(value);
}

// The padding's own generator, apart from the process's 15-bit numbers.
BYTE RandomPadByte() {
  static std::atomic<DWORD> g_state{DWORD(QCoreApplication::applicationPid()) * 100u + GetTickCount()};
  DWORD state = g_state.load(std::memory_order_relaxed);
  DWORD next;
  // A failed exchange reloads `state`, and the next value is computed anew, so two threads do not
  // take the same step of the generator.
  do {
    next = state * 214013u + 2531011u;
  } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return BYTE((next >> 16) & 0xFF);
}

void Xor8(const BYTE* a, const BYTE* b, BYTE* out) {
  for (DWORD i = 0; i < kBlockSize; ++i) out[i] = BYTE(a[i] ^ b[i]);
}

}  // namespace

void EncryptBlock(const BYTE* in, const BYTE* key, BYTE* out, int rounds) {
  DWORD y = ReadWord(in), z = ReadWord(in + 4);
  const DWORD k0 = ReadWord(key), k1 = ReadWord(key + 4), k2 = ReadWord(key + 8), k3 = ReadWord(key + 12);
  DWORD sum = 0;
  for (int i = 0; i < rounds; ++i) {
    sum += kDelta;
    // y changes first and z then uses the new y, so DecryptBlock has to undo z before y.
    y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
    z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
  }
  WriteWord(y, out);
  WriteWord(z, out + 4);
}

void DecryptBlock(const BYTE* in, const BYTE* key, BYTE* out, int rounds) {
  DWORD y = ReadWord(in), z = ReadWord(in + 4);
  const DWORD k0 = ReadWord(key), k1 = ReadWord(key + 4), k2 = ReadWord(key + 8), k3 = ReadWord(key + 12);
  // Starts at the sum that encryption ended with: for 16 rounds 16 * kDelta, which wraps to
  // 0xE3779B90.
  DWORD sum = kDelta * DWORD(rounds);
  for (int i = 0; i < rounds; ++i) {
    z -= ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
    y -= ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
    sum -= kDelta;
  }
  WriteWord(y, out);
  WriteWord(z, out + 4);
}

// Chained over 8-byte blocks: X(i) = P(i) ^ C(i-1); C(i) = E(X(i)) ^ X(i-1), C(0) = X(0) = 0.
void Encrypt(const BYTE* message, DWORD n, const BYTE* key, BYTE* out, DWORD* outLength) {
  const DWORD total = CipherLength(n);
  // For n = 5 the total is 16 and pad is 1: the message fills bytes 4 to 8 and the zeros bytes 9
  // to 15.
  const DWORD pad = total - n - kFrame;
  std::vector<BYTE> plain(total, 0);
  // The low three bits carry the pad length (0 to 7), the other five are random.
  plain[0] = BYTE((RandomPadByte() & 0xF8) | pad);
  // Fills the pad and two further bytes; the trailer keeps the zeros the vector was made with.
  for (DWORD i = 1; i < 1 + pad + 2; ++i) plain[i] = RandomPadByte();
  if (n) std::memcpy(plain.data() + 3 + pad, message, n);

  BYTE previousCipher[kBlockSize] = {};
  BYTE previousMixed[kBlockSize] = {};
  for (DWORD at = 0; at < total; at += kBlockSize) {
    BYTE mixed[kBlockSize];
    BYTE sealed[kBlockSize];
    Xor8(plain.data() + at, previousCipher, mixed);
    EncryptBlock(mixed, key, sealed);
    Xor8(sealed, previousMixed, out + at);
    std::memcpy(previousCipher, out + at, kBlockSize);
    std::memcpy(previousMixed, mixed, kBlockSize);
  }
  *outLength = total;
}

// X(i) = D(C(i) ^ X(i-1)); P(i) = X(i) ^ C(i-1).
int Decrypt(const BYTE* cipher, DWORD cipherLength, const BYTE* key, BYTE* out, DWORD* length) {
  // 16 bytes is the shortest frame, as the 10 fixed bytes round up to two blocks.
  if (!cipher || !key || !length || cipherLength % kBlockSize != 0 || cipherLength < 2 * kBlockSize) return 0;
  std::vector<BYTE> plain(cipherLength);
  static constexpr BYTE kZero[kBlockSize] = {};
  BYTE previousMixed[kBlockSize] = {};
  const BYTE* previousCipher = kZero;
  for (DWORD at = 0; at < cipherLength; at += kBlockSize) {
    BYTE chained[kBlockSize];
    BYTE mixed[kBlockSize];
    Xor8(cipher + at, previousMixed, chained);
    DecryptBlock(chained, key, mixed);
    Xor8(mixed, previousCipher, plain.data() + at);
    std::memcpy(previousMixed, mixed, kBlockSize);
    previousCipher = cipher + at;
  }
  const DWORD pad = plain[0] & 7;
  // Keeps the subtraction below from wrapping: 16 bytes with a pad of 7 would need 17.
  if (cipherLength < pad + kFrame) return 0;
  const DWORD messageLength = cipherLength - pad - kFrame;
  if (messageLength > *length || (messageLength && !out)) return 0;
  // A wrong key or damaged text shows up here, because the trailer then hardly ever decodes to
  // seven zeros.
  for (DWORD i = cipherLength - kTrailer; i < cipherLength; ++i)
    if (plain[i] != 0) return 0;
  // `out` is first written here, after the cipher text has been read in full, so both may be the
  // same buffer.
  if (messageLength) std::memcpy(out, plain.data() + 3 + pad, messageLength);
  *length = messageLength;
  return 1;
}

}  // namespace peerway::Tea
