/*
 * Tests the TEA block cipher, the padded message format on top of it, and the CRC-32. Single
 * blocks are compared with published vectors, while padded messages are checked by round trips,
 * lengths and refusals, since encrypting the same message twice gives different bytes. The local
 * Encrypt and Decrypt wrap the pointer-based calls: they size the output buffer, pass the length
 * in and out, and turn the result into byte arrays that the tests can compare.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QByteArray>

#include "codec/crc32.h"
#include "codec/tea_cipher.h"
#include "codec_test_bytes.h"

namespace {

using namespace peerway;

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

QByteArray Encrypt(const QByteArray& message, const QByteArray& key) {
  // The output can be up to 17 bytes longer than the message, 10 fixed bytes and at most 7 of pad,
  // as with 7 bytes that become 24. The buffer must have that room before the call.
  std::vector<BYTE> out(std::size_t(message.size()) + Tea::kMaxGrowth, 0xCC);
  DWORD length = 0;
  Tea::Encrypt(Bytes(message), DWORD(message.size()), Bytes(key), out.data(), &length);
  return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(length));
}

// The message, or nothing when refused.
std::optional<QByteArray> Decrypt(const QByteArray& cipher, const QByteArray& key, DWORD room) {
  // The extra byte keeps the vector from being empty when room is 0, as in the test of an empty
  // message.
  std::vector<BYTE> out(room + 1, 0);
  // The length works both ways: it goes in as the space available and comes back as the size of
  // the message.
  DWORD length = room;
  if (!Tea::Decrypt(Bytes(cipher), DWORD(cipher.size()), Bytes(key), out.data(), &length)) return std::nullopt;
  return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(length));
}

const QByteArray kCipherKey = Hex("0123456712345678234567893456789A");

// The published TEA vectors are for 32 rounds, the cipher's usual count; the wire uses 16.
TEST(TeaBlock, MatchesThePublishedVectorsAt32Rounds) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"00000000000000000000000000000000", "0000000000000000", "41ea3a0a94baa940"},
      {"00000000000000000000000000000000", "0102030405060708", "6a2f9cf3fccf3c55"},
      {"0123456712345678234567893456789A", "0000000000000000", "34e943b0900f5dcb"},
      {"0123456712345678234567893456789A", "0102030405060708", "773dc179878a81c0"},
  };
  for (const Case& c : cases) {
    BYTE sealed[8];
    BYTE opened[8];
    // The temporaries made by Hex live until the end of the whole statement, so the pointers taken
    // from them are valid during the call but must not be kept.
    Tea::EncryptBlock(Bytes(Hex(c.plain)), Bytes(Hex(c.key)), sealed, 32);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sealed), 8).toHex(), QByteArray(c.cipher)) << c.plain;
    Tea::DecryptBlock(sealed, Bytes(Hex(c.key)), opened, 32);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(opened), 8), Hex(c.plain));
  }
}

TEST(TeaBlock, SixteenRoundsAreTheDefaultAndInvert) {
  // The same 16 zero bytes serve as the key and, by their first 8, as the block.
  const QByteArray zero(16, '\0');
  BYTE sealed16[8];
  BYTE sealed32[8];
  BYTE opened[8];
  Tea::EncryptBlock(Bytes(zero), Bytes(zero), sealed16);
  Tea::EncryptBlock(Bytes(zero), Bytes(zero), sealed32, 32);
  // Differing results show that the count is really used and that leaving it out does not mean 32.
  EXPECT_NE(QByteArray(reinterpret_cast<const char*>(sealed16), 8),
            QByteArray(reinterpret_cast<const char*>(sealed32), 8));
  Tea::DecryptBlock(sealed16, Bytes(zero), opened);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(opened), 8), QByteArray(8, '\0'));

  Tea::EncryptBlock(Bytes(Hex("0102030405060708")), Bytes(kCipherKey), sealed16);
  Tea::DecryptBlock(sealed16, Bytes(kCipherKey), opened);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(opened), 8), Hex("0102030405060708"));
}

// The padding makes n + 10 + pad bytes, a multiple of 8; the low three bits of the first
// plain byte hold the pad.
TEST(TeaPadding, LengthsAndPadAreAsLaidOut) {
  struct Case {
    int n;
    DWORD length;
    int pad;
  };
  // The rows cover both ends of the pad range. For example 13 + 10 = 23 needs pad 1 to reach 24, 7
  // + 10 = 17 needs 7 to reach 24, and 39 + 10 = 49 needs 7 to reach 56.
  for (const Case c :
       {Case{0, 16, 6}, Case{6, 16, 0}, Case{7, 24, 7}, Case{13, 24, 1}, Case{14, 24, 0}, Case{30 + 9, 56, 7}}) {
    QByteArray message(c.n, '\0');
    for (int i = 0; i < c.n; ++i) message[i] = char(i * 37 + 1);
    EXPECT_EQ(Tea::CipherLength(DWORD(c.n)), c.length);
    const QByteArray cipher = Encrypt(message, kCipherKey);
    ASSERT_EQ(DWORD(cipher.size()), c.length) << c.n;
    BYTE first[8];
    // The first block can be deciphered on its own, which shows the pad without undoing the whole
    // message.
    Tea::DecryptBlock(Bytes(cipher), Bytes(kCipherKey), first);
    EXPECT_EQ(first[0] & 7, c.pad) << c.n;
    // The room given is exactly the message size, so an exact fit must be accepted.
    EXPECT_EQ(Decrypt(cipher, kCipherKey, DWORD(c.n)), message) << c.n;
  }
}

TEST(TeaPadding, EachEncryptionDiffersAndDecrypts) {
  const QByteArray message("same message");
  const QByteArray first = Encrypt(message, kCipherKey);
  const QByteArray second = Encrypt(message, kCipherKey);
  EXPECT_NE(first, second);
  EXPECT_EQ(Decrypt(first, kCipherKey, 64), message);
  EXPECT_EQ(Decrypt(second, kCipherKey, 64), message);
}

TEST(TeaPadding, RefusesWhatIsNoPaddedCipherText) {
  const QByteArray message("twelve bytes");
  const QByteArray cipher = Encrypt(message, kCipherKey);  // 24 bytes
  // Three bad sizes: 15 and 25 are no multiples of 8, and 8 is one but lies below the smallest
  // cipher text of 16 bytes.
  EXPECT_EQ(Decrypt(cipher.left(15), kCipherKey, 64), std::nullopt);
  EXPECT_EQ(Decrypt(cipher + QByteArray(1, 'x'), kCipherKey, 64), std::nullopt);
  EXPECT_EQ(Decrypt(cipher.left(8), kCipherKey, 64), std::nullopt);
  EXPECT_EQ(Decrypt(cipher, kCipherKey, DWORD(message.size()) - 1), std::nullopt);  // no room
  EXPECT_EQ(Decrypt(cipher, kCipherKey, DWORD(message.size())), message);
  EXPECT_EQ(Decrypt(cipher, Hex("0123456712345678234567893456789B"), 64), std::nullopt);

  QByteArray changedTail = cipher;
  // Byte 23 is the last of the 24 cipher bytes, so the change falls in the last block, where the
  // trailer ends.
  changedTail[23] = char(changedTail[23] ^ 0x01);  // the trailer no longer deciphers to zeros
  EXPECT_EQ(Decrypt(changedTail, kCipherKey, 64), std::nullopt);
}

// A first block announcing pad 7 leaves 16 - 7 - 10 = -1 message bytes.
TEST(TeaPadding, RefusesANegativeMessageLength) {
  BYTE plain[8] = {0x07};
  BYTE first[8];
  Tea::EncryptBlock(plain, Bytes(kCipherKey), first);
  QByteArray cipher(reinterpret_cast<const char*>(first), 8);
  // The second block brings the size to the valid minimum of 16, so the size check passes and the
  // refusal has to come from the content. As an unsigned length, -1 would be 4294967295.
  cipher += QByteArray(8, '\0');
  EXPECT_EQ(Decrypt(cipher, kCipherKey, 64), std::nullopt);
}

TEST(Crc32, IsZlibsChecksum) {
  const QByteArray digits("123456789");
  EXPECT_EQ(Crc32(0, Bytes(digits), 9), 0xCBF43926u);
  // The result for the first 4 bytes is the start value for the other 5, so data can be summed in
  // pieces.
  EXPECT_EQ(Crc32(Crc32(0, Bytes(digits), 4), Bytes(digits) + 4, 5), 0xCBF43926u);  // continued
  // With nothing to add, the start value comes back unchanged, and a negative length counts as
  // nothing.
  EXPECT_EQ(Crc32(5, Bytes(digits), 0), 5u);
  EXPECT_EQ(Crc32(5, Bytes(digits), -1), 5u);
  EXPECT_EQ(Crc32(0, nullptr, 4), 0u);
}

}  // namespace
