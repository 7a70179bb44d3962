/*
 * Runs small packet descriptions in both directions and compares the bytes or the decoded fields.
 * A description is a function that calls the coder's Encode or Decode methods in wire order;
 * Packet stores it in a TestPacket, and the coder calls it back while encoding or decoding.
 * EncodeWith turns a request object into a body, and DecodeWith turns a body into a reply object.
 * Both also check that a failure leaves the output pointer null, so a half-built result never
 * reaches the caller. Most tests are tables whose rows pair one description with its expected
 * bytes or outcome.
 */
#include <gtest/gtest.h>

#include <functional>

#include "data_test_support.h"
#include "shared/field_coder.h"

using namespace Qt::StringLiterals;
using namespace data_test;

namespace {

// A packet whose descriptions are set by the test.
class TestPacket : public CPacketFieldCoder {
 public:
  using CPacketFieldCoder::DecodeArrayElement;
  using CPacketFieldCoder::DecodeArrayMember;
  using CPacketFieldCoder::DecodeArrayMemberMem;
  using CPacketFieldCoder::DecodeArrayMemberMemFixed;
  using CPacketFieldCoder::DecodeArrayMemberStrZ;
  using CPacketFieldCoder::DecodeBeginArray;
  using CPacketFieldCoder::DecodeEndArray;
  using CPacketFieldCoder::DecodeField;
  using CPacketFieldCoder::DecodeMemCounted;
  using CPacketFieldCoder::DecodeMemFixed;
  using CPacketFieldCoder::DecodeMemZ;
  using CPacketFieldCoder::DecodeReplyHead;
  using CPacketFieldCoder::DecodeStrFixed;
  using CPacketFieldCoder::DecodeStrZ;
  using CPacketFieldCoder::EncodeArrayElement;
  using CPacketFieldCoder::EncodeArrayElementStrZ;
  using CPacketFieldCoder::EncodeArrayMember;
  using CPacketFieldCoder::EncodeArrayMemberMem;
  using CPacketFieldCoder::EncodeArrayMemberStrZ;
  using CPacketFieldCoder::EncodeBeginArray;
  using CPacketFieldCoder::EncodeEndArray;
  using CPacketFieldCoder::EncodeField;
  using CPacketFieldCoder::EncodeMemCounted;
  using CPacketFieldCoder::EncodeMemRaw;
  using CPacketFieldCoder::EncodeMemZ;
  using CPacketFieldCoder::EncodeStrZ;
  using CPacketFieldCoder::GetReplyNumber;
  using CPacketFieldCoder::GetRequestNumber;
  using CPacketFieldCoder::SetByteOrder;
  using CPacketFieldCoder::SetUtf8;

  // Both functions receive the packet itself, so one description can be used with several packets.
  // The using declarations above make the methods they call public.
  std::function<void(TestPacket&)> request;
  std::function<void(TestPacket&)> reply;

