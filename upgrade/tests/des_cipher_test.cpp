#include <gtest/gtest.h>

#include "renewkit/des_cipher.h"

namespace renewkit {
namespace {

using Block = std::array<std::uint8_t, 8>;

Block blockOf(const char* hex) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  Block block{};
  std::copy_n(bytes.begin(), 8, block.begin());
  return block;
}

TEST(DesCipher, StandardSwitchesMatchPublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},  // the "Now is the time" example
      {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},  // variable plaintext, first row
      {"0101010101010101", "0000000000000001", "166b40b44aba4bd6"},  // variable plaintext, last row
  };
  for (const Case& c : cases) {
    const DesKey key(blockOf(c.key), kStandardDes);
    EXPECT_EQ(key.Encipher(blockOf(c.plain)), blockOf(c.cipher)) << c.plain;
    EXPECT_EQ(key.Decipher(blockOf(c.cipher)), blockOf(c.plain)) << c.cipher;
  }
}

TEST(DesCipher, FileVariantRoundTripsAndDiffersFromTheStandard) {
  const Block key = blockOf("6b74323034383633");
  const Block plain = blockOf("4e6f772069732074");
  const DesKey variant(key, kFileDes);
  const Block cipher = variant.Encipher(plain);
  EXPECT_EQ(variant.Decipher(cipher), plain);
  EXPECT_NE(cipher, DesKey(key, kStandardDes).Encipher(plain));
  // Each switch alone changes the result, so none of them is ignored.
  for (const DesSwitches one :
       {DesSwitches{true, false, true}, DesSwitches{false, true, true}, DesSwitches{false, false, false}}) {
    const DesKey other(key, one);
    EXPECT_NE(other.Encipher(plain), DesKey(key, kStandardDes).Encipher(plain));
    EXPECT_EQ(other.Decipher(other.Encipher(plain)), plain);
  }
}

TEST(DesCipher, EnvelopeSizesFollowTheLength) {
  const struct {
    qsizetype length;
    qsizetype cipher;
  } cases[] = {{0, 8}, {4, 8}, {5, 16}, {12, 16}, {13, 24}};
  for (const auto& c : cases) {
    const QByteArray data(c.length, 'x');
    const QByteArray sealed = SealEnvelope(data, "kt20486353");
    EXPECT_EQ(sealed.size(), c.cipher) << c.length;
    QByteArray opened;
    // A length of 0 is not a valid envelope for the reader.
    EXPECT_EQ(OpenEnvelope(sealed, "kt20486353", opened), c.length > 0) << c.length;
    if (c.length > 0) {
      EXPECT_EQ(opened, data);
    }
  }
}

TEST(DesCipher, KeyLengthChoosesSingleOrTripleForm) {
  const QByteArray data = QByteArray::fromHex("0011223344556677");
  // Eight characters: single encipherment with those bytes.
  const DesKey single(blockOf("3132333435363738"), kFileDes);
  Block plain{};
  std::copy_n(data.begin(), 8, plain.begin());
  const Block expected = single.Encipher(plain);
  EXPECT_EQ(EncipherBlocks(data, "12345678"), QByteArray(reinterpret_cast<const char*>(expected.data()), 8));
  // Nine characters: encipher K1, decipher K2, encipher K1, K2 padded with zero bytes.
  const DesKey second(blockOf("3900000000000000"), kFileDes);
  const Block triple = single.Encipher(second.Decipher(single.Encipher(plain)));
  EXPECT_EQ(EncipherBlocks(data, "123456789"), QByteArray(reinterpret_cast<const char*>(triple.data()), 8));
  EXPECT_EQ(DecipherBlocks(EncipherBlocks(data, "123456789"), "123456789"), data);
}

TEST(DesCipher, DamagedEnvelopesAreRefused) {
  const QByteArray sealed = SealEnvelope("payload", "kt20486353");
  QByteArray out;
  EXPECT_FALSE(OpenEnvelope(sealed.left(7), "kt20486353", out));  // not whole blocks
  EXPECT_FALSE(OpenEnvelope(QByteArray(), "kt20486353", out));
  // A length field beyond the data: a block whose first word deciphers to a large number.
  const QByteArray huge = EncipherBlocks(QByteArray::fromHex("ffffff7f00000000"), "kt20486353");
  EXPECT_FALSE(OpenEnvelope(huge, "kt20486353", out));
  EXPECT_FALSE(OpenEnvelope(sealed, "another key", out) && out == "payload");
}

}  // namespace
}  // namespace renewkit
