/*
 * Checks how a byte stream writes and reads integers, blocks, texts and length-prefixed data. A
 * stream starts without a mode, and its first write or read operation makes it a writer or a
 * reader; operations of the other kind then fail until Reset. Writer tests compare the finished
 * bytes through Written, while reader tests load bytes with SetData, either as the stream's own
 * copy or borrowed from the caller. Many checks make a call fail on purpose and then look at the
 * position, length or output again, because a refused call must leave them as they were.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "shared/buffer.h"
#include "shared/byte_stream.h"

using namespace Qt::StringLiterals;

namespace {

// Copies by length and not up to a terminator, so zero bytes inside the output are part of the
// comparison.
QByteArray Written(const CByteStream& s) {
  return QByteArray(reinterpret_cast<const char*>(s.WrittenData()), qsizetype(s.WrittenLength()));
}

// The same three values go through both orders, 2 + 4 + 8 = 14 bytes each. The order flag is given
// on each call and defaults to little-endian, so a caller that leaves it out gets 0x1234 as 34 12.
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
  // The last argument chooses between borrowing (true) and copying (false).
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
  // With nothing left to search the answer is -1. That differs from a byte that is absent from
  // remaining data, which gives a non-negative number.
  EXPECT_EQ(reader.FindByte(0), -1);
}

// Growing for a write that ends exactly on a step takes one step more: 512 bytes need 512 / 512 +
// 1 = 2 steps, so 1024. That leaves room for the zero byte read at index 512 below.
TEST(ByteStream, GrowsInWholeSteps) {
  CByteStream s;
  const QByteArray block(512, 'x');
  ASSERT_TRUE(s.WriteBytes(block.constData(), 512));
  EXPECT_EQ(s.Capacity(), 1024u);
  // A null pointer is accepted only with a zero length, and the refused call adds nothing to the
  // 512 bytes.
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
  // A writer reports nothing to read, although it holds one byte.
  EXPECT_EQ(writer.Remaining(), 0u);
  EXPECT_FALSE(writer.SetData("ab", 2, false));

  CByteStream reader;
  ASSERT_TRUE(reader.SetData("ab", 2, true));
  EXPECT_FALSE(reader.WriteU8(1));
  CBuffer holder;
  // Handing over the block is for writers; a reader refuses even when it holds data.
  EXPECT_FALSE(reader.TakeBuffer(holder));
}

TEST(ByteStream, ReadsPeekAndStopAtTheEnd) {
  CByteStream s;
  ASSERT_TRUE(s.SetData("\x01\x02\x03", 3, false));
  // A pattern that no part of the input contains, so even a partial write of the three available
  // bytes would show.
  DWORD d = 0xAAAAAAAA;
  EXPECT_FALSE(s.ReadU32(&d));
  EXPECT_EQ(d, 0xAAAAAAAAu);  // unchanged after a failed read
  BYTE first = 0, again = 0;
  // Passing false reads without advancing, so both calls see the byte 0x01 and the searches below
  // still start at the first byte.
  ASSERT_TRUE(s.ReadU8(&first, false));
  ASSERT_TRUE(s.ReadU8(&again, false));
  EXPECT_EQ(first, again);
  EXPECT_EQ(s.FindByte(0x03), 2);
  // An absent byte gives 3 here, one past the last index, so a caller must compare the result with
  // the number of bytes and not just test for a negative value.
  EXPECT_EQ(s.FindByte(0x09), 3);
  char out[4] = {};
  EXPECT_FALSE(s.ReadBytes(out, -1));
  EXPECT_FALSE(s.ReadBytes(nullptr, 1));
  // Asking for four of three bytes must not consume any, or the full read of three that follows
  // would fail.
  EXPECT_FALSE(s.ReadBytes(out, 4));
  ASSERT_TRUE(s.ReadBytes(out, 3));
  EXPECT_EQ(QByteArray(out, 3), "\x01\x02\x03"_ba);
}

TEST(ByteStream, LengthPrefixedWritesRefuseWhatTheirFieldCannotHold) {
  CByteStream s;
  // 65535 is the largest length 16 bits can hold. Its two bytes are equal, so the prefix check
  // holds for either byte order.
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
  // The flag false writes the 16-bit length little-endian, 02 00. WriteText puts no length in
  // front and appends its second argument as a terminator.
  ASSERT_TRUE(t.WriteTextWithLength("ab"_ba, false));
  ASSERT_TRUE(t.WriteText("cd"_ba, 0));
  // The literal is split because a hex escape takes every hex digit that follows: \x00 directly
  // before "ab" would be read as one escape.
  EXPECT_EQ(Written(t),
            "\x02\x00"
            "ab"
            "cd\x00"_ba);
}

TEST(ByteStream, TakeBufferHandsOverTheBlock) {
  CByteStream s;
  CBuffer holder("old", 3);
  // Before any write there is no block to hand over, and the holder keeps its old content.
  EXPECT_FALSE(s.TakeBuffer(holder));
  EXPECT_EQ(holder.ToByteArray(), "old"_ba);
  ASSERT_TRUE(s.WriteU16(0xABCD, true));
  // The address is taken before the handover, since afterwards the stream no longer refers to this
  // block.
  const BYTE* block = s.WrittenData();
  ASSERT_TRUE(s.TakeBuffer(holder));
  EXPECT_EQ(holder.GetData(), block);  // not copied
  EXPECT_EQ(holder.ToByteArray(), "\xAB\xCD"_ba);
  EXPECT_EQ(s.WrittenLength(), 0u);
  ASSERT_TRUE(s.WriteU8(7));  // a new block
  EXPECT_EQ(Written(s), "\x07"_ba);
}

// Each row makes two skips over three bytes. A refused skip must leave the position alone: after
// skipping 1, a skip of 3 fails and 2 bytes still remain.
TEST(ByteStream, SkipMovesOnlyOverBytesThatRemain) {
  struct Case {
    const char* what;
    int first;
    int second;
    bool secondDone;
    DWORD left;
  };
  const Case cases[] = {
      {"nothing", 0, 0, true, 3},
      {"one, then two", 1, 2, true, 0},
      {"two, then one", 2, 1, true, 0},
      {"all, then one at the very end", 3, 1, false, 0},
      {"one, then more than remain", 1, 3, false, 2},
      {"one, then a negative count", 1, -1, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new stream for each row, so the position left by one row cannot affect the next.
    CByteStream s;
    ASSERT_TRUE(s.SetData("\x01\x02\x03", 3, false));
    ASSERT_TRUE(s.Skip(c.first));
    EXPECT_EQ(s.Skip(c.second), c.secondDone);
    EXPECT_EQ(s.Remaining(), c.left);
  }

  CByteStream writer;
  ASSERT_TRUE(writer.WriteU8(1));
  // Even a skip of zero is a read operation, so a writer refuses it.
  EXPECT_FALSE(writer.Skip(0));
  CByteStream fresh;
  EXPECT_TRUE(fresh.Skip(0));  // the first read operation makes the stream a reader
  EXPECT_FALSE(fresh.WriteU8(1));
}

TEST(ByteStream, ReadInPlacePointsIntoBorrowedDataOnly) {
  // The array has a fifth byte, its terminator, but the stream is told of four, so the limits
  // below come from the given length.
  const char data[] = "\x01\x02\x03\x04";
  CByteStream borrowed;
  ASSERT_TRUE(borrowed.SetData(data, 4, true));
  const BYTE* at = nullptr;
  ASSERT_TRUE(borrowed.ReadInPlace(&at, 2, false));
  EXPECT_EQ(at, reinterpret_cast<const BYTE*>(data));
  EXPECT_EQ(borrowed.Remaining(), 4u);  // a peek
  ASSERT_TRUE(borrowed.ReadInPlace(&at, 3));
  EXPECT_EQ(at, reinterpret_cast<const BYTE*>(data));
  EXPECT_EQ(borrowed.Remaining(), 1u);
  // Cleared so that the check after the three refused calls shows whether one of them stored a
  // pointer.
  at = nullptr;
  EXPECT_FALSE(borrowed.ReadInPlace(&at, 2));
  EXPECT_FALSE(borrowed.ReadInPlace(&at, -1));
  EXPECT_FALSE(borrowed.ReadInPlace(nullptr, 1));
  EXPECT_EQ(at, nullptr);
  EXPECT_EQ(borrowed.Remaining(), 1u);

  // The stream's own copy may be freed or replaced under the caller: never handed out.
  CByteStream copied;
  ASSERT_TRUE(copied.SetData(data, 4, false));
  EXPECT_FALSE(copied.ReadInPlace(&at, 1));
  EXPECT_EQ(copied.Remaining(), 4u);
  CByteStream writer;
  ASSERT_TRUE(writer.WriteU8(1));
  EXPECT_FALSE(writer.ReadInPlace(&at, 0));
}

// The step is set before the first write. A new block gets needed / step + 1 steps: 1 byte gives
// 100, and 101 bytes give 200.
TEST(ByteStream, GrowthStepSetsTheUnitOfTheBlock) {
  CByteStream s;
  s.SetGrowthStep(100);
  ASSERT_TRUE(s.WriteU8(1));
  EXPECT_EQ(s.Capacity(), 100u);
  const QByteArray block(99, 'x');
  // 1 + 99 bytes fill the block to its last byte without growth; the extra step is added only when
  // a write does not fit.
  ASSERT_TRUE(s.WriteBytes(block.constData(), 99));
  EXPECT_EQ(s.Capacity(), 100u);
  ASSERT_TRUE(s.WriteU8(2));
  EXPECT_EQ(s.Capacity(), 200u);

  CByteStream unit;
  unit.SetGrowthStep(0);  // taken as 1
  ASSERT_TRUE(unit.WriteU32(7));
  // Four bytes with a step of 1 take 4 / 1 + 1 = 5.
  EXPECT_EQ(unit.Capacity(), 5u);
  EXPECT_EQ(unit.WrittenLength(), 4u);
}

TEST(ByteStream, ResetStartsAFreshStream) {
  // A reader of its own copy: reset frees the copy and allows writing again.
  CByteStream s;
  // A step other than the default, so that the capacity of 512 after Reset proves that the setting
  // was dropped too.
  s.SetGrowthStep(8);
  ASSERT_TRUE(s.SetData("\x01\x02", 2, false));
  ASSERT_TRUE(s.Skip(1));
  s.Reset();
  ASSERT_TRUE(s.WriteU8(9));
  EXPECT_EQ(s.Capacity(), 512u);  // the growth step is back to 512
  EXPECT_EQ(Written(s), "\x09"_ba);

  // A writer: the block is freed and the next write starts an empty one.
  s.Reset();
  EXPECT_EQ(s.WrittenLength(), 0u);
  EXPECT_EQ(s.WrittenData(), nullptr);
  ASSERT_TRUE(s.WriteU8(5));
  EXPECT_EQ(Written(s), "\x05"_ba);

  // Borrowed bytes stay their owner's (the sanitizer sees a free of them).
  const char owned[] = "ab";
  CByteStream borrower;
  ASSERT_TRUE(borrower.SetData(owned, 2, true));
  borrower.Reset();
  const BYTE* at = nullptr;
  EXPECT_FALSE(borrower.ReadInPlace(&at, 1));  // the borrowed flag went with the data
  EXPECT_EQ(owned[0], 'a');
}

}  // namespace