 protected:
  void DescribeRequest() override {
    // Calling an empty std::function throws, so a packet made for one direction describes nothing
    // in the other.
    if (request) request(*this);
  }
  // The reply object passed in is ignored; descriptions that branch use the packet's own methods.
  void DescribeReply(IBaseData*) override {
    if (reply) reply(*this);
  }
};

ComPtr<TestPacket> Packet(std::function<void(TestPacket&)> request, std::function<void(TestPacket&)> reply = {}) {
  ComPtr<TestPacket> p(new TestPacket);
  p->request = std::move(request);
  p->reply = std::move(reply);
  return p;
}

// The body written for `request`, or "<failed>".
QByteArray EncodeWith(TestPacket* packet, IBaseData* request) {
  ComPtr<IBuffer> body;
  const HRESULT hr = packet->Encode(request, body.Put());
  if (FAILED(hr)) {
    EXPECT_EQ(body.get(), nullptr);
    // A marker and not an empty array, because an empty body is a valid result of an empty
    // description.
    return "<failed>"_ba;
  }
  return BytesOf(body.get());
}

// The body is printed as hex when the result differs, which tells apart the many calls made from
// one loop.
ComPtr<IBaseData> DecodeWith(TestPacket* packet, const QByteArray& body, HRESULT expected = S_OK) {
  ComPtr<IBuffer> buffer = NewBuffer(body);
  ComPtr<IBaseData> reply;
  EXPECT_EQ(packet->Decode(buffer.get(), reply.Put(), nullptr), expected) << body.toHex().constData();
  if (FAILED(expected)) {
    EXPECT_EQ(reply.get(), nullptr);
  }
  return reply;
}

// The account list's buddy-list command.
void BuddyListRequest(TestPacket& p) {
  // The order of these calls is the order of the bytes. The 1 in EncodeMemCounted is the width of
  // the count in bytes, which limits the cookie to 255 bytes.
  p.EncodeField(u"dwLocal_timestamp", BVT_DWORD);
  p.EncodeField(u"wNumber", BVT_WORD);
  p.EncodeMemCounted(u"strCookie", 1);
}

void BuddyListReply(TestPacket& p) {
  // A non-zero code makes this false and the description ends here. Without the return, the fields
  // below would be read from an error reply that does not carry them, and the decode would fail.
  if (!p.DecodeReplyHead(u"dwRet_code", u"strRet_message")) return;
  p.DecodeField(u"dwServer_timestamp", BVT_DWORD);
  p.DecodeField(u"cGet_flag", BVT_BYTE);
  p.DecodeMemCounted(u"strCookie", 1);
  // Takes the array's name, the width of its count in bytes, and whether its elements are objects.
  // The members up to DecodeEndArray are described once and read for each element, here 4 + 4 + 4
  // + 1 = 13 bytes.
  p.DecodeBeginArray(u"arrayBuddy", 2, TRUE);
  p.DecodeArrayMember(u"dwBuddy_Uin", BVT_DWORD);
  p.DecodeArrayMember(u"dwBuddy_flag", BVT_DWORD);
  p.DecodeArrayMember(u"dwFolderID", BVT_DWORD);
  p.DecodeArrayMember(u"cBuddy_type", BVT_BYTE);
  p.DecodeEndArray();
}

// 43 bytes: code 4, text 3, timestamp 4, flag 1, cookie 3, count 2 and two elements of 13. The
// array count lies at offsets 15 and 16, which the test with the inflated count relies on, so a
// change to the earlier fields must move that index.
const QByteArray kBuddyReply =
    "\x00\x00\x00\x00"
    "ok\x00"
    "\x00\x00\x01\x00"
    "\x01"
    "\x02\xAA\xBB"
    "\x00\x02"
    "\x00\x00\x27\x10"
    "\x00\x00\x00\x01"
    "\x00\x00\x00\x02"
    "\x03"
    "\x00\x00\x27\x11"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x05"
    "\x04"_ba;

TEST(FieldCoder, BuddyListRequestBody) {
  ComPtr<TestPacket> p = Packet(BuddyListRequest);
  ComPtr<IBaseData> request = NewData();
  ASSERT_EQ(request->SetDword(u"dwLocal_timestamp", 1), S_OK);
  ASSERT_EQ(request->SetWord(u"wNumber", 2), S_OK);
  ASSERT_EQ(request->SetMem(u"strCookie", NewBuffer("xyz"_ba).get()), S_OK);
  // Both sides are turned into spaced hex so that a mismatch prints readable bytes. The body is 1
  // in four bytes, 2 in two, then the count 3 and the cookie.
  EXPECT_EQ(EncodeWith(p.get(), request.get()).toHex(' '), "\x00\x00\x00\x01\x00\x02\x03xyz"_ba.toHex(' '));
  // The types must match exactly.
  ASSERT_EQ(request->Remove(u"wNumber", 0), S_OK);
  ASSERT_EQ(request->SetDword(u"wNumber", 2), S_OK);
  EXPECT_EQ(EncodeWith(p.get(), request.get()), "<failed>"_ba);
  ComPtr<IBuffer> body;
  // A null request is an argument error, reported apart from a description that cannot be carried
  // out.
  EXPECT_EQ(p->Encode(nullptr, body.Put()), E_INVALIDARG);
}

TEST(FieldCoder, BuddyListReplyDecodes) {
  ComPtr<TestPacket> p = Packet({}, BuddyListReply);
  ComPtr<IBaseData> reply = DecodeWith(p.get(), kBuddyReply);
  ASSERT_TRUE(reply);
  EXPECT_EQ(Str(reply.get(), u"strRet_message"), u"ok"_s);
  ComPtr<IBaseArray> buddies;
  ASSERT_EQ(reply->GetArray(u"arrayBuddy", buddies.Put()), S_OK);
  ASSERT_EQ(Count(buddies.get()), 2u);
  ComPtr<IBaseData> second;
  // The second element is checked because its position depends on every member of the first having
  // the right width. Its number is 0x2711, or 10001.
  ASSERT_EQ(buddies->GetData(1, second.Put()), S_OK);
  DWORD uin = 0;
  BYTE type = 0;
  ASSERT_EQ(second->GetDword(u"dwBuddy_Uin", &uin), S_OK);
  ASSERT_EQ(second->GetByte(u"cBuddy_type", &type), S_OK);
  EXPECT_EQ(uin, 10001u);
  EXPECT_EQ(type, 4);

  // An error reply carries only the code and the message.
  ComPtr<IBaseData> error = DecodeWith(p.get(),
                                       "\x00\x00\x00\x07"
                                       "busy"_ba);
  ASSERT_TRUE(error);
  EXPECT_EQ(Count(error.get()), 2);
  EXPECT_EQ(Str(error.get(), u"strRet_message"), u"busy"_s);

  // Every truncation of a good reply is refused as a whole.
  for (qsizetype cut = 0; cut < kBuddyReply.size(); ++cut) DecodeWith(p.get(), kBuddyReply.left(cut), E_FAIL);
  // A count larger than the body can hold is refused.
  QByteArray inflated = kBuddyReply;
  // The low byte of the count turns 2 into 255. That would need 255 * 13 = 3315 bytes, and 26 are
  // there.
  inflated[16] = '\xFF';
  DecodeWith(p.get(), inflated, E_FAIL);
}

// The first argument of SetByteOrder selects big-endian numbers, the second a bool of one byte
// instead of four. Without a call both are on, as the rows with defaults show.
TEST(FieldCoder, ScalarSettings) {
  ComPtr<IBaseData> r = NewData();
  ASSERT_EQ(r->SetDword(u"d", 1), S_OK);
  ASSERT_EQ(r->SetBool(u"b", 1), S_OK);
  ASSERT_EQ(r->SetShort(u"s", -2), S_OK);
  ASSERT_EQ(r->SetInt64(u"q", 0x0102030405060708), S_OK);
  struct Case {
    const char* what;
    std::function<void(TestPacket&)> describe;
    QByteArray expected;
  };
  const Case cases[] = {
      {"dword, defaults", [](TestPacket& p) { p.EncodeField(u"d", BVT_DWORD); }, "\x00\x00\x00\x01"_ba},
      {"dword, little-endian",
       [](TestPacket& p) {
         p.SetByteOrder(FALSE, TRUE);
         p.EncodeField(u"d", BVT_DWORD);
       },
       "\x01\x00\x00\x00"_ba},
      {"bool as one byte", [](TestPacket& p) { p.EncodeField(u"b", BVT_BOOL); }, "\x01"_ba},
      {"bool as four bytes",
       [](TestPacket& p) {
         p.SetByteOrder(TRUE, FALSE);
         p.EncodeField(u"b", BVT_BOOL);
       },
       "\x00\x00\x00\x01"_ba},
      {"short", [](TestPacket& p) { p.EncodeField(u"s", BVT_SHORT); }, "\xFF\xFE"_ba},
      {"int64", [](TestPacket& p) { p.EncodeField(u"q", BVT_INT64); }, "\x01\x02\x03\x04\x05\x06\x07\x08"_ba},
      {"not a scalar type", [](TestPacket& p) { p.EncodeField(u"d", BVT_STR); }, "<failed>"_ba},
      {"missing field", [](TestPacket& p) { p.EncodeField(u"none", BVT_DWORD); }, "<failed>"_ba},
      {"empty description", [](TestPacket&) {}, ""_ba},
  };
  for (const Case& c : cases) {
    ComPtr<TestPacket> p = Packet(c.describe);
    EXPECT_EQ(EncodeWith(p.get(), r.get()).toHex(' '), c.expected.toHex(' ')) << c.what;
    // The same packet encodes again, so state left behind by the first run, successful or failed,
    // would change the second result.
    EXPECT_EQ(EncodeWith(p.get(), r.get()).toHex(' '), c.expected.toHex(' ')) << c.what << ", again";
  }
}

TEST(FieldCoder, TextsAndBytes) {
  ComPtr<IBaseData> r = NewData();
  ASSERT_EQ(r->SetStr(u"t", u"AB"), S_OK);
  // One character with a different form in each encoding: E4 B8 AD in UTF-8 and D6 D0 in code page
  // 936.
  ASSERT_EQ(r->SetStr(u"cn", u"中"), S_OK);
  ASSERT_EQ(r->SetMem(u"m", NewBuffer("xyz"_ba).get()), S_OK);
  // One size beyond each count width: 300 is over 255, and 70000 is over 65535. A count cut to its
  // width would make the receiver misread what follows, so the encode must fail.
  ASSERT_EQ(r->SetMem(u"big", NewBuffer(QByteArray(300, 'b')).get()), S_OK);
  ASSERT_EQ(r->SetMem(u"huge", NewBuffer(QByteArray(70000, 'h')).get()), S_OK);
  struct Case {
    const char* what;
    std::function<void(TestPacket&)> describe;
    QByteArray expected;
  };
  const Case cases[] = {
      {"text, UTF-8", [](TestPacket& p) { p.EncodeStrZ(u"t", 0); }, "AB\x00"_ba},
      {"text, UTF-8 CJK", [](TestPacket& p) { p.EncodeStrZ(u"cn", 0); }, "\xE4\xB8\xAD\x00"_ba},
      {"text, code page 936",
       [](TestPacket& p) {
         p.SetUtf8(FALSE);
         // The terminator is the caller's choice and is written after the converted text, here as
         // the byte 0x7C.
         p.EncodeStrZ(u"cn", '|');
       },
       "\xD6\xD0|"_ba},
      {"bytes with terminator", [](TestPacket& p) { p.EncodeMemZ(u"m", 0xFF); }, "xyz\xFF"_ba},
      {"bytes counted", [](TestPacket& p) { p.EncodeMemCounted(u"m", 1); }, "\x03xyz"_ba},
      {"bytes counted, little-endian word",
       [](TestPacket& p) {
         p.SetByteOrder(FALSE, TRUE);
         // The byte order applies to the count as well: 3 becomes 03 00.
         p.EncodeMemCounted(u"m", 2);
       },
       "\x03\x00xyz"_ba},
      {"bytes raw", [](TestPacket& p) { p.EncodeMemRaw(u"m"); }, "xyz"_ba},
      {"300 bytes behind a one-byte count", [](TestPacket& p) { p.EncodeMemCounted(u"big", 1); }, "<failed>"_ba},
      {"70,000 bytes behind a 16-bit count", [](TestPacket& p) { p.EncodeMemCounted(u"huge", 2); }, "<failed>"_ba},
      {"count width 3", [](TestPacket& p) { p.EncodeMemCounted(u"m", 3); }, "<failed>"_ba},
  };
  for (const Case& c : cases) {
    ComPtr<TestPacket> p = Packet(c.describe);
    EXPECT_EQ(EncodeWith(p.get(), r.get()).toHex(' '), c.expected.toHex(' ')) << c.what;
  }
}

// An array is described by a Begin call, its members or its element, and an End call. The rows
// cover the bytes this gives and the orders of calls that make the encode fail.
TEST(FieldCoder, EncodesArrays) {
  ComPtr<IBaseData> r = NewData();
  ComPtr<IBaseArray> people;
  ASSERT_EQ(r->CreateArray(u"people", people.Put()), S_OK);
  for (DWORD uin : {7u, 8u}) {
    ComPtr<IBaseData> person;
    ASSERT_EQ(people->CreateData(person.Put()), S_OK);
    ASSERT_EQ(person->SetDword(u"uin", uin), S_OK);
    ASSERT_EQ(person->SetMem(u"key", NewBuffer("k"_ba).get()), S_OK);
    // The second nick is empty, which must still write its terminator; otherwise the number after
    // it would shift by one byte.
    ASSERT_EQ(person->SetStr(u"nick", uin == 7 ? u"ab" : u""), S_OK);
  }
  ComPtr<IBaseArray> names;
  ASSERT_EQ(r->CreateArray(u"names", names.Put()), S_OK);
  ASSERT_EQ(names->AddStr(u"a"), S_OK);
  ASSERT_EQ(names->AddStr(u"bc"), S_OK);
  ComPtr<IBaseArray> notObjects;
  ASSERT_EQ(r->CreateArray(u"ints", notObjects.Put()), S_OK);
  ASSERT_EQ(notObjects->AddInt(1), S_OK);

  struct Case {
    const char* what;
    std::function<void(TestPacket&)> describe;
    QByteArray expected;
  };
  const Case cases[] = {
      {"array of objects",
       [](TestPacket& p) {
         // TRUE means that the elements are objects, so members are described by name. With FALSE
         // each element is itself the value, and the EncodeArrayElement calls are used.
         p.EncodeBeginArray(u"people", 2, TRUE);
         p.EncodeArrayMember(u"uin", BVT_DWORD);
         p.EncodeArrayMemberMem(u"key", 1);
         p.EncodeEndArray();
       },
       "\x00\x02"
       "\x00\x00\x00\x07\x01k"
       "\x00\x00\x00\x08\x01k"_ba},
      {"array of objects with texts",
       [](TestPacket& p) {
         p.EncodeBeginArray(u"people", 1, TRUE);
         // Members are written element by element in the order described: "ab", its terminator and
         // 7, then a lone terminator and 8.
         p.EncodeArrayMemberStrZ(u"nick", 0);
         p.EncodeArrayMember(u"uin", BVT_DWORD);
         p.EncodeEndArray();
       },
       "\x02"
       "ab\x00\x00\x00\x00\x07"
       "\x00\x00\x00\x00\x08"_ba},
      {"array of texts, little-endian count",
       [](TestPacket& p) {
         p.SetByteOrder(FALSE, TRUE);
         p.EncodeBeginArray(u"names", 4, FALSE);
         p.EncodeArrayElementStrZ(0);
         p.EncodeEndArray();
       },
       "\x02\x00\x00\x00"
       "a\x00"
       "bc\x00"_ba},
      {"elements that are not objects are not counted",
       [](TestPacket& p) {
         // The array holds one integer, but the count written is 0. The count covers the elements
         // that are really written, so the receiver does not wait for more.
         p.EncodeBeginArray(u"ints", 1, TRUE);
         p.EncodeArrayMember(u"uin", BVT_DWORD);
         p.EncodeEndArray();
       },
       "\x00"_ba},
      {"scalar array stops at the first element of another type",
       [](TestPacket& p) {
         // The element is an INT and the description asks for a DWORD. Writing stops there without
         // an error, and the count is 0.
         p.EncodeBeginArray(u"ints", 1, FALSE);
         p.EncodeArrayElement(BVT_DWORD);
         p.EncodeEndArray();
       },
       "\x00"_ba},
      {"member missing from an element",
       [](TestPacket& p) {
         // A member missing from an object fails the whole encode, unlike an element of another
         // type in the two rows above.
         p.EncodeBeginArray(u"people", 1, TRUE);
         p.EncodeArrayMember(u"absent", BVT_DWORD);
         p.EncodeEndArray();
       },
       "<failed>"_ba},
      {"no such array",
       [](TestPacket& p) {
         p.EncodeBeginArray(u"absent", 1, TRUE);
         p.EncodeArrayMember(u"uin", BVT_DWORD);
         p.EncodeEndArray();
       },
       "<failed>"_ba},
      {"end without members",
       [](TestPacket& p) {
         p.EncodeBeginArray(u"people", 1, TRUE);
         p.EncodeEndArray();
       },
       "<failed>"_ba},
      {"begin inside an array",
       [](TestPacket& p) {
         p.EncodeBeginArray(u"people", 1, TRUE);
         // Arrays cannot be nested: a second Begin before the End fails, even for the same name.
         p.EncodeBeginArray(u"people", 1, TRUE);
       },
       "<failed>"_ba},
      {"member outside an array", [](TestPacket& p) { p.EncodeArrayMember(u"uin", BVT_DWORD); }, "<failed>"_ba},
      {"element in an array of objects",
       [](TestPacket& p) {
         p.EncodeBeginArray(u"people", 1, TRUE);
         p.EncodeArrayElement(BVT_DWORD);
       },
       "<failed>"_ba},
      {"array left open is abandoned", [](TestPacket& p) { p.EncodeBeginArray(u"people", 1, TRUE); }, ""_ba},
      {"a number for branching",
       [](TestPacket& p) {
         // A missing field reads as 0, so the branch is taken and EncodeMemRaw then fails on the
         // absent field. Any other number would leave the description empty and give an empty body
         // instead of a failure.
         if (p.GetRequestNumber(u"absent") == 0) p.EncodeMemRaw(u"absent");
       },
       "<failed>"_ba},
  };
  for (const Case& c : cases) {
    ComPtr<TestPacket> p = Packet(c.describe);
    EXPECT_EQ(EncodeWith(p.get(), r.get()).toHex(' '), c.expected.toHex(' ')) << c.what;
  }
}

TEST(FieldCoder, ArrayCountMustFitItsWidth) {
  ComPtr<IBaseData> r = NewData();
  ComPtr<IBaseArray> list;
  ASSERT_EQ(r->CreateArray(u"list", list.Put()), S_OK);
  // 256 elements is the first count that one byte cannot hold.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(list->AddByte(BYTE(i)), S_OK);
  auto describe = [](int width) {
    // The width is captured by value because the inner function outlives the call that made it; a
    // reference would dangle.
    return [width](TestPacket& p) {
      p.EncodeBeginArray(u"list", width, FALSE);
      p.EncodeArrayElement(BVT_BYTE);
      p.EncodeEndArray();
    };
  };
  EXPECT_EQ(EncodeWith(Packet(describe(1)).get(), r.get()), "<failed>"_ba);
  // 2 bytes of count and 256 elements of one byte make 258.
  EXPECT_EQ(EncodeWith(Packet(describe(2)).get(), r.get()).size(), 258);
}

TEST(FieldCoder, DecodesFieldKinds) {
  struct Case {
    const char* what;
    std::function<void(TestPacket&)> describe;
    QByteArray body;
    bool ok;
    QString text;  // of field "t" when ok and present
  };
  // A text may end at its terminator or at the end of the body, but with no byte left at all it
  // fails. Fixed and counted fields need their full size. Bytes that a description does not read
  // are no error.
  const Case cases[] = {
      {"text without terminator at the end", [](TestPacket& p) { p.DecodeStrZ(u"t", 0); }, "abc"_ba, true, u"abc"_s},
      {"text at the very end", [](TestPacket& p) { p.DecodeStrZ(u"t", 0); }, ""_ba, false, {}},
      {"text with a zero byte ends before it", [](TestPacket& p) { p.DecodeStrFixed(u"t", 4); }, "ab\0c"_ba, true,
       u"ab"_s},
      {"fixed text, rest of the body",
       [](TestPacket& p) {
         p.DecodeField(u"n", BVT_BYTE);
         // A width of -1 takes what is left after the fields before it, here "rest".
         p.DecodeStrFixed(u"t", -1);
       },
       "\x01"
       "rest"_ba,
       true, u"rest"_s},
      {"fixed text wider than the body", [](TestPacket& p) { p.DecodeStrFixed(u"t", 5); }, "abcd"_ba, false, {}},
      {"code page 936",
       [](TestPacket& p) {
         p.SetUtf8(FALSE);
         p.DecodeStrZ(u"t", 0);
       },
       "\xD6\xD0\x00"_ba, true, u"中"_s},
      {"counted bytes past the end",
       [](TestPacket& p) { p.DecodeMemCounted(u"m", 2); },
       "\x00\x05"
       "abcd"_ba,
       false,
       {}},
      {"count width 3",
       [](TestPacket& p) { p.DecodeMemCounted(u"m", 3); },
       "\x00\x00\x01"
       "a"_ba,
       false,
       {}},
      {"bytes with terminator", [](TestPacket& p) { p.DecodeMemZ(u"m", 0xFF); }, "ab\xFF"_ba, true, {}},
      {"empty count-zero array",
       [](TestPacket& p) {
         // With a count of 0 the element is described but nothing is read, and the decode still
         // succeeds.
         p.DecodeBeginArray(u"list", 1, FALSE);
         p.DecodeArrayElement(BVT_WORD);
         p.DecodeEndArray();
       },
       "\x00"_ba,
       true,
       {}},
      {"empty description", [](TestPacket&) {}, "ignored"_ba, true, {}},
      {"short scalar", [](TestPacket& p) { p.DecodeField(u"n", BVT_DWORD); }, "\x01\x02\x03"_ba, false, {}},
      {"decoded field clashing with an earlier one",
       [](TestPacket& p) {
         p.DecodeField(u"n", BVT_BYTE);
         // The name already holds a BYTE, so storing a WORD under it is refused and the whole
         // decode fails, although the body has enough bytes.
         p.DecodeField(u"n", BVT_WORD);
       },
       "\x01\x00\x02"_ba,
       false,
       {}},
  };
  for (const Case& c : cases) {
    ComPtr<TestPacket> p = Packet({}, c.describe);
    ComPtr<IBaseData> reply = DecodeWith(p.get(), c.body, c.ok ? S_OK : E_FAIL);
    // A default QString is null and means that the row makes no claim about "t"; an expected text
    // from a literal is not null.
    if (c.ok && !c.text.isNull()) {
      EXPECT_EQ(Str(reply.get(), u"t"), c.text) << c.what;
    }
  }
}

TEST(FieldCoder, DecodesScalarArraysAndByteOrders) {
  ComPtr<TestPacket> p = Packet({}, [](TestPacket& p) {
    // Little-endian with bools of four bytes, so the flag uses up 05 00 00 00.
    p.SetByteOrder(FALSE, FALSE);
    p.DecodeField(u"flag", BVT_BOOL);
    p.DecodeBeginArray(u"list", 2, FALSE);
    // Changed after Begin on purpose: the count 02 00 follows the order in force at Begin and
    // gives 2, while the elements FF FE and 00 03 are read big-endian as -2 and 3.
    p.SetByteOrder(TRUE, TRUE);
    p.DecodeArrayElement(BVT_SHORT);
    p.DecodeEndArray();
  });
  ComPtr<IBaseData> reply = DecodeWith(p.get(),
                                       "\x05\x00\x00\x00"
                                       "\x02\x00"
                                       "\xFF\xFE"
                                       "\x00\x03"_ba);
  ASSERT_TRUE(reply);
  BOOL flag = 0;
  ASSERT_EQ(reply->GetBool(u"flag", &flag), S_OK);
  // The wire value was 5; a bool is stored as 0 or 1.
  EXPECT_EQ(flag, 1);
  ComPtr<IBaseArray> list;
  ASSERT_EQ(reply->GetArray(u"list", list.Put()), S_OK);
  SHORT first = 0, second = 0;
  ASSERT_EQ(list->GetShort(0, &first), S_OK);
  ASSERT_EQ(list->GetShort(1, &second), S_OK);
  EXPECT_EQ(first, -2);
  EXPECT_EQ(second, 3);
}

TEST(FieldCoder, ObjectArrayMembersOfEveryKind) {
  ComPtr<TestPacket> p = Packet({}, [](TestPacket& p) {
    p.DecodeBeginArray(u"items", 1, TRUE);
    p.DecodeArrayMemberStrZ(u"name", 0);
    p.DecodeArrayMemberMem(u"key", 1);
    // No count on the wire, just two bytes for each element.
    p.DecodeArrayMemberMemFixed(u"tag", 2);
    p.DecodeEndArray();
  });
  ComPtr<IBaseData> reply = DecodeWith(p.get(),
                                       "\x02"
                                       "a\x00\x01k"
                                       "T1"
                                       "b\x00\x00"
                                       "T2"_ba);
  ASSERT_TRUE(reply);
  ComPtr<IBaseArray> items;
  ComPtr<IBaseData> second;
  ASSERT_EQ(reply->GetArray(u"items", items.Put()), S_OK);
  // The second element has an empty key, whose count of 0 still takes its byte. Its name and tag
  // are right only if all members of both elements were measured correctly.
  ASSERT_EQ(items->GetData(1, second.Put()), S_OK);
  EXPECT_EQ(Str(second.get(), u"name"), u"b"_s);
  CBuffer tag;
  ASSERT_TRUE(BaseData::GetMem(second.get(), u"tag", tag));
  EXPECT_EQ(tag.ToByteArray(), "T2"_ba);
}

TEST(FieldCoder, ObjectIdentity) {
  ComPtr<TestPacket> p = Packet({});
  // Starts non-null so that the check below proves the pointer was cleared by the failing call.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(p->QueryInterface(uuidof<IUnknown>(), &out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  IProtocolParseBase* made = nullptr;
  ASSERT_EQ(CPacketFieldCoder::Create<TestPacket>(&made), S_OK);
  // Create hands out exactly one reference: releasing it brings the count to 0, so the caller must
  // release what it gets.
  EXPECT_EQ(made->Release(), 0u);
  ComPtr<IBaseData> reply;
  EXPECT_EQ(p->Decode(nullptr, reply.Put(), nullptr), E_INVALIDARG);
}

}  // namespace
