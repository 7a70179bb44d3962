/*
 * Checks the binary packed form of data objects and arrays in both directions: which bytes Packed
 * writes, and what LoadPacked accepts, refuses and leaves behind after an error. EveryType builds
 * the broad sample that the round-trip, repeated-load and truncation tests share, while the other
 * tests mostly spell out small forms by hand. In those bytes an object is a four-byte header, a
 * two-byte count and its records; an array has a four-byte count and records without names. Every
 * test makes its own objects, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include "data_test_support.h"

using namespace Qt::StringLiterals;
using namespace data_test;

namespace {

constexpr GUID kGuid = "{01234567-89AB-CDEF-0123-456789ABCDEF}"_guid;

// One field of every packable type, a nested object holding an array of objects, and
// fields the packed form leaves out.
ComPtr<IBaseData> EveryType() {
  // The function returns a value, so it uses EXPECT throughout: gtest's ASSERT macros return void
  // and would not compile here. A setter that fails is reported and building goes on.
  ComPtr<IBaseData> d = NewData();
  EXPECT_EQ(d->SetBool(u"bool", 1), S_OK);
  EXPECT_EQ(d->SetByte(u"byte", 200), S_OK);
  EXPECT_EQ(d->SetChar(u"char", -3), S_OK);
  EXPECT_EQ(d->SetWord(u"word", 60000), S_OK);
  EXPECT_EQ(d->SetShort(u"short", -30000), S_OK);
  EXPECT_EQ(d->SetDword(u"dword", 0xFEDCBA98), S_OK);
  EXPECT_EQ(d->SetInt(u"int", -123456), S_OK);
  EXPECT_EQ(d->SetStr(u"str", u"中文 text"), S_OK);
  ComPtr<IBuffer> bytes = NewBuffer("\x00\x01\xFF"_ba);
  EXPECT_EQ(d->SetMem(u"mem", bytes.get()), S_OK);
  EXPECT_EQ(d->SetGuid(u"guid", kGuid), S_OK);
  EXPECT_EQ(d->SetInt64(u"int64", -0x123456789ALL), S_OK);
  // The leading "@" keeps this field out of the packed form. The "object" field below is left out
  // because of its type, not its name.
  EXPECT_EQ(d->SetStr(u"@local", u"never packed"), S_OK);
  EXPECT_EQ(d->SetUnknown(u"object", uuidof<IUnknown>(), bytes.get()), S_OK);
  ComPtr<IBaseData> child;
  EXPECT_EQ(d->CreateData(u"child", child.Put()), S_OK);
  ComPtr<IBaseArray> records;
  EXPECT_EQ(child->CreateArray(u"records", records.Put()), S_OK);
  for (int i = 0; i < 3; ++i) {
    ComPtr<IBaseData> record;
    EXPECT_EQ(records->CreateData(record.Put()), S_OK);
    EXPECT_EQ(record->SetStr(u"name", BaseData::Wide(u"r%1"_s.arg(i))), S_OK);
  }
  ComPtr<IBaseArray> strings;
  EXPECT_EQ(d->CreateArray(u"strings", strings.Put()), S_OK);
  EXPECT_EQ(strings->AddStr(u"a"), S_OK);
  // An empty string takes part as an element of its own, so the round trip also covers a value of
  // length zero.
  EXPECT_EQ(strings->AddStr(u""), S_OK);
  return d;
}

TEST(PackedForm, EveryTypeRoundTrips) {
  ComPtr<IBaseData> original = EveryType();
  const QByteArray packed = Packed(original.get());
  ComPtr<IBaseData> copy = NewData();
  ASSERT_EQ(LoadPacked(copy.get(), packed), S_OK);
  // S_OK is expected although the original still holds "@local" and "object", which the copy
  // lacks.
  EXPECT_EQ(copy->Compare(original.get()), S_OK);
  // Packing the copy must give the same bytes again, which needs the order of the fields to
  // survive as well as their values.
  EXPECT_EQ(Packed(copy.get()), packed);
  // EveryType sets 15 fields at the top level; without the two named here 13 remain. The records
  // inside "child" and the elements of "strings" are not counted.
  EXPECT_EQ(Count(copy.get()), 13);  // "@local" and "object" stay behind
  // Type 0 matches a field that is absent, so S_OK here means that "@local" did not arrive.
  EXPECT_EQ(copy->IsType(u"@local", 0), S_OK);

  CHAR c = 0;
  SHORT s = 0;
  GUID g;
  INT64 i64 = 0;
  ASSERT_EQ(copy->GetChar(u"char", &c), S_OK);
  ASSERT_EQ(copy->GetShort(u"short", &s), S_OK);
  ASSERT_EQ(copy->GetGuid(u"guid", &g), S_OK);
  ASSERT_EQ(copy->GetInt64(u"int64", &i64), S_OK);
  EXPECT_EQ(c, -3);
  EXPECT_EQ(s, -30000);
  EXPECT_EQ(g, kGuid);
  EXPECT_EQ(i64, -0x123456789ALL);
  EXPECT_EQ(Str(copy.get(), u"str"), u"中文 text"_s);

  ComPtr<IBaseData> child, record;
  ComPtr<IBaseArray> records;
  ASSERT_EQ(copy->GetData(u"child", child.Put()), S_OK);
  ASSERT_EQ(child->GetArray(u"records", records.Put()), S_OK);
  // The last of the three records is read, which shows that elements after the first keep their
  // own fields and their order.
  ASSERT_EQ(records->GetData(2, record.Put()), S_OK);
  EXPECT_EQ(Str(record.get(), u"name"), u"r2"_s);
}

TEST(PackedForm, HandWrittenBytesOfASmallObject) {
  ComPtr<IBaseData> d = NewData();
  ASSERT_EQ(d->SetDword(u"a", 1), S_OK);
  ASSERT_EQ(d->SetStr(u"@skip", u"x"), S_OK);
  ASSERT_EQ(d->SetStr(u"s", u"AB"), S_OK);
  ComPtr<IBaseArray> list;
  ASSERT_EQ(d->CreateArray(u"l", list.Put()), S_OK);
  // Numbers are stored low byte first, so 0x0102 appears as 02 01 at the end of the expected
  // bytes.
  ASSERT_EQ(list->AddWord(0x0102), S_OK);
  // Name keys: L = 2 gives 2 ^ 0 = 2, XOR the mask 0x3C = 0x3E. Value key of "AB": V = 4
  // gives 4 ^ 0x3C = 0x38. The array inside is not scrambled.
  const QByteArray expected =
      "\x4A\x57\x01\x01"
      "\x03\x00"
      "\x06"
      "\x02\x00"
      "\x5F\x3E"
      "\x04\x00\x00\x00"
      "\x01\x00\x00\x00"
      "\x08"
      "\x02\x00"
      "\x4D\x3E"
      "\x04\x00\x00\x00"
      "\x79\x38\x7A\x38"
      "\x0C"
      "\x02\x00"
      "\x52\x3E"
      "\x0F\x00\x00\x00"
      "\x54\x41\x01\x01"
      "\x01\x00\x00\x00"
      "\x04"
      "\x02\x00\x00\x00"
      "\x02\x01"_ba;
  // Fields are written in the order they were set: a, s, l. "@skip" is not written and not
  // counted, hence the count of 3. The array's value length 0x0F is 15: four header bytes, four of
  // count, one of type, four of value length and two of value. Comparing hex text makes a
  // differing byte easy to find.
  EXPECT_EQ(Packed(d.get()).toHex(' '), expected.toHex(' '));
}

TEST(PackedForm, EmptyFormsAndUnwrittenFields) {
  ComPtr<IBaseData> d = NewData();
  EXPECT_EQ(Packed(d.get()), "\x4A\x57\x01\x01\x00\x00"_ba);
  ASSERT_EQ(d->SetStr(u"@only", u"local"), S_OK);
  // The count covers only the fields that are written, so an object with nothing but "@" fields
  // packs exactly like an empty one.
  EXPECT_EQ(Packed(d.get()), "\x4A\x57\x01\x01\x00\x00"_ba);
  ComPtr<IBaseArray> a = NewArray();
  EXPECT_EQ(Packed(a.get()), "\x54\x41\x01\x01\x00\x00\x00\x00"_ba);
  ComPtr<IBuffer> object = NewBuffer();
  ASSERT_EQ(a->AddUnknown(uuidof<IUnknown>(), object.get()), S_OK);
  // The same holds for arrays: the element exists in memory, but the packed count is 0.
  EXPECT_EQ(Packed(a.get()), "\x54\x41\x01\x01\x00\x00\x00\x00"_ba);
  EXPECT_EQ(d->SaveToBuffer(nullptr), E_FAIL);
  EXPECT_EQ(a->SaveToBuffer(nullptr), E_FAIL);
}

TEST(PackedForm, VersionBytesAreNotChecked) {
  ComPtr<IBaseData> d = NewData();
  // The third and fourth bytes are 02 07 here instead of the 01 01 that the writer produces, and
  // the load still succeeds.
  EXPECT_EQ(LoadPacked(d.get(), "\x4A\x57\x02\x07\x00\x00"_ba), S_OK);
}

TEST(PackedForm, ReadingLeavesTheInputAlone) {
  const QByteArray packed = Packed(EveryType().get());
  QByteArray input = packed;
  ComPtr<IBaseData> first = NewData(), second = NewData();
  ASSERT_EQ(LoadPacked(first.get(), input), S_OK);
  EXPECT_EQ(input, packed);
  // Names and strings are scrambled in the packed bytes. Had the first load unscrambled them in
  // place, this second load from the same bytes would read different names and values.
  ASSERT_EQ(LoadPacked(second.get(), input), S_OK);
  EXPECT_EQ(first->Compare(second.get()), S_OK);
  ComPtr<IBuffer> buffer = NewBuffer(packed);
  // The buffer route gets the same check. The object already holds these fields from the load
  // before, so it is also loaded over existing content.
  ASSERT_EQ(second->LoadFromBuffer(buffer.get()), S_OK);
  EXPECT_EQ(BytesOf(buffer.get()), packed);
  EXPECT_EQ(second->LoadFromBuffer(nullptr), E_FAIL);
}

TEST(PackedForm, RepeatedNamesAndStrayTypes) {
  // The same name twice with the same type keeps the later value; with another type the
  // record is dropped and reading goes on.
  ComPtr<IBaseData> one = NewData(), two = NewData(), three = NewData();
  ASSERT_EQ(one->SetInt(u"n", 1), S_OK);
  ASSERT_EQ(two->SetInt(u"n", 2), S_OK);
  ASSERT_EQ(three->SetStr(u"n", u"s"), S_OK);
  // Skipping six bytes, the header and the two-byte count, leaves the bare record of an object
  // with one field, ready to be joined to others.
  auto record = [](IBaseData* d) { return Packed(d).mid(6); };
  ComPtr<IBaseData> d = NewData();
  // The records arrive as int 1, str "s", int 2 under a count of 3. The string is dropped because
  // "n" is already an int, then the second int replaces the first, leaving one field with the
  // value 2.
  ASSERT_EQ(
      LoadPacked(d.get(), "\x4A\x57\x01\x01\x03\x00"_ba + record(one.get()) + record(three.get()) + record(two.get())),
      S_OK);
  INT n = 0;
  ASSERT_EQ(d->GetInt(u"n", &n), S_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Count(d.get()), 1);

  // Array elements of another type than the first are dropped.
  ComPtr<IBaseArray> a = NewArray();
  // The first element is type 07 with value 5, the second type 06 with value 6. The load returns
  // S_OK although one of the two announced elements is missing afterwards.
  ASSERT_EQ(LoadPacked(a.get(),
                       "\x54\x41\x01\x01\x02\x00\x00\x00"
                       "\x07\x04\x00\x00\x00\x05\x00\x00\x00"
                       "\x06\x04\x00\x00\x00\x06\x00\x00\x00"_ba),
            S_OK);
  EXPECT_EQ(Count(a.get()), 1u);
}

TEST(PackedForm, RefusesTruncatedAndCorruptInput) {
  const QByteArray good = Packed(EveryType().get());
  struct Case {
    const char* what;
    QByteArray bytes;
    HRESULT expected;
  };
  // The exact code matters: fewer than four bytes give E_FAIL, while damage found after that gives
  // E_BD_BADFORMAT. The nested object of three bytes shows that the inner reader's E_FAIL reaches
  // the caller unchanged. A value length of FF FF FF FF also tests the range check near the top of
  // 32 bits, where adding it to an offset could wrap.
  const Case cases[] = {
      {"under four bytes", "\x4A\x57\x01"_ba, E_FAIL},
      {"no count", "\x4A\x57\x01\x01"_ba, E_BD_BADFORMAT},
      {"wrong magic", "\x4A\x58\x01\x01\x00\x00"_ba, E_BD_BADFORMAT},
      {"record announced, none present", "\x4A\x57\x01\x01\x01\x00"_ba, E_BD_BADFORMAT},
      {"one byte extra", good + 'x', E_BD_BADFORMAT},
      {"name past the end", "\x4A\x57\x01\x01\x01\x00\x07\xFF\x7F\x00\x00\x00\x00"_ba, E_BD_BADFORMAT},
      {"value past the end", "\x4A\x57\x01\x01\x01\x00\x07\x00\x00\xFF\xFF\xFF\xFF"_ba, E_BD_BADFORMAT},
      {"int shorter than four bytes", "\x4A\x57\x01\x01\x01\x00\x07\x00\x00\x02\x00\x00\x00\x01\x02"_ba,
       E_BD_BADFORMAT},
      {"object type 10", "\x4A\x57\x01\x01\x01\x00\x0A\x00\x00\x00\x00\x00\x00"_ba, E_BD_BADFORMAT},
      {"type 15", "\x4A\x57\x01\x01\x01\x00\x0F\x00\x00\x00\x00\x00\x00"_ba, E_BD_BADFORMAT},
      {"nested object too short", "\x4A\x57\x01\x01\x01\x00\x0B\x00\x00\x03\x00\x00\x00\x4A\x57\x01"_ba, E_FAIL},
  };
  for (const Case& c : cases) {
    ComPtr<IBaseData> d = NewData();
    EXPECT_EQ(LoadPacked(d.get(), c.bytes), c.expected) << c.what;
  }
  // Every proper prefix must fail, wherever the cut falls: in the header, a name, a length or a
  // nested form. Only FAILED is tested, because the code depends on the place of the cut.
  for (qsizetype cut = 0; cut < good.size(); ++cut) {
    ComPtr<IBaseData> d = NewData();
    EXPECT_TRUE(FAILED(LoadPacked(d.get(), good.left(cut)))) << "cut at " << cut;
  }
  ComPtr<IBaseData> d = NewData();
  // A null pointer is refused even when the length given is not zero.
  EXPECT_EQ(d->LoadFromBytes(10, nullptr), E_FAIL);
}

TEST(PackedForm, StateAfterAFailure) {
  ComPtr<IBaseData> d = NewData();
  ASSERT_EQ(d->SetInt(u"kept", 1), S_OK);
  EXPECT_EQ(LoadPacked(d.get(), "\x4A\x58\x01\x01\x00\x00"_ba), E_BD_BADFORMAT);
  EXPECT_EQ(Count(d.get()), 1);  // a wrong header changes nothing
  // This header is valid, so the old field "kept" is cleared before the missing record is noticed.
  // Callers cannot count on their old fields after a failed load.
  EXPECT_EQ(LoadPacked(d.get(), "\x4A\x57\x01\x01\x01\x00"_ba), E_BD_BADFORMAT);
  EXPECT_EQ(Count(d.get()), 0);  // after the header the object is emptied

  ComPtr<IBaseData> source = NewData();
  ASSERT_EQ(source->SetInt(u"x", 5), S_OK);
  ComPtr<IBaseData> target = NewData();
  // The extra byte is found only after the announced record has been read, so the call fails with
  // "x" already stored.
  EXPECT_EQ(LoadPacked(target.get(), Packed(source.get()) + 'x'), E_BD_BADFORMAT);
  EXPECT_EQ(Count(target.get()), 1);  // the records read stay
}

TEST(PackedForm, ArrayReaderRefusesTruncatedInput) {
  ComPtr<IBaseArray> a = NewArray();
  for (INT v : {1, 2, 3}) ASSERT_EQ(a->AddInt(v), S_OK);
  const QByteArray good = Packed(a.get());
  // Here the whole form is 35 bytes: eight of header and count, then three int records of nine
  // bytes each.
  for (qsizetype cut = 0; cut < good.size(); ++cut) {
    ComPtr<IBaseArray> b = NewArray();
    EXPECT_TRUE(FAILED(LoadPacked(b.get(), good.left(cut)))) << "cut at " << cut;
  }
  ComPtr<IBaseArray> b = NewArray();
  EXPECT_EQ(LoadPacked(b.get(), "\x54\x41\x01\x01\x00\x00\x00\x00\x00"_ba), E_BD_BADFORMAT);
  // A count of 0xFFFFFFFF with no element behind it must end in an error.
  EXPECT_EQ(LoadPacked(b.get(), "\x54\x41\x01\x01\xFF\xFF\xFF\xFF"_ba), E_BD_BADFORMAT);
  // The same array is used again after two refused loads, which shows that a failure does not
  // spoil it for a later good one.
  EXPECT_EQ(LoadPacked(b.get(), good), S_OK);
  EXPECT_EQ(b->Compare(a.get()), S_OK);
}

TEST(PackedForm, NestingDepthIsBounded) {
  // Each level wraps the form below it as the only field of a new object.
  auto wrap = [](const QByteArray& inner) {
    // Type 0B is a nested object, followed by a name length of zero. With no name and no
    // scrambling of nested forms, each level adds exactly 13 bytes: six of header and count, three
    // here and four of length.
    QByteArray record = "\x0B\x00\x00"_ba;
    const quint32 length = quint32(inner.size());
    record.append(reinterpret_cast<const char*>(&length), 4);  // little-endian host
    return "\x4A\x57\x01\x01\x01\x00"_ba + record + inner;
  };
  QByteArray form = "\x4A\x57\x01\x01\x00\x00"_ba;
  for (int level = 0; level < 100; ++level) form = wrap(form);
  ComPtr<IBaseData> d = NewData();
  EXPECT_EQ(LoadPacked(d.get(), form), S_OK);
  // After 100 levels the form has 6 + 100 * 13 = 1306 bytes, and it is written back unchanged.
  EXPECT_EQ(Packed(d.get()), form);
  // The loop goes on from the 100 levels above, so 1100 are refused. The exact limit lies
  // somewhere between and is not fixed by this test.
  for (int level = 0; level < 1000; ++level) form = wrap(form);
  EXPECT_EQ(LoadPacked(d.get(), form), E_BD_BADFORMAT);
}

}  // namespace
