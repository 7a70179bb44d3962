/*
 * Checks how GUIDs are parsed, printed, laid out in memory, ordered and hashed, then the length,
 * null and ownership rules of BSTR strings. GUIDs come from FromString, whose result must be
 * tested before use because malformed text yields none, or from the _guid literal. The string
 * tests mix the owning BStr with raw Sys calls, so a raw pointer has to end up either adopted by a
 * BStr or freed by hand.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include <QString>

#include "port/bstr.h"
#include "port/guid.h"

using namespace Qt::StringLiterals;
using namespace port::literals;

namespace {

TEST(Guid, ParsesBothCasesAndPrintsUpperCase) {
  const auto g = GUID::FromString(u"{c6fd6420-da20-48fa-9f7c-a5872de9d055}"_s);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Data1, 0xC6FD6420u);
  EXPECT_EQ(g->Data2, 0xDA20);
  EXPECT_EQ(g->Data3, 0x48FA);
  const BYTE tail[8] = {0x9F, 0x7C, 0xA5, 0x87, 0x2D, 0xE9, 0xD0, 0x55};
  EXPECT_EQ(0, std::memcmp(g->Data4, tail, 8));
  EXPECT_EQ(g->ToString(), u"{C6FD6420-DA20-48FA-9F7C-A5872DE9D055}"_s);
  EXPECT_EQ(GUID::FromString(g->ToString()), g);
}

TEST(Guid, MemoryLayoutIsWindows) {
  const GUID g = "{01020304-0506-0708-090A-0B0C0D0E0F10}"_guid;
  // Copying into plain bytes exposes the stored order: Data1, 0x01020304, comes out as 4, 3, 2, 1.
  BYTE raw[16];
  std::memcpy(raw, &g, 16);
  // Data1..Data3 are little-endian integers on this host, Data4 a byte array.
  const BYTE expected[16] = {4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(0, std::memcmp(raw, expected, 16));
}

TEST(Guid, RefusesMalformedTextWhole) {
  const char16_t* bad[] = {
      u"",
      u"C6FD6420-DA20-48FA-9F7C-A5872DE9D055",     // no braces
      u"{C6FD6420-DA20-48FA-9F7C-A5872DE9D05}",    // short
      u"{C6FD6420-DA20-48FA-9F7C-A5872DE9D0555}",  // long
      u"{C6FD6420-DA20-48FA-9F7CA-5872DE9D055}",   // dash moved
      u"{C6FD6420-DA20-48FA-9F7C-A5872DE9D05G}",   // not hex at the end
      u"{ C6FD642-DA20-48FA-9F7C-A5872DE9D055}",   // space
      u"{C6FD6420-DA20-48FA-9F7C-A5872DE9D055)",   // wrong closing
      u"{+6FD6420-DA20-48FA-9F7C-A5872DE9D055}",   // sign
  };
  for (const char16_t* text : bad)
    EXPECT_FALSE(GUID::FromString(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
}

TEST(Guid, ComparesAndHashes) {
  const GUID a = "{00000000-0000-0000-0000-000000000001}"_guid;
  const GUID b = "{00000000-0000-0000-0000-000000000002}"_guid;
  const GUID c = "{00000001-0000-0000-0000-000000000000}"_guid;
  // b differs from a in the last byte of Data4, and c has a zero tail but a larger Data1, so b < c
  // holds only if Data1 outweighs the tail.
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b < c);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(GUID_NULL.IsNull());
  // a goes in twice, so a size of 3 needs equal GUIDs to hash alike.
  std::unordered_set<GUID> set{a, b, c, a};
  EXPECT_EQ(set.size(), 3u);
}

TEST(Bstr, LengthPrefixAndNulTerminator) {
  BStr s(u"ab\0cd");  // stops at the first NUL, as SysAllocString does
  EXPECT_EQ(s.Length(), 2u);
  // The byte length leaves out the terminator: two UTF-16 units give 4, not 6.
  EXPECT_EQ(SysStringByteLen(s.get()), 4u);

  const char16_t withNul[] = {u'a', 0, u'b'};
  // An explicit count carries the inner NUL through, where the constructor above stops at it.
  BStr counted = BStr::Adopt(SysAllocStringLen(withNul, 3));
  EXPECT_EQ(counted.Length(), 3u);
  EXPECT_EQ(counted.get()[3], 0);
  EXPECT_EQ(counted.ToQString().size(), 3);
}

TEST(Bstr, NullAndEmptyStayDistinct) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);

  BStr empty(u"");
  ASSERT_FALSE(empty.IsNull());
  EXPECT_EQ(empty.Length(), 0u);

  // A null QString becomes a null BStr, while an empty one becomes an allocated string of length
  // 0; the way back keeps the difference.
  EXPECT_TRUE(BStr(QString()).IsNull());
  EXPECT_FALSE(BStr(QString(u""_s)).IsNull());
  EXPECT_TRUE(BStr().ToQString().isNull());
  EXPECT_FALSE(empty.ToQString().isNull());
  EXPECT_TRUE(empty.ToQString().isEmpty());
}

TEST(Bstr, RoundTripsThroughQString) {
  const QString text = u"行情 quote ✓ 𝄞"_s;
  BStr s(text);
  EXPECT_EQ(s.ToQString(), text);
  BStr copy = s;
  // The copy needs its own allocation, or both owners would free the same string.
  EXPECT_NE(copy.get(), s.get());
  EXPECT_EQ(copy.ToQString(), text);
  BSTR raw = copy.Detach();
  EXPECT_TRUE(copy.IsNull());
  EXPECT_EQ(ToQString(raw), text);
  // Reallocation may move the string, so it takes the address of raw, and the last line frees
  // whatever raw then holds.
  EXPECT_TRUE(SysReAllocString(&raw, u"x"));
  EXPECT_EQ(ToQString(raw), u"x"_s);
  SysFreeString(raw);
}

}  // namespace
