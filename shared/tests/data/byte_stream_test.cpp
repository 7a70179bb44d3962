#include <gtest/gtest.h>

#include <QByteArray>

#include "shared/buffer.h"
#include "shared/byte_stream.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray Written(const CByteStream& s) {
  return QByteArray(reinterpret_cast<const char*>(s.WrittenData()), qsizetype(s.WrittenLength()));
}

TEST(ByteStream, IntegersInBothByteOrders) {
  CByteStream big, little;
  ASSERT_TRUE(big.WriteU16(0x1234, true));
  EXPECT_EQ(big.Capacity(), 512u);
  ASSERT_TRUE(big.WriteU32(0x01020304, true));
  ASSERT_TRUE(big.WriteU64(0x0102030405060708ull, true));
  ASSERT_TRUE(little.WriteU16(0x1234));
  ASSERT_TRUE(little.WriteU32(0x01020304));
  ASSERT_TRUE(little.WriteU64(0x0102030405060708ull));
  EXPECT_EQ(Written(big), "\x12\x34\x01\x02\x03\x04\x01\x02\x03\x04\x05\x06\x07\x08"_ba);
  EXPECT_EQ(Written(little), "\x34\x12\x04\x03\x02\x01\x08\x07\x06\x05\x04\x03\x02\x01"_ba);

  CByteStream reader;
  const QByteArray bytes = Written(big);
  ASSERT_TRUE(reader.SetData(bytes.constData(), DWORD(bytes.size()), false));
  WORD w = 0;
  DWORD d = 0;
  UINT64 q = 0;
  ASSERT_TRUE(reader.ReadU16(&w, true));
  ASSERT_TRUE(reader.ReadU32(&d, true));
  ASSERT_TRUE(reader.ReadU64(&q, true));
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(d, 0x01020304u);
  EXPECT_EQ(q, 0x0102030405060708ull);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(reader.FindByte(0), -1);
}

TEST(ByteStream, GrowsInWholeSteps) {
  CByteStream s;
  const QByteArray block(512, 'x');
  ASSERT_TRUE(s.WriteBytes(block.constData(), 512));
  EXPECT_EQ(s.Capacity(), 1024u);
  EXPECT_TRUE(s.WriteBytes(nullptr, 0));
  EXPECT_FALSE(s.WriteBytes(nullptr, 1));
  EXPECT_EQ(s.WrittenLength(), 512u);
  EXPECT_EQ(s.WrittenData()[512], 0);  // zero bytes follow what was written
}

TEST(ByteStream, ModeIsFixedByTheFirstOperation) {
  CByteStream writer;
  ASSERT_TRUE(writer.WriteU8(1));
  BYTE b = 0;
  EXPECT_FALSE(writer.ReadU8(&b));
  EXPECT_EQ(writer.Remaining(), 0u);
  EXPECT_FALSE(writer.SetData("ab", 2, false));

  CByteStream reader;
  ASSERT_TRUE(reader.SetData("ab", 2, true));
  EXPECT_FALSE(reader.WriteU8(1));
  CBuffer holder;
  EXPECT_FALSE(reader.TakeBuffer(holder));
}

TEST(ByteStream, ReadsPeekAndStopAtTheEnd) {
  CByteStream s;
  ASSERT_TRUE(s.SetData("\x01\x02\x03", 3, false));
  DWORD d = 0xAAAAAAAA;
  EXPECT_FALSE(s.ReadU32(&d));
  EXPECT_EQ(d, 0xAAAAAAAAu);  // unchanged after a failed read
  BYTE first = 0, again = 0;
  ASSERT_TRUE(s.ReadU8(&first, false));
  ASSERT_TRUE(s.ReadU8(&again, false));
  EXPECT_EQ(first, again);
  EXPECT_EQ(s.FindByte(0x03), 2);
  EXPECT_EQ(s.FindByte(0x09), 3);
  char out[4] = {};
  EXPECT_FALSE(s.ReadBytes(out, -1));
  EXPECT_FALSE(s.ReadBytes(nullptr, 1));
  EXPECT_FALSE(s.ReadBytes(out, 4));
  ASSERT_TRUE(s.ReadBytes(out, 3));
  EXPECT_EQ(QByteArray(out, 3), "\x01\x02\x03"_ba);
}

TEST(ByteStream, LengthPrefixedWritesRefuseWhatTheirFieldCannotHold) {
  CByteStream s;
  const CBuffer fits(DWORD(65535));
  ASSERT_TRUE(s.WriteBufferWithLength(fits, true));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(s.WrittenData()), 2), "\xFF\xFF"_ba);
  const DWORD before = s.WrittenLength();
  // 70,000 bytes behind a 16-bit length would be written as 4,464 and corrupt the body.
  const CBuffer tooLong(DWORD(70000));
  EXPECT_FALSE(s.WriteBufferWithLength(tooLong, true));
  EXPECT_FALSE(s.WriteTextWithLength(QByteArray(70000, 'a'), false));
  EXPECT_EQ(s.WrittenLength(), before);

  CByteStream t;
  ASSERT_TRUE(t.WriteTextWithLength("ab"_ba, false));
  ASSERT_TRUE(t.WriteText("cd"_ba, 0));
  EXPECT_EQ(Written(t),
            "\x02\x00"
            "ab"
            "cd\x00"_ba);
}

TEST(ByteStream, TakeBufferHandsOverTheBlock) {
  CByteStream s;
  CBuffer holder("old", 3);
  EXPECT_FALSE(s.TakeBuffer(holder));
  EXPECT_EQ(holder.ToByteArray(), "old"_ba);
  ASSERT_TRUE(s.WriteU16(0xABCD, true));
  const BYTE* block = s.WrittenData();
  ASSERT_TRUE(s.TakeBuffer(holder));
  EXPECT_EQ(holder.GetData(), block);  // not copied
  EXPECT_EQ(holder.ToByteArray(), "\xAB\xCD"_ba);
  EXPECT_EQ(s.WrittenLength(), 0u);
  ASSERT_TRUE(s.WriteU8(7));  // a new block
  EXPECT_EQ(Written(s), "\x07"_ba);
}

}  // namespace
