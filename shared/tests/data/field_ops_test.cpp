/*
 * Checks the helper functions that compare, copy and read fields of data objects by name. The
 * exact type of a field matters throughout: a number is not converted to another width, and a
 * reader that meets another type acts as if the field were missing. The copy tests use the
 * comparison function to check their results, so a fault in IsValueEqual can show up there too.
 * Arrays of numbers are checked in both directions, from a vector to an array and back.
 */
#include <gtest/gtest.h>

#include "data_test_support.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;
using namespace data_test;

namespace {

TEST(FieldOps, IsValueEqualByType) {
  ComPtr<IBaseData> a = NewData(), b = NewData();
  // Two missing fields count as equal, while a field present on one side only does not. A caller
  // that needs the field to exist must check that separately.
  EXPECT_TRUE(BaseData::IsValueEqual(a.get(), b.get(), u"x", u"x"));  // absent on both sides
  ASSERT_EQ(a->SetWord(u"w", 5), S_OK);
  ASSERT_EQ(b->SetDword(u"w", 5), S_OK);
  // Both hold 5, but one as a WORD and the other as a DWORD.
  EXPECT_FALSE(BaseData::IsValueEqual(a.get(), b.get(), u"w", u"w"));  // different types
  EXPECT_FALSE(BaseData::IsValueEqual(a.get(), b.get(), u"w", u"absent"));
  ASSERT_EQ(a->SetStr(u"s", u"Text"), S_OK);
  ASSERT_EQ(b->SetStr(u"s", u"text"), S_OK);
  // The comparison is case-sensitive.
  EXPECT_FALSE(BaseData::IsValueEqual(a.get(), b.get(), u"s", u"s"));
  ASSERT_EQ(b->SetStr(u"s", u"Text"), S_OK);
  EXPECT_TRUE(BaseData::IsValueEqual(a.get(), b.get(), u"s", u"s"));
  ASSERT_EQ(a->SetMem(u"m", NewBuffer("ab"_ba).get()), S_OK);
  ASSERT_EQ(b->SetMem(u"n", NewBuffer("ab"_ba).get()), S_OK);
  // The two names are independent, so fields stored under different names can be compared.
  EXPECT_TRUE(BaseData::IsValueEqual(a.get(), b.get(), u"m", u"n"));
  ASSERT_EQ(a->SetInt64(u"i", -1), S_OK);
  ASSERT_EQ(b->SetInt64(u"i", -2), S_OK);
  EXPECT_FALSE(BaseData::IsValueEqual(a.get(), b.get(), u"i", u"i"));

  // Objects compare by identity, nested data by packed form.
  ComPtr<IBuffer> one = NewBuffer(), two = NewBuffer();
  ASSERT_EQ(a->SetUnknown(u"o", uuidof<IUnknown>(), one.get()), S_OK);
  ASSERT_EQ(b->SetUnknown(u"o", uuidof<IUnknown>(), two.get()), S_OK);
  EXPECT_FALSE(BaseData::IsValueEqual(a.get(), b.get(), u"o", u"o"));
  ComPtr<IBaseData> ca, cb;
  ASSERT_EQ(a->CreateData(u"d", ca.Put()), S_OK);
  ASSERT_EQ(b->CreateData(u"d", cb.Put()), S_OK);
  // Two separate children with the same content must count as equal, in contrast to the two
  // buffers above.
  ASSERT_EQ(ca->SetInt(u"v", 1), S_OK);
  ASSERT_EQ(cb->SetInt(u"v", 1), S_OK);
  EXPECT_TRUE(BaseData::IsValueEqual(a.get(), b.get(), u"d", u"d"));

  // The same object: two names are compared, one name is equal at once.
  ASSERT_EQ(a->SetInt(u"p", 3), S_OK);
  ASSERT_EQ(a->SetInt(u"q", 3), S_OK);
  EXPECT_TRUE(BaseData::IsValueEqual(a.get(), a.get(), u"p", u"q"));
  EXPECT_TRUE(BaseData::IsValueEqual(a.get(), a.get(), u"absent", u"absent"));
  // A null object on one side gives false, even for the same name.
  EXPECT_FALSE(BaseData::IsValueEqual(a.get(), nullptr, u"p", u"p"));
}

TEST(FieldOps, CopyValueCopiesDeeplyOrNotAtAll) {
  ComPtr<IBaseData> src = NewData(), dst = NewData();
  // A missing source field fails the copy and must not create an empty field in the target.
  EXPECT_FALSE(BaseData::CopyValue(src.get(), dst.get(), u"absent", u"x"));
  EXPECT_EQ(Count(dst.get()), 0);

  ASSERT_EQ(src->SetDword(u"n", 5), S_OK);
  // The target already holds a text under this name. The copy of a DWORD is refused and the text
  // survives, so a caller that wants to replace a field of another type must remove it first.
  ASSERT_EQ(dst->SetStr(u"n", u"keep"), S_OK);
  EXPECT_FALSE(BaseData::CopyValue(src.get(), dst.get(), u"n", u"n"));
  EXPECT_EQ(Str(dst.get(), u"n"), u"keep"_s);
  EXPECT_TRUE(BaseData::CopyValue(src.get(), dst.get(), u"n", u"renamed"));
  EXPECT_TRUE(BaseData::IsValueEqual(src.get(), dst.get(), u"n", u"renamed"));

  ComPtr<IBaseData> child;
  ASSERT_EQ(src->CreateData(u"child", child.Put()), S_OK);
  ASSERT_EQ(child->SetInt(u"v", 1), S_OK);
  ASSERT_TRUE(BaseData::CopyValue(src.get(), dst.get(), u"child", u"child"));
  ComPtr<IBaseData> copy;
  ASSERT_EQ(dst->GetData(u"child", copy.Put()), S_OK);
  // Changing the copy and then reading the source shows that the nested object was duplicated and
  // not shared: the source still has 1.
  ASSERT_EQ(copy->SetInt(u"v", 2), S_OK);
  INT v = 0;
  ASSERT_EQ(child->GetInt(u"v", &v), S_OK);
  EXPECT_EQ(v, 1);

  ComPtr<IBaseArray> list;
  ASSERT_EQ(src->CreateArray(u"list", list.Put()), S_OK);
  ASSERT_EQ(list->AddStr(u"a"), S_OK);
  ASSERT_TRUE(BaseData::CopyValue(src.get(), dst.get(), u"list", u"list"));
  EXPECT_TRUE(BaseData::IsValueEqual(src.get(), dst.get(), u"list", u"list"));

  ComPtr<IBuffer> object = NewBuffer();
  ASSERT_EQ(src->SetUnknown(u"o", uuidof<IUnknown>(), object.get()), S_OK);
  ASSERT_EQ(src->SetMem(u"m", NewBuffer("xy"_ba).get()), S_OK);
  ASSERT_EQ(src->SetGuid(u"g", "{11111111-2222-3333-4444-555555555555}"_guid), S_OK);
  // The target has neither name yet, so no type conflict can stop these copies.
  for (LPCWSTR name : {u"m", u"g"}) {
    EXPECT_TRUE(BaseData::CopyValue(src.get(), dst.get(), name, name));
    EXPECT_TRUE(BaseData::IsValueEqual(src.get(), dst.get(), name, name));
  }
  // Source and target may be the same object with the same name; this succeeds.
  EXPECT_TRUE(BaseData::CopyValue(src.get(), src.get(), u"n", u"n"));
}

// The two helpers treat their output differently on failure: GetStr keeps the old text, while
// GetMem empties the holder. A caller can preset a default for GetStr but not for GetMem.
TEST(FieldOps, GetStrAndGetMemIntoHolders) {
  ComPtr<IBaseData> d = NewData();
  ASSERT_EQ(d->SetStr(u"s", u"text"), S_OK);
  QString text = u"old"_s;
  EXPECT_FALSE(BaseData::GetStr(d.get(), u"absent", text));
  EXPECT_EQ(text, u"old"_s);
  EXPECT_TRUE(BaseData::GetStr(d.get(), u"s", text));
  EXPECT_EQ(text, u"text"_s);

  CBuffer holder("old", 3);
  // The field exists, but as a text, which GetMem does not turn into bytes.
  EXPECT_FALSE(BaseData::GetMem(d.get(), u"s", holder));
  EXPECT_EQ(holder.PeekBuffer(), nullptr);
  ASSERT_EQ(d->SetMem(u"m", NewBuffer("bytes"_ba).get()), S_OK);
  EXPECT_TRUE(BaseData::GetMem(d.get(), u"m", holder));
  EXPECT_EQ(holder.ToByteArray(), "bytes"_ba);
  EXPECT_FALSE(BaseData::GetMem(nullptr, u"m", holder));
}

TEST(FieldOps, DwordsOfReadsOnlyDwordArrays) {
  ComPtr<IBaseArray> numbers;
  ASSERT_TRUE(BaseData::CreateArray(numbers.Put()));
  // 0 and 0xFFFFFFFF are ordinary values here and must neither end the list nor be taken for an
  // error.
  for (DWORD value : {7u, 0u, 0xFFFFFFFFu}) ASSERT_EQ(numbers->AddDword(value), S_OK);
  EXPECT_EQ(BaseData::DwordsOf(numbers.get()), (std::vector<DWORD>{7, 0, 0xFFFFFFFF}));

  ComPtr<IBaseArray> texts;
  ASSERT_TRUE(BaseData::CreateArray(texts.Put()));
  ASSERT_EQ(texts->AddStr(u"7"), S_OK);
  // An array of another type gives an empty vector and no error, so the result alone does not tell
  // it from an empty or a null array.
  EXPECT_TRUE(BaseData::DwordsOf(texts.get()).empty());
  EXPECT_TRUE(BaseData::DwordsOf(nullptr).empty());
}

// Each reader answers its field only for the exact type, and the fallback for a null object,
// a missing field or another type.
TEST(FieldOps, ReadersFallBackUnlessTheTypeMatches) {
  ComPtr<IBaseData> record = NewData();
  ASSERT_EQ(record->SetDword(u"d", 0xFFFFFFFF), S_OK);
  ASSERT_EQ(record->SetWord(u"w", 600), S_OK);
  ASSERT_EQ(record->SetByte(u"b", 200), S_OK);
  ASSERT_EQ(record->SetStr(u"s", u"text"), S_OK);

  // One row holds the expected answer of all four readers for one field. With 9 as the fallback, a
  // row has at most one answer that comes from the field itself.
  struct Case {
    IBaseData* data;
    LPCWSTR name;
    DWORD dword;
    WORD word;
    BYTE byte;
    QString str;
  };
  // The WORD 600 and the BYTE 200 would fit a DWORD, yet ReadDword answers 9 for both. The last
  // row names a field that exists in the record but passes a null object.
  const Case cases[] = {
      {record.get(), u"d", 0xFFFFFFFF, 9, 9, {}}, {record.get(), u"w", 9, 600, 9, {}},
      {record.get(), u"b", 9, 9, 200, {}},        {record.get(), u"s", 9, 9, 9, u"text"_s},
      {record.get(), u"absent", 9, 9, 9, {}},     {nullptr, u"d", 9, 9, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.name).toStdString() + (c.data ? "" : " (null object)"));
    EXPECT_EQ(BaseData::ReadDword(c.data, c.name, 9), c.dword);
    EXPECT_EQ(BaseData::ReadWord(c.data, c.name, 9), c.word);
    EXPECT_EQ(BaseData::ReadByte(c.data, c.name, 9), c.byte);
    // ReadStr takes no fallback here and answers an empty text instead.
    EXPECT_EQ(BaseData::ReadStr(c.data, c.name), c.str);
  }
  EXPECT_EQ(BaseData::ReadDword(record.get(), u"absent"), 0u);  // the default fallback
}

TEST(FieldOps, DwordArrayKeepsValuesInOrder) {
  // The value 7 occurs twice and both must survive: the array is a list and not a set.
  const std::vector<DWORD> values{7, 0, 0xFFFFFFFF, 7};
  const ComPtr<IBaseArray> array = BaseData::DwordArray(values);
  ASSERT_TRUE(array);
  EXPECT_EQ(BaseData::DwordsOf(array.get()), values);
  const ComPtr<IBaseArray> empty = BaseData::DwordArray({});
  // An empty list gives a real array with no elements, not null, so the result can be used without
  // a special case.
  ASSERT_TRUE(empty);
  EXPECT_EQ(Count(empty.get()), 0u);
}

}  // namespace
