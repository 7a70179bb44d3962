/*
 * Encrypts and decrypts buffers in place with the XXTEA block cipher under a 128-bit key. The byte
 * functions go through OnBytes, which loads data and key as little-endian words, whatever the
 * host's byte order, runs the word transform and stores the result back. Decryption walks the
 * rounds and the words backwards, so both directions must share Mix, Rounds and kDelta.
 */
#include "network/xxtea.h"

#include <vector>

namespace Xxtea {
namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9u;

std::uint32_t Mix(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p, std::uint32_t e,
                  const std::uint32_t key[4]) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

// Callers rule out counts below 2 first, as zero would divide by zero. Short blocks get more
// rounds: 2 words give 32, 53 or more give 6.
std::uint32_t Rounds(std::size_t count) { return std::uint32_t(6 + 52 / count); }

std::uint32_t LoadLe(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void StoreLe(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

// Words of a body up to this size are worked on the stack; server bodies nearly always fit.
constexpr std::size_t kStackWords = 512;

template <typename Transform>
void OnBytes(std::uint8_t* data, std::size_t size, const std::uint8_t* keyBytes, Transform transform) {
  // A tail of one to three bytes stays unchanged: 11 bytes give 2 words and leave the last 3 as
  // they were.
  const std::size_t count = size / 4;
  if (count < 2) return;
  std::uint32_t key[4];
  for (int i = 0; i < 4; ++i) key[i] = LoadLe(keyBytes + 4 * i);
  std::uint32_t onStack[kStackWords];
  std::vector<std::uint32_t> onHeap;
  std::uint32_t* words = onStack;
  if (count > kStackWords) {
    onHeap.resize(count);
    words = onHeap.data();
  }
  for (std::size_t i = 0; i < count; ++i) words[i] = LoadLe(data + 4 * i);
  transform(words, count, key);
  for (std::size_t i = 0; i < count; ++i) StoreLe(data + 4 * i, words[i]);
}

}  // namespace

void EncryptWords(std::uint32_t* v, std::size_t n, const std::uint32_t key[4]) {
  if (n < 2) return;
  std::uint32_t sum = 0;
  std::uint32_t z = v[n - 1];
  for (std::uint32_t round = Rounds(n); round > 0; --round) {
    sum += kDelta;
    const std::uint32_t e = (sum >> 2) & 3;
    std::size_t p = 0;
    for (; p < n - 1; ++p) {
      const std::uint32_t y = v[p + 1];
      v[p] += Mix(sum, y, z, p, e, key);
      z = v[p];
    }
    // p is n - 1 here; the last word's next neighbour wraps to the first, already changed this
    // round.
    const std::uint32_t y = v[0];
    v[n - 1] += Mix(sum, y, z, p, e, key);
    z = v[n - 1];
  }
}

void DecryptWords(std::uint32_t* v, std::size_t n, const std::uint32_t key[4]) {
  if (n < 2) return;
  const std::uint32_t total = Rounds(n);
  // Wraps modulo 2^32 to the sum that encryption's last round used.
  std::uint32_t sum = total * kDelta;
  std::uint32_t y = v[0];
  for (std::uint32_t round = total; round > 0; --round) {
    const std::uint32_t e = (sum >> 2) & 3;
    std::size_t p = n - 1;
    for (; p > 0; --p) {
      const std::uint32_t z = v[p - 1];
      v[p] -= Mix(sum, y, z, p, e, key);
      y = v[p];
    }
    // p is 0 here; the last word is already restored, so z matches what encryption used for the
    // first word.
    const std::uint32_t z = v[n - 1];
    v[0] -= Mix(sum, y, z, p, e, key);
    y = v[0];
    sum -= kDelta;
  }
}

void EncryptBytes(std::uint8_t* data, std::size_t size, const std::uint8_t* key) {
  OnBytes(data, size, key, EncryptWords);
}

void DecryptBytes(std::uint8_t* data, std::size_t size, const std::uint8_t* key) {
  OnBytes(data, size, key, DecryptWords);
}

}  // namespace Xxtea
