/*
 * Checks the block cipher on words and on bytes, both of which it changes in place. Fixed vectors
 * pin the exact output, and the round trips cover many lengths and a wrong key. Input without two
 * whole words, and bytes after the last whole word, must come through unchanged.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "network/xxtea.h"

namespace {

// Gives first, first + 1 and so on, wrapping after 255: sequence(3, 254) is 254, 255, 0.
std::vector<std::uint8_t> sequence(std::size_t size, std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

const std::array<std::uint8_t, 16> kCountingKey = [] {
  std::array<std::uint8_t, 16> key{};
  std::iota(key.begin(), key.end(), 0);
  return key;
}();

// Expected values worked out from the algorithm's definition (6 + 52 / n rounds, delta
// 0x9E3779B9, little-endian words).
TEST(Xxtea, WordVectors) {
  struct Case {
    std::vector<std::uint32_t> plain;
    std::array<std::uint32_t, 4> key;
    std::vector<std::uint32_t> cipher;
  };
  // By that formula two words take 6 + 26 = 32 rounds and three words take 6 + 17 = 23.
  const Case cases[] = {
      {{0, 0}, {0, 0, 0, 0}, {0x053704AB, 0x575D8C80}},
      {{1, 2}, {0x08040201, 0x80402010, 0xF8FCFEFF, 0x80C0E0F0}, {0x1E05AB56, 0x3421756F}},
      {{0x33221100, 0x77665544, 0xBBAA9988},
       {0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C},
       {0xCC22BF73, 0x37F4EA97, 0x132D5523}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> words = c.plain;
    Xxtea::EncryptWords(words.data(), words.size(), c.key.data());
    EXPECT_EQ(words, c.cipher);
    Xxtea::DecryptWords(words.data(), words.size(), c.key.data());
    EXPECT_EQ(words, c.plain);
  }
}

TEST(Xxtea, BytesAreLittleEndianWordsAndTailStaysPlain) {
  auto eight = sequence(8);
  Xxtea::EncryptBytes(eight.data(), eight.size(), kCountingKey.data());
  EXPECT_EQ(eight, (std::vector<std::uint8_t>{0x1F, 0x6A, 0xCF, 0x9E, 0x18, 0xE5, 0xC6, 0xCF}));

  // Ten bytes hold two whole words, so the first eight match the result above and 0x08 and 0x09
  // stay as they are.
  auto ten = sequence(10);
  Xxtea::EncryptBytes(ten.data(), ten.size(), kCountingKey.data());
  EXPECT_EQ(ten, (std::vector<std::uint8_t>{0x1F, 0x6A, 0xCF, 0x9E, 0x18, 0xE5, 0xC6, 0xCF, 0x08, 0x09}));
}

TEST(Xxtea, FewerThanTwoWordsStayPlain) {
  // Seven bytes are the longest input with a single whole word.
  for (std::size_t size : {0u, 1u, 4u, 7u}) {
    auto bytes = sequence(size, 0x40);
    const auto original = bytes;
    Xxtea::EncryptBytes(bytes.data(), bytes.size(), kCountingKey.data());
    EXPECT_EQ(bytes, original) << size;
    Xxtea::DecryptBytes(bytes.data(), bytes.size(), kCountingKey.data());
    EXPECT_EQ(bytes, original) << size;
  }
}

TEST(Xxtea, RoundTripsEveryLengthAndDependsOnTheKey) {
  // Sizes 8 to 79 give 2 to 19 whole words, with tails of 0 to 3 bytes.
  for (std::size_t size = 8; size < 80; ++size) {
    auto bytes = sequence(size, std::uint8_t(size));
    const auto original = bytes;
    Xxtea::EncryptBytes(bytes.data(), bytes.size(), kCountingKey.data());
    EXPECT_NE(bytes, original) << size;
    auto wrongKey = kCountingKey;
    // Changes one bit in the last key byte, which must be enough to spoil the decryption.
    wrongKey[15] ^= 1;
    auto other = bytes;
    Xxtea::DecryptBytes(other.data(), other.size(), wrongKey.data());
    EXPECT_NE(other, original) << size;
    Xxtea::DecryptBytes(bytes.data(), bytes.size(), kCountingKey.data());
    EXPECT_EQ(bytes, original) << size;
  }
}

}  // namespace
