/*
 * Tests the reference-counted byte buffer IBuffer, its value-like holder CBuffer, and the
 * conversion of text to and from bytes. The buffer tests follow size, capacity and block
 * ownership, since callers get raw pointers into the block and can hand blocks over. CBuffer may
 * hold no buffer at all, and the tests fix how that state compares and reads. The text tests
 * compare exact bytes, because the encoded form is what matters there.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "data_test_support.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;
using data_test::BytesOf;
using data_test::NewBuffer;

namespace {

TEST(Buffer, SetSizeRoundsCapacityToUnitAndKeepsBytes) {
  ComPtr<IBuffer> b = NewBuffer();
  EXPECT_EQ(b->HasData(), 0);
  BYTE* data = nullptr;
  ASSERT_EQ(b->SetSize(10, &data), S_OK);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(BytesOf(b.get()), QByteArray(10, '\0'));
  // Marks the last byte so that the growth below proves the old contents move along: 9 zeros, 0x7F
  // and 55 new zeros make 65.
  ASSERT_EQ(b->SetByte(9, 0x7F), S_OK);
  // Capacity 64: the block is 66 bytes, and growing to 65 moves to a 128-byte capacity.
  ASSERT_EQ(b->SetSize(65, &data), S_OK);
  EXPECT_EQ(BytesOf(b.get()), QByteArray(9, '\0') + '\x7F' + QByteArray(55, '\0'));
  // Shrinking then growing again shows zeros, not the old bytes.
  ASSERT_EQ(b->SetSize(5, nullptr), S_OK);
  ASSERT_EQ(b->SetSize(10, nullptr), S_OK);
  EXPECT_EQ(BytesOf(b.get()), QByteArray(10, '\0'));
  ASSERT_EQ(b->SetSize(0, &data), S_OK);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(b->HasData(), 0);
}

TEST(Buffer, ByteAccessIsBounded) {
  ComPtr<IBuffer> b = NewBuffer("ab"_ba);
  BYTE v = 0;
  EXPECT_EQ(b->GetByte(1, &v), S_OK);
  EXPECT_EQ(v, 'b');
  // Index 2 equals the size and is the first one refused.
  EXPECT_EQ(b->GetByte(2, &v), E_FAIL);
  EXPECT_EQ(b->GetByte(0, nullptr), E_FAIL);
  EXPECT_EQ(b->SetByte(2, 0), E_FAIL);
  EXPECT_EQ(b->GetSize(nullptr), E_FAIL);
  EXPECT_EQ(b->GetData(nullptr), E_FAIL);
  EXPECT_EQ(b->SetGrowUnit(0), E_FAIL);
}

// The pair 0x80 and 0x7F checks that bytes compare as unsigned; as signed chars, 0x80 would be
// negative and sort first. "b" sorts after "abc" although it is shorter, as length decides only
// when one is a prefix of the other.
TEST(Buffer, CompareIsLexicographicWithShorterFirst) {
  struct Case {
    QByteArray mine, theirs;
    int expected;
  };
  const Case cases[] = {
      {"ab"_ba, "abc"_ba, -1},   {"b"_ba, "abc"_ba, 1},      {"abc"_ba, "abc"_ba, 0},
      {"\x80"_ba, "\x7f"_ba, 1}, {QByteArray(), "a"_ba, -1}, {"a"_ba, QByteArray(), 1},
  };
  for (const Case& c : cases) {
    ComPtr<IBuffer> b = NewBuffer(c.mine);
    int result = 99;
    ASSERT_EQ(b->Compare(reinterpret_cast<const BYTE*>(c.theirs.constData()), DWORD(c.theirs.size()), &result), S_OK);
    EXPECT_EQ(result, c.expected) << c.mine.toHex().constData() << " vs " << c.theirs.toHex().constData();
  }
  ComPtr<IBuffer> b = NewBuffer("a"_ba);
  EXPECT_EQ(b->Compare(nullptr, 0, nullptr), E_FAIL);
  EXPECT_EQ(b->CompareWith(nullptr, nullptr), E_FAIL);
}

TEST(Buffer, AttachDetachAndOwnBlock) {
  ComPtr<IBuffer> b = NewBuffer("xyz"_ba);
  BYTE* own = nullptr;
  ASSERT_EQ(b->GetData(&own), S_OK);
  EXPECT_EQ(b->Attach(own, 3), E_FAIL);  // its own block: refused and kept
  EXPECT_EQ(BytesOf(b.get()), "xyz"_ba);
  EXPECT_EQ(b->SetData(own, 3), S_OK);  // the same block: nothing to do
  EXPECT_EQ(BytesOf(b.get()), "xyz"_ba);

  // Attach takes over the block without copying, and Detach returns the same pointer and gives up
  // ownership. The block comes from malloc, so the caller ends with free.
  auto* block = static_cast<BYTE*>(std::malloc(4));
  std::memcpy(block, "1234", 4);  // NOLINT(bugprone-not-null-terminated-result): bytes, not a text
  ASSERT_EQ(b->Attach(block, 4), S_OK);
  EXPECT_EQ(BytesOf(b.get()), "1234"_ba);
  BYTE* out = nullptr;
  ASSERT_EQ(b->Detach(&out), S_OK);
  EXPECT_EQ(out, block);
  EXPECT_EQ(b->HasData(), 0);
  std::free(out);
}

TEST(Buffer, AppendGrowsAndHandlesItsOwnBytes) {
  ComPtr<IBuffer> b = NewBuffer();
  BYTE* data = nullptr;
  // A null source adds nothing, even with a size of 5, and still succeeds.
  EXPECT_EQ(b->Append(nullptr, 5, &data), S_OK);
  EXPECT_EQ(b->HasData(), 0);
  const QByteArray chunk(50, 'q');
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(b->Append(reinterpret_cast<const BYTE*>(chunk.constData()), DWORD(chunk.size()), &data), S_OK);
  EXPECT_EQ(BytesOf(b.get()), chunk.repeated(4));
  // Appending a buffer to itself doubles it, even when the block has to move.
  ASSERT_EQ(b->AppendFrom(b.get(), &data), S_OK);
  EXPECT_EQ(BytesOf(b.get()), chunk.repeated(8));
  EXPECT_EQ(b->AppendFrom(nullptr, nullptr), E_FAIL);
}

TEST(Buffer, QueryInterfaceAnswersOnlyItsOwnIdentifier) {
  ComPtr<IBuffer> b = NewBuffer();
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(b->QueryInterface(uuidof<IUnknown>(), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(b->QueryInterface(uuidof<IBuffer>(), nullptr), E_INVALIDARG);
  ComPtr<IBuffer> again;
  ASSERT_EQ(b->QueryInterface(uuidof<IBuffer>(), again.PutVoid()), S_OK);
  EXPECT_EQ(again.get(), b.get());
}

TEST(CBuffer, CopiesNeverShareAndEmptyHoldersSortFirst) {
  CBuffer a("abc", 3);
  CBuffer copy(a);
  // Each holder has its own buffer, so the Append to copy below leaves a at "abc".
  EXPECT_NE(copy.PeekBuffer(), a.PeekBuffer());
  EXPECT_TRUE(copy == a);
  copy.Append("d", 1);
  EXPECT_EQ(a.ToByteArray(), "abc"_ba);
  EXPECT_LT(a, copy);

  CBuffer empty1, empty2;
  EXPECT_TRUE(empty1 == empty2);
  EXPECT_EQ(empty1.Compare(a), -1);
  EXPECT_EQ(a.Compare(empty1), 1);
  EXPECT_FALSE(a == empty1);
  EXPECT_EQ(empty1.GetData(), nullptr);
  EXPECT_EQ(empty1.GetSize(), 0u);
  EXPECT_TRUE(empty1.ToByteArray().isEmpty());

  // The DWORD type selects the constructor that takes a size and fills with zeros.
  CBuffer zeros(DWORD(4));
  EXPECT_EQ(zeros.ToByteArray(), QByteArray(4, '\0'));

  CBuffer text;
  text = "hi";
  EXPECT_EQ(text.ToByteArray(), "hi"_ba);
  text = u"hi";
  // Wide text is stored as its raw UTF-16 units, low byte first and without a terminator: four
  // bytes for two characters.
  EXPECT_EQ(text.ToByteArray(), "h\0i\0"_ba);
  text = a.PeekBuffer();
  EXPECT_EQ(text.ToByteArray(), "abc"_ba);
  // Assigning a null buffer empties the holder instead of keeping "abc".
  text = static_cast<IBuffer*>(nullptr);
  EXPECT_EQ(text.PeekBuffer(), nullptr);
}

TEST(WireText, Utf8AndCodePage936) {
  CBuffer out;
  ASSERT_TRUE(BaseData::TextToBuffer(u"a\u0000b"_s, TRUE, out));
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x80
  // escape.
  EXPECT_EQ(out.ToByteArray(),
            "a\xC0\x80"
            "b"_ba);  // U+0000 as C0 80
  ASSERT_TRUE(BaseData::TextToBuffer(u"\U0001F600"_s, TRUE, out));
  // One four-byte sequence for the character, not one sequence for each half of its surrogate
  // pair.
  EXPECT_EQ(out.ToByteArray(), "\xF0\x9F\x98\x80"_ba);
  ASSERT_TRUE(BaseData::TextToBuffer(u"中a\u0000b"_s, FALSE, out));
  EXPECT_EQ(out.ToByteArray(),
            "\xD6\xD0"
            "a"_ba);  // code page 936 ends at U+0000
  // The "b" after U+0000 was lost when encoding, so it cannot come back here.
  EXPECT_EQ(BaseData::BufferToText(out, FALSE), u"中a"_s);
  ASSERT_TRUE(BaseData::TextToBuffer(u"中"_s, TRUE, out));
  EXPECT_EQ(BaseData::BufferToText(out, TRUE), u"中"_s);
  EXPECT_TRUE(BaseData::BufferToText(nullptr, 0, TRUE).isEmpty());
}

}  // namespace
