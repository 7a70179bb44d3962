/*
 * Checks hex text, MD5 and the hash-to-file-name code on CBuffer values. Failure cases reuse a
 * buffer with known content and compare it afterwards, since the decoders must leave their output
 * alone when they refuse the input. The hash names are tested both against fixed values and by a
 * round trip, so an error made the same way in both directions would still show.
 */
#include <gtest/gtest.h>

#include "shared/buffer.h"
#include "shared/md5.h"
#include "shared/str_util.h"

using namespace Qt::StringLiterals;

namespace {

CBuffer bufferOf(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int v : values) bytes.append(static_cast<char>(v));
  return CBuffer(bytes.constData(), DWORD(bytes.size()));
}

// The other fifteen bytes must be zero, so this relies on CBuffer(16) clearing its memory.
CBuffer sixteen(int first) {
  CBuffer b(16);
  b.GetData()[0] = BYTE(first);
  return b;
}

TEST(Hex, BytesToHexBothCases) {
  const CBuffer b = bufferOf({0x00, 0x0A, 0xFF, 0x1B});
  EXPECT_EQ(StrUtil::BytesToHex(b), u"000AFF1B"_s);
  EXPECT_EQ(StrUtil::BytesToHex(CBuffer()), QString());
  CBuffer copy = b;
  QString lower = u"stale"_s;
  EXPECT_TRUE(StrUtil::BytesToHexLower(lower, copy.GetBuffer()));
  EXPECT_EQ(lower, u"000aff1b"_s);
  // A null buffer counts as empty input: the call succeeds and clears the old text.
  EXPECT_TRUE(StrUtil::BytesToHexLower(lower, nullptr));
  EXPECT_TRUE(lower.isEmpty());
}

TEST(Hex, HexToBytesAppendsOrWritesNothing) {
  CBuffer holder = bufferOf({0x99});
  EXPECT_TRUE(StrUtil::HexToBytes(u"0a1B"_s, holder));
  EXPECT_EQ(holder, bufferOf({0x99, 0x0A, 0x1B}));
  EXPECT_FALSE(StrUtil::HexToBytes(u"abc"_s, holder));  // odd length
  EXPECT_FALSE(StrUtil::HexToBytes(u"0g"_s, holder));
  EXPECT_FALSE(StrUtil::HexToBytes(u"00zz"_s, holder));  // a valid pair first writes nothing either
  EXPECT_EQ(holder, bufferOf({0x99, 0x0A, 0x1B}));
  EXPECT_TRUE(StrUtil::HexToBytes(QString(), holder));
  CBuffer fresh;
  EXPECT_TRUE(StrUtil::AnsiHexToBytes("C0ffee", fresh));
  EXPECT_EQ(fresh, bufferOf({0xC0, 0xFF, 0xEE}));
}

TEST(Md5, KnownDigests) {
  EXPECT_EQ(StrUtil::BytesToHex(StrUtil::Md5(QByteArray())), u"D41D8CD98F00B204E9800998ECF8427E"_s);
  EXPECT_EQ(StrUtil::BytesToHex(StrUtil::Md5(QByteArray("abc"))), u"900150983CD24FB0D6963F7D28E17F72"_s);
  EXPECT_EQ(StrUtil::BytesToHex(StrUtil::Md5(CBuffer("abc", 3))), u"900150983CD24FB0D6963F7D28E17F72"_s);
  // Incremental input gives the same digest as one piece.
  Md5Digest digest;
  digest.Add("a", 1);
  digest.Add("bc", 2);
  BYTE out[16];
  digest.Finish(out);
  EXPECT_EQ(CBuffer(out, 16), StrUtil::Md5(QByteArray("abc")));
}

TEST(HashFileName, KnownValuesAndSizes) {
  // A name is the hash as a little-endian number in base 48, lowest digit first: 0x30 is 48, so
  // its first digit is 0 (A) and its second 1 (B). It takes 23 digits because 48^22 is below 2^128
  // and 48^23 above it.
  EXPECT_EQ(StrUtil::HashToFileName(CBuffer(16)), QString(23, u'A'));
  EXPECT_EQ(StrUtil::HashToFileName(sixteen(0x01)), u"B"_s + QString(22, u'A'));
  EXPECT_EQ(StrUtil::HashToFileName(sixteen(0x30)), u"AB"_s + QString(21, u'A'));
  EXPECT_EQ(StrUtil::HashToFileName(CBuffer(15)), QString());
  EXPECT_EQ(StrUtil::HashToFileName(CBuffer()), QString());
}

TEST(HashFileName, RoundTripAndRefusals) {
  for (int seed = 0; seed < 8; ++seed) {
    CBuffer value(16);
    // The cast wraps negative values: seed 7 and i 15 give -67, stored as 189.
    for (int i = 0; i < 16; ++i) value.GetData()[i] = BYTE(0xFF - seed * 31 - i * 7);
    const QString name = StrUtil::HashToFileName(value);
    ASSERT_EQ(name.size(), 23);
    CBuffer back;
    ASSERT_TRUE(StrUtil::FileNameToHash(name, &back));
    EXPECT_EQ(back, value);
    CBuffer lower;
    // A lower-cased name must give the same bytes, so no two digits may differ by case alone.
    ASSERT_TRUE(StrUtil::FileNameToHash(name.toLower(), &lower));
    EXPECT_EQ(lower, value);
  }
  CBuffer holder = bufferOf({1});
  EXPECT_FALSE(StrUtil::FileNameToHash(QString(22, u'A'), &holder));
  EXPECT_FALSE(StrUtil::FileNameToHash(QString(24, u'A'), &holder));
  EXPECT_FALSE(StrUtil::FileNameToHash(QString(22, u'A') + u'#', &holder));
  EXPECT_EQ(holder, bufferOf({1}));
  EXPECT_FALSE(StrUtil::FileNameToHash(QString(23, u'A'), nullptr));
  // The largest name exceeds 128 bits and keeps its low 16 bytes.
  EXPECT_TRUE(StrUtil::FileNameToHash(QString(23, u'!'), &holder));
  EXPECT_EQ(holder.GetSize(), 16u);
}

}  // namespace
