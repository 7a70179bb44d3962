/*
 * Checks the text form of data objects and arrays: its syntax, the conversion of typed values,
 * string escapes, nesting, and what a failed load leaves behind. Most tests are tables whose rows
 * are each loaded into a new object, so one row cannot affect the next. Converted values are
 * checked through the packed form, which shows their exact bytes, so those rows also depend on the
 * packed writer.
 */
#include <gtest/gtest.h>

#include "data_test_support.h"

using namespace Qt::StringLiterals;
using namespace data_test;

namespace {

HRESULT Load(IBaseData* d, const QString& text) { return d->LoadText(BaseData::Wide(text)); }

TEST(TextForm, AcceptsAndRefusesObjectSyntax) {
  struct Case {
    QString text;
    HRESULT expected;
  };
  // A trailing comma is accepted after a field or an element, but a comma with nothing before it
  // is not. Spaces may stand around "=", not around the colon. Mixed types in one array, or one
  // name with two types, fail with E_BD_TYPEMISMATCH, whereas the packed reader drops such records
  // and goes on.
  const Case cases[] = {
      {u"{}"_s, S_OK},
      {u" { /* comment */ } // trailing\n"_s, S_OK},
      {u"{,}"_s, E_FAIL},
      {u"{\"a\"=int:\"1\",}"_s, S_OK},
      {u"{\"a\" = int :\"1\"}"_s, E_FAIL},  // no space before the colon
      {u"{\"a\" = int: \"1\"}"_s, E_FAIL},  // nor after it
      {u"{\"a\"=int:\"1\"} x"_s, E_FAIL},
      {u"{\"a\"=nosuch:\"1\"}"_s, E_FAIL},
      {u"{\"a\"=int:\"1\""_s, E_FAIL},
      {u"{\"a\"=int:\"1"_s, E_FAIL},
      {u"{\"a\"=}"_s, E_FAIL},
      {u"{\"a\"=[int:\"1\",int:\"2\",]}"_s, S_OK},
      {u"{\"a\"=[,]}"_s, E_FAIL},
      {u"{\"a\"=[int:\"1\",dword:\"2\"]}"_s, E_BD_TYPEMISMATCH},
      {u"{\"a\"=int:\"1\",\"a\"=str:\"x\"}"_s, E_BD_TYPEMISMATCH},
      {u"{\"a\"=str:\"\\x\"}"_s, E_FAIL},
      {u"/* unclosed"_s, E_FAIL},
      {u""_s, E_FAIL},
  };
  for (const Case& c : cases) {
    ComPtr<IBaseData> d = NewData();
    EXPECT_EQ(Load(d.get(), c.text), c.expected) << c.text.toStdString();
  }
  ComPtr<IBaseData> d = NewData();
  EXPECT_EQ(d->LoadText(nullptr), E_INVALIDARG);
}

TEST(TextForm, ConvertsTypedValues) {
  struct Case {
    QString type, text;
    bool ok;
    QByteArray packedValue;  // the value bytes of the packed form
  };
  // No bool row fails; text that is not taken as true, such as " 1" with its leading space, gives
  // 0. The unsigned types refuse values out of range, but short keeps the low 16 bits: 70000 is
  // 0x11170, so 0x1170 remains, stored as 70 11. A guid may have braces or not and letters of
  // either case; its first three groups are stored low byte first.
  const Case cases[] = {
      {u"bool"_s, u""_s, true, "\0\0\0\0"_ba},
      {u"bool"_s, u" 1"_s, true, "\0\0\0\0"_ba},
      {u"bool"_s, u"0x"_s, true, "\0\0\0\0"_ba},
      {u"bool"_s, u"FALSE"_s, true, "\0\0\0\0"_ba},
      {u"bool"_s, u"True"_s, true, "\1\0\0\0"_ba},
      {u"bool"_s, u"yes"_s, true, "\1\0\0\0"_ba},
      {u"byte"_s, u"255"_s, true, "\xFF"_ba},
      {u"byte"_s, u"256"_s, false, {}},
      {u"byte"_s, u" 007 "_s, true, "\x07"_ba},
      {u"byte"_s, u"-1"_s, false, {}},
      {u"char"_s, u"A"_s, true, "A"_ba},
      {u"char"_s, u""_s, false, {}},
      {u"char"_s, u"中"_s, false, {}},
      {u"word"_s, u"65535"_s, true, "\xFF\xFF"_ba},
      {u"word"_s, u"65536"_s, false, {}},
      {u"short"_s, u"70000"_s, true, "\x70\x11"_ba},  // 4464, the low 16 bits
      {u"short"_s, u"-2"_s, true, "\xFE\xFF"_ba},
      {u"dword"_s, u"4294967295"_s, true, "\xFF\xFF\xFF\xFF"_ba},
      {u"dword"_s, u"4294967296"_s, false, {}},
      {u"dword"_s, u"12x"_s, false, {}},
      {u"int"_s, u"-2147483647"_s, true, "\x01\x00\x00\x80"_ba},
      {u"int64"_s, u"-1"_s, true, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"_ba},
      {u"mem"_s, u"0aFf"_s, true, "\x34\xC1"_ba},  // 0A FF, scrambled with key 2 ^ 0x3C
      {u"mem"_s, u"abc"_s, false, {}},
      {u"mem"_s, u"zz"_s, false, {}},
      {u"guid"_s, u"{01234567-89AB-CDEF-0123-456789ABCDEF}"_s, true,
       "\x67\x45\x23\x01\xAB\x89\xEF\xCD\x01\x23\x45\x67\x89\xAB\xCD\xEF"_ba},
      {u"guid"_s, u"01234567-89ab-cdef-0123-456789abcdef"_s, true,
       "\x67\x45\x23\x01\xAB\x89\xEF\xCD\x01\x23\x45\x67\x89\xAB\xCD\xEF"_ba},
      {u"guid"_s, u"01234567-89ab-cdef-0123-456789abcde"_s, false, {}},
  };
  for (const Case& c : cases) {
    const QString text = u"{\"v\"=%1:\"%2\"}"_s.arg(c.type, c.text);
    ComPtr<IBaseData> d = NewData();
    const HRESULT hr = Load(d.get(), text);
    // Only success or failure is compared, not the error code. ASSERT ends the whole test at the
    // first wrong row, since the packed check below needs a loaded object.
    ASSERT_EQ(SUCCEEDED(hr), c.ok) << text.toStdString();
    if (!c.ok) {
      // A value that cannot be converted leaves no field behind.
      EXPECT_EQ(Count(d.get()), 0);
      continue;
    }
    // Object form: header (6), type (1), L (2), name (2), V (4), value.
    EXPECT_EQ(Packed(d.get()).mid(15).toHex(), c.packedValue.toHex()) << text.toStdString();
  }
}

TEST(TextForm, Escapes) {
  struct Case {
    QString escaped, expected;
  };
  // After \x up to four hex digits are taken, so \x412345 is U+4123 followed by "45". An octal
  // escape takes up to three digits, and \1018 is "A" followed by "8". A backslash before a letter
  // with no meaning, such as q, just drops out.
  const Case cases[] = {
      {u"\\x41"_s, u"A"_s}, {u"\\x412345"_s, u"\u412345"_s},
      {u"\\101"_s, u"A"_s}, {u"\\1018"_s, u"A8"_s},
      {u"\\q"_s, u"q"_s},   {u"\\\""_s, u"\""_s},
      {u"\\\\"_s, u"\\"_s}, {u"a\\n\\r\\t"_s, u"a\n\r\t"_s},
  };
  for (const Case& c : cases) {
    ComPtr<IBaseData> d = NewData();
    ASSERT_EQ(Load(d.get(), u"{\"s\"=str:\"%1\"}"_s.arg(c.escaped)), S_OK) << c.escaped.toStdString();
    EXPECT_EQ(Str(d.get(), u"s"), c.expected);
  }
}

TEST(TextForm, NestedValuesAndFailureStates) {
  ComPtr<IBaseData> d = NewData();
  // The name "same" comes twice with one type, which is allowed, and the later value 2 wins. The
  // empty row in "grid" is accepted too.
  ASSERT_EQ(Load(d.get(),
                 u"{ \"list\" = [ { \"n\" = int:\"1\" }, { \"n\" = int:\"2\" } ],"
                 "  \"grid\" = [ [ str:\"a\" ], [ ] ],"
                 "  \"same\" = int:\"1\", \"same\" = int:\"2\" }"_s),
            S_OK);
  ComPtr<IBaseArray> list, grid, row;
  ComPtr<IBaseData> second;
  ASSERT_EQ(d->GetArray(u"list", list.Put()), S_OK);
  ASSERT_EQ(list->GetData(1, second.Put()), S_OK);
  INT n = 0;
  ASSERT_EQ(second->GetInt(u"n", &n), S_OK);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(d->GetArray(u"grid", grid.Put()), S_OK);
  ASSERT_EQ(grid->GetArray(0, row.Put()), S_OK);
  EXPECT_EQ(Count(row.get()), 1u);
  ASSERT_EQ(d->GetInt(u"same", &n), S_OK);
  EXPECT_EQ(n, 2);

  // A failed load leaves the object empty, even of fields it held before.
  EXPECT_EQ(Load(d.get(), u"{\"a\"=int:\"1\"} trailing"_s), E_FAIL);
  // Even "a", which was complete before the stray text, is gone.
  EXPECT_EQ(Count(d.get()), 0);

  // An array keeps the elements read before the failure.
  ComPtr<IBaseArray> a = NewArray();
  ASSERT_EQ(a->AddInt(0), S_OK);
  EXPECT_EQ(a->LoadText(u"[int:\"1\", int:\"x\"]"), E_FAIL);
  // The two elements are the 0 added before the load and the 1 read before "x" failed.
  EXPECT_EQ(Count(a.get()), 2u);
  EXPECT_EQ(a->LoadText(u"[int:\"2\"] /* ok */"), S_OK);
  // Loading text into an array adds to it and does not replace it: 0 and 1 stay, and 2 comes after
  // them.
  EXPECT_EQ(Count(a.get()), 3u);
}

TEST(TextForm, ParseTextReportsWhereItStopped) {
  ComPtr<IBaseData> d = NewData();
  ComPtr<IBaseDataText> text;
  ASSERT_EQ(d->QueryInterface(uuidof<IBaseDataText>(), text.PutVoid()), S_OK);
  const char16_t input[] = u"  {\"a\"=int:\"1\"} rest";
  LPCWSTR end = nullptr;
  ASSERT_EQ(text->ParseText(input, &end), S_OK);
  // Two spaces and the 13 characters of the object make 15, so the end pointer stands on the space
  // before "rest". Text after the object is no error here, unlike in LoadText.
  EXPECT_EQ(end, input + 15);
}

TEST(TextForm, DeepNestingIsRefused) {
  ComPtr<IBaseArray> a = NewArray();
  // The brackets balance, so depth is the only reason to refuse this text. 5000 levels fail and 50
  // pass; the limit between them is not fixed here.
  const QString deep = QString(u"["_s).repeated(5000) + QString(u"]"_s).repeated(5000);
  EXPECT_EQ(a->LoadText(BaseData::Wide(deep)), E_FAIL);
  const QString fine = QString(u"["_s).repeated(50) + QString(u"]"_s).repeated(50);
  ComPtr<IBaseArray> b = NewArray();
  EXPECT_EQ(b->LoadText(BaseData::Wide(fine)), S_OK);
}

}  // namespace
