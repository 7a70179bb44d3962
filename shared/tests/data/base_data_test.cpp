/*
 * Exercises the field objects and arrays through their COM interfaces, checking result codes,
 * order, types, copies and reference counts. The tests build their own objects, but the name table
 * belongs to the whole module, so names interned by one test still count in the next and its size
 * is checked only as an upper bound. ASSERT_ lines guard steps that later ones build on, while
 * EXPECT_ lines let the test go on. Output variables often start with an odd value such as 99 or
 * -1, so that a call that writes nothing is noticed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "data/name_atom_table.h"
#include "data_test_support.h"

using namespace Qt::StringLiterals;
using namespace data_test;

namespace {

// A COM object that counts its references, to check what the containers hold.
class Counted : public ComObject<Counted, SingleThreadCount, IBuffer> {
 public:
  BOOL HasData() override { return 0; }
  HRESULT Clear() override { return S_OK; }
  HRESULT SetSize(DWORD, BYTE**) override { return E_NOTIMPL; }
  HRESULT GetByte(DWORD, BYTE*) override { return E_NOTIMPL; }
  HRESULT SetByte(DWORD, BYTE) override { return E_NOTIMPL; }
  HRESULT GetData(BYTE**) override { return E_NOTIMPL; }
  HRESULT GetSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetData(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT SetDataFrom(IBuffer*) override { return E_NOTIMPL; }
  HRESULT Attach(BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT Detach(BYTE**) override { return E_NOTIMPL; }
  HRESULT Compare(const BYTE*, DWORD, int*) override { return E_NOTIMPL; }
  HRESULT CompareWith(IBuffer*, int*) override { return E_NOTIMPL; }
  HRESULT Append(const BYTE*, DWORD, BYTE**) override { return E_NOTIMPL; }
  HRESULT AppendFrom(IBuffer*, BYTE**) override { return E_NOTIMPL; }
  HRESULT SetGrowUnit(DWORD) override { return E_NOTIMPL; }

 private:
  // Private, so a test cannot put one on the stack or delete it directly; its life is governed by
  // its reference count.
  ~Counted() = default;
};

// The values sit at the edges of their types: -1 and -2 would show a lost sign, 255 and 65535 a
// wrong sign extension. A bool is normalised, so 5 reads back as 1.
TEST(DataObject, ScalarsStoreTheirWidthAndSign) {
  ComPtr<IBaseData> d = NewData();
  ASSERT_EQ(d->SetBool(u"b", 5), S_OK);
  ASSERT_EQ(d->SetChar(u"c", -1), S_OK);
  ASSERT_EQ(d->SetByte(u"y", 255), S_OK);
  ASSERT_EQ(d->SetShort(u"s", -2), S_OK);
  ASSERT_EQ(d->SetWord(u"w", 65535), S_OK);
  ASSERT_EQ(d->SetInt64(u"i64", -5), S_OK);
  BOOL b = 0;
  CHAR c = 0;
  BYTE y = 0;
  SHORT s = 0;
  WORD w = 0;
  INT64 i64 = 0;
  ASSERT_EQ(d->GetBool(u"b", &b), S_OK);
  ASSERT_EQ(d->GetChar(u"c", &c), S_OK);
  ASSERT_EQ(d->GetByte(u"y", &y), S_OK);
  ASSERT_EQ(d->GetShort(u"s", &s), S_OK);
  ASSERT_EQ(d->GetWord(u"w", &w), S_OK);
  ASSERT_EQ(d->GetInt64(u"i64", &i64), S_OK);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(y, 255);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(w, 65535);
  EXPECT_EQ(i64, -5);
  EXPECT_EQ(d->GetInt64(u"i64", nullptr), E_INVALIDARG);
  // The field is an INT64, not a GUID, yet the answer is E_INVALIDARG: the null pointer is
  // reported ahead of the type mismatch.
  EXPECT_EQ(d->GetGuid(u"i64", nullptr), E_INVALIDARG);
}

TEST(DataObject, NoConversionBetweenTypes) {
  ComPtr<IBaseData> d = NewData();
  ASSERT_EQ(d->SetInt(u"n", 7), S_OK);
  DWORD dw = 0;
  EXPECT_EQ(d->GetDword(u"n", &dw), E_BD_TYPEMISMATCH);
  EXPECT_EQ(d->GetDword(u"N", &dw), E_BD_NOTFOUND);  // names are case-sensitive
  // A setter does not change the type of an existing field; the name must be removed first, as
  // FieldOrderSurvivesReplaceAndRemove shows.
  EXPECT_EQ(d->SetDword(u"n", 9), E_BD_TYPEMISMATCH);
  INT n = 0;
  ASSERT_EQ(d->GetInt(u"n", &n), S_OK);
  EXPECT_EQ(n, 7);  // the int was kept

  BYTE type = 99;
  EXPECT_EQ(d->GetType(u"absent", &type), E_BD_NOTFOUND);
  EXPECT_EQ(type, 0);
  // Type 0 stands for "no such field" here: it matches an absent name and gives S_FALSE, not an
  // error, for a present one.
  EXPECT_EQ(d->IsType(u"absent", 0), S_OK);
  EXPECT_EQ(d->IsType(u"n", 0), S_FALSE);
  EXPECT_EQ(d->IsType(u"n", BVT_INT), S_OK);
}

TEST(DataObject, FieldOrderSurvivesReplaceAndRemove) {
  ComPtr<IBaseData> d = NewData();
  ASSERT_EQ(d->SetInt(u"first", 1), S_OK);
  ASSERT_EQ(d->SetStr(u"second", u"x"), S_OK);
  ASSERT_EQ(d->SetInt(u"third", 3), S_OK);
  ASSERT_EQ(d->SetInt(u"first", 10), S_OK);  // replaced in place
  BStr name;
  ASSERT_EQ(d->GetName(0, name.Put()), S_OK);
  EXPECT_EQ(name.ToQString(), u"first"_s);
  // Three fields have the indexes 0 to 2, so 3 also proves that replacing "first" added no entry.
  EXPECT_EQ(d->GetName(3, name.Put()), E_FAIL);

  // Remove takes an expected type, and 0 accepts whichever is stored. A wrong type leaves the
  // field alone, while removing an absent name counts as success.
  EXPECT_EQ(d->Remove(u"first", BVT_STR), E_BD_TYPEMISMATCH);
  EXPECT_EQ(d->Remove(u"nothing", 0), S_OK);
  ASSERT_EQ(d->Remove(u"first", 0), S_OK);
  ASSERT_EQ(d->SetDword(u"first", 4), S_OK);  // now free for another type, and last
  ASSERT_EQ(d->GetName(2, name.Put()), S_OK);
  EXPECT_EQ(name.ToQString(), u"first"_s);
  ASSERT_EQ(d->GetName(0, name.Put()), S_OK);
  EXPECT_EQ(name.ToQString(), u"second"_s);
  EXPECT_EQ(Count(d.get()), 3);
}

// Objects past a few fields find names through an index; it must follow every change of
// positions (replace, remove, reload) exactly as the plain scan would.
TEST(DataObject, ManyFieldsKeepOrderAndLookUpsThroughChanges) {
  constexpr int kFields = 300;
  ComPtr<IBaseData> d = NewData();
  auto name = [](int i) { return u"f%1"_s.arg(i); };
  for (int i = 0; i < kFields; ++i) ASSERT_EQ(d->SetInt(BaseData::Wide(name(i)), i), S_OK);
  ASSERT_EQ(d->SetInt(BaseData::Wide(name(7)), 700), S_OK);  // replaced in place
  EXPECT_EQ(d->SetStr(BaseData::Wide(name(250)), u"x"), E_BD_TYPEMISMATCH);
  // Removes f0, f3 and so on up to f297, 100 fields in all, which shifts the position of the
  // fields that remain.
  for (int i = 0; i < kFields; i += 3) ASSERT_EQ(d->Remove(BaseData::Wide(name(i)), 0), S_OK);
  ASSERT_EQ(d->SetStr(BaseData::Wide(name(0)), u"back"), S_OK);  // free again, and last

  // The same object after a round trip through the packed form answers alike.
  ComPtr<IBuffer> packed;
  ASSERT_EQ(d->SaveToBuffer(packed.Put()), S_OK);
  ComPtr<IBaseData> reloaded = NewData();
  ASSERT_EQ(reloaded->LoadFromBuffer(packed.get()), S_OK);

  for (IBaseData* object : {d.get(), reloaded.get()}) {
    // Starts at 1 because f0 is now a string, and GetInt on it would report a type mismatch.
    for (int i = 1; i < kFields; ++i) {
      INT v = -1;
      const HRESULT expected = i % 3 == 0 ? E_BD_NOTFOUND : S_OK;
      ASSERT_EQ(object->GetInt(BaseData::Wide(name(i)), &v), expected) << i;
      if (expected == S_OK) {
        EXPECT_EQ(v, i == 7 ? 700 : i);
      }
    }
    // 300 - 100 + 1 = 201: the fields left after the removals plus the f0 that was added again.
    EXPECT_EQ(Count(object), kFields - kFields / 3 + 1);
    BStr first, last;
    ASSERT_EQ(object->GetName(0, first.Put()), S_OK);
    ASSERT_EQ(object->GetName(Count(object) - 1, last.Put()), S_OK);
    // With the old f0 gone, f1 has moved up to the front, and the new f0 stands at the end.
    EXPECT_EQ(first.ToQString(), name(1));
    EXPECT_EQ(last.ToQString(), name(0));
  }
}

// Names from outside data (downloaded XML, stored forms) cannot grow the module's name table
// past its bound, however many distinct names arrive: past it, names stay with their fields,
// which still find, replace, pack and copy them like any other.
TEST(DataObject, NamesPastTheTableBoundStayWithTheirFields) {
  using BaseData::detail::kMaxInternedNames;
  // At least 2000 of these names cannot fit in the table, so the last ones, which the checks below
  // change and remove, cover the names kept with their fields.
  const int names = int(kMaxInternedNames) + 2000;
  auto name = [](int i) { return u"outside%1"_s.arg(i); };
  ComPtr<IBaseData> source = NewData();
  for (int i = 0; i < names; ++i) ASSERT_EQ(source->SetInt(BaseData::Wide(name(i)), i), S_OK);
  EXPECT_LE(BaseData::detail::InternedNameCount(), kMaxInternedNames);

  ASSERT_EQ(source->SetInt(BaseData::Wide(name(names - 1)), -1), S_OK);  // replaced, not added
  EXPECT_EQ(source->SetStr(BaseData::Wide(name(names - 2)), u"x"), E_BD_TYPEMISMATCH);
  ASSERT_EQ(source->Remove(BaseData::Wide(name(names - 3)), 0), S_OK);
  ComPtr<IBuffer> packed;
  ASSERT_EQ(source->SaveToBuffer(packed.Put()), S_OK);
  ComPtr<IBaseData> loaded = NewData();
  ASSERT_EQ(loaded->LoadFromBuffer(packed.get()), S_OK);
  ComPtr<IBaseData> copy = NewData();
  ASSERT_EQ(loaded->CopyTo(copy.get()), S_OK);
  EXPECT_LE(BaseData::detail::InternedNameCount(), kMaxInternedNames);

  for (IBaseData* object : {source.get(), loaded.get(), copy.get()}) {
    // One field was removed and the replacement added none, hence names - 1.
    EXPECT_EQ(Count(object), names - 1);
    // Takes one early name and two late ones; names - 2 also shows that the refused SetStr left
    // the number in place.
    for (const int i : {0, names - 4, names - 2}) {
      INT v = -1;
      EXPECT_EQ(object->GetInt(BaseData::Wide(name(i)), &v), S_OK) << i;
      EXPECT_EQ(v, i);
    }
    INT v = 0;
    EXPECT_EQ(object->GetInt(BaseData::Wide(name(names - 1)), &v), S_OK);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(object->GetInt(BaseData::Wide(name(names - 3)), &v), E_BD_NOTFOUND);
  }
  EXPECT_EQ(loaded->Compare(copy.get()), S_OK);
}

TEST(DataObject, StringsAndBytesAreCopies) {
  ComPtr<IBaseData> d = NewData();
  ASSERT_EQ(d->SetStr(u"nul", nullptr), S_OK);
  // A null string is stored as an empty one, and the field still exists.
  EXPECT_EQ(Str(d.get(), u"nul"), u""_s);
  ASSERT_EQ(d->SetStr(u"", u"empty name is a name"), S_OK);
  EXPECT_EQ(Str(d.get(), u""), u"empty name is a name"_s);

  ComPtr<IBuffer> source = NewBuffer("abc"_ba);
  ASSERT_EQ(d->SetMem(u"m", source.get()), S_OK);
  // Changing the source after SetMem tells a copy from a shared buffer: the field must still read
  // "abc".
  ASSERT_EQ(source->SetByte(0, 'z'), S_OK);
  ComPtr<IBuffer> got;
  ASSERT_EQ(d->GetMem(u"m", got.Put()), S_OK);
  EXPECT_EQ(BytesOf(got.get()), "abc"_ba);
  // A null buffer is accepted as well and reads back as no bytes.
  ASSERT_EQ(d->SetMem(u"none", nullptr), S_OK);
  ASSERT_EQ(d->GetMem(u"none", got.Put()), S_OK);
  EXPECT_EQ(BytesOf(got.get()), QByteArray());
}

TEST(DataObject, ObjectsAreHeldByReference) {
  ComPtr<IBaseData> d = NewData();
  ComPtr<Counted> object = Counted::Make();
  ASSERT_EQ(d->SetUnknown(u"o", uuidof<IUnknown>(), object.get()), S_OK);
  // One reference belongs to the local pointer and one to the field.
  EXPECT_EQ(object->RefCount(), 2u);
  ComPtr<IBuffer> back;
  ASSERT_EQ(d->GetUnknown(u"o", uuidof<IBuffer>(), back.PutVoid()), S_OK);
  EXPECT_EQ(back.get(), object.get());
  // Drops the reference taken by GetUnknown, which would otherwise make the later counts one too
  // high.
  back.reset();
  // A refused value is given back: no reference stays with the object.
  EXPECT_EQ(d->SetUnknown(u"o2", uuidof<IUnknown>(), nullptr), S_OK);
  ASSERT_EQ(d->SetInt(u"n", 1), S_OK);
  EXPECT_EQ(d->SetUnknown(u"n", uuidof<IUnknown>(), object.get()), E_BD_TYPEMISMATCH);
  EXPECT_EQ(object->RefCount(), 2u);
  ASSERT_EQ(d->GetUnknown(u"o2", uuidof<IBuffer>(), back.PutVoid()), S_OK);
  EXPECT_EQ(back.get(), nullptr);
  // Destroying the container must release its reference, leaving just the local one.
  d.reset();
  EXPECT_EQ(object->RefCount(), 1u);

  ComPtr<IBaseData> parent = NewData();
  EXPECT_EQ(parent->SetData(u"x", nullptr), E_INVALIDARG);
  // An object holding itself would keep its own reference count above zero and never be freed.
  EXPECT_EQ(parent->SetData(u"self", parent.get()), E_INVALIDARG);
  EXPECT_EQ(parent->SetArray(u"x", nullptr), E_INVALIDARG);
  ComPtr<IBaseData> child;
  ASSERT_EQ(parent->CreateData(u"child", child.Put()), S_OK);
  ComPtr<IBaseData> again;
  ASSERT_EQ(parent->GetSubData(u"child", again.Put()), S_OK);
  // CreateData stores the very object it hands out, so later changes through child are seen by the
  // parent.
  EXPECT_EQ(again.get(), child.get());
  // CreateData on a name used with another type hands out the object all the same.
  ASSERT_EQ(parent->SetInt(u"n", 1), S_OK);
  ComPtr<IBaseData> orphan;
  EXPECT_EQ(parent->CreateData(u"n", orphan.Put()), E_BD_TYPEMISMATCH);
  EXPECT_NE(orphan.get(), nullptr);
}

TEST(DataObject, QueryInterfaceAnswersExactlyTwoIdentifiers) {
  ComPtr<IBaseData> d = NewData();
  // A non-null start value shows that a refused query clears the output pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(d->QueryInterface(uuidof<IUnknown>(), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ComPtr<IBaseDataText> text;
  ASSERT_EQ(d->QueryInterface(uuidof<IBaseDataText>(), text.PutVoid()), S_OK);
  ComPtr<IBaseData> back;
  ASSERT_EQ(text->QueryInterface(uuidof<IBaseData>(), back.PutVoid()), S_OK);
  // Both interfaces lead back to one object, so going to the text interface and back gives the
  // same pointer.
  EXPECT_EQ(back.get(), d.get());
}

// The source gets a number, a child object and an array, and the target a clashing "shared" string
// and a field of its own. Later edits to the source then show whether the nested values were
// really copied.
TEST(DataObject, CopyToMergesDeeplyAndSourceWins) {
  ComPtr<IBaseData> src = NewData();
  ASSERT_EQ(src->SetInt(u"shared", 1), S_OK);
  ComPtr<IBaseData> child;
  ASSERT_EQ(src->CreateData(u"child", child.Put()), S_OK);
  ASSERT_EQ(child->SetStr(u"name", u"before"), S_OK);
  ComPtr<IBaseArray> list;
  ASSERT_EQ(src->CreateArray(u"list", list.Put()), S_OK);
  ASSERT_EQ(list->AddInt(5), S_OK);

  ComPtr<IBaseData> dst = NewData();
  ASSERT_EQ(dst->SetStr(u"shared", u"other type"), S_OK);
  ASSERT_EQ(dst->SetInt(u"own", 2), S_OK);
  ASSERT_EQ(src->CopyTo(dst.get()), S_OK);
  // Copying onto itself succeeds and changes nothing; the count below stays at 3.
  EXPECT_EQ(src->CopyTo(src.get()), S_OK);
  EXPECT_EQ(Count(src.get()), 3);

  INT shared = 0;
  ASSERT_EQ(dst->GetInt(u"shared", &shared), S_OK);
  EXPECT_EQ(shared, 1);
  // "own" plus the three copied fields. The string "shared" gave way to the number and lost its
  // place at the front, so "own" is now first.
  EXPECT_EQ(Count(dst.get()), 4);
  BStr first;
  ASSERT_EQ(dst->GetName(0, first.Put()), S_OK);
  EXPECT_EQ(first.ToQString(), u"own"_s);

  ComPtr<IBaseData> copiedChild;
  ASSERT_EQ(dst->GetData(u"child", copiedChild.Put()), S_OK);
  EXPECT_NE(copiedChild.get(), child.get());
  // Edits the source child after the copy; the copied child must still say "before".
  ASSERT_EQ(child->SetStr(u"name", u"after"), S_OK);
  EXPECT_EQ(Str(copiedChild.get(), u"name"), u"before"_s);
  ComPtr<IBaseArray> copiedList;
  ASSERT_EQ(dst->GetArray(u"list", copiedList.Put()), S_OK);
  EXPECT_NE(copiedList.get(), list.get());
  EXPECT_EQ(Count(copiedList.get()), 1u);
}

TEST(DataObject, CompareUsesThePackedForm) {
  ComPtr<IBaseData> a = NewData(), b = NewData();
  ASSERT_EQ(a->SetInt(u"x", 1), S_OK);
  ASSERT_EQ(a->SetInt(u"y", 2), S_OK);
  ASSERT_EQ(b->SetInt(u"y", 2), S_OK);
  ASSERT_EQ(b->SetInt(u"x", 1), S_OK);
  // Both hold the same names and values, but a lists x first and b lists y first.
  EXPECT_EQ(a->Compare(b.get()), S_FALSE);  // order matters
  EXPECT_EQ(a->Compare(nullptr), E_FAIL);
  EXPECT_EQ(a->Compare(a.get()), S_OK);

  ComPtr<IBaseData> c = NewData();
  ASSERT_EQ(c->SetInt(u"x", 1), S_OK);
  ASSERT_EQ(c->SetInt(u"y", 2), S_OK);
  ASSERT_EQ(c->SetStr(u"@local", u"ignored"), S_OK);
  ComPtr<Counted> object = Counted::Make();
  ASSERT_EQ(c->SetUnknown(u"object", uuidof<IUnknown>(), object.get()), S_OK);
  // Neither the "@local" string nor the object field counts in the comparison, so c equals a
  // despite having two more fields.
  EXPECT_EQ(a->Compare(c.get()), S_OK);
}

TEST(DataArray, TypeIsFixedByTheFirstElement) {
  ComPtr<IBaseArray> a = NewArray();
  BYTE type = 99;
  // An array that has had no element has no type yet: the call fails and sets the output to 0.
  EXPECT_EQ(a->GetType(0, &type), E_INVALIDARG);
  EXPECT_EQ(type, 0);
  ASSERT_EQ(a->AddInt(1), S_OK);
  EXPECT_EQ(a->AddDword(2), E_BD_TYPEMISMATCH);
  ASSERT_EQ(a->Clear(), S_OK);
  EXPECT_EQ(a->AddStr(u"x"), E_BD_TYPEMISMATCH);  // the type stays after Clear
  ASSERT_EQ(a->AddInt(3), S_OK);
  ASSERT_EQ(a->GetType(0, &type), S_OK);
  EXPECT_EQ(type, BVT_INT);
  DWORD dw = 0;
  EXPECT_EQ(a->GetDword(0, &dw), E_BD_TYPEMISMATCH);
  INT v = 0;
  // With one element, index 1 is just past the end. Reading there gives E_INVALIDARG but removing
  // gives E_FAIL, so callers cannot test for one common code.
  EXPECT_EQ(a->GetInt(1, &v), E_INVALIDARG);
  EXPECT_EQ(a->RemoveAt(1), E_FAIL);
  // Unlike SetUnknown on a field object, which stores a null, an array refuses one.
  EXPECT_EQ(a->AddUnknown(uuidof<IUnknown>(), nullptr), E_INVALIDARG);
  EXPECT_EQ(a->AddData(nullptr), E_INVALIDARG);
}

// Reads the array into a vector so that order can be compared in one step. It uses EXPECT_EQ
// because the ASSERT_ macros work only in functions returning void.
std::vector<INT> Ints(IBaseArray* a) {
  std::vector<INT> out;
  for (UINT i = 0; i < Count(a); ++i) {
    INT v = 0;
    EXPECT_EQ(a->GetInt(i, &v), S_OK);
    out.push_back(v);
  }
  return out;
}

TEST(DataArray, InsertMoveAndRemoveKeepOrder) {
  ComPtr<IBaseArray> a = NewArray();
  for (INT v : {10, 20, 30}) ASSERT_EQ(a->AddInt(v), S_OK);
  // The second argument is the index the element has afterwards: 10 leaves index 0, the others
  // close up, and it lands at 2. Moving from 2 to 0 undoes this.
  ASSERT_EQ(a->Move(0, 2), S_OK);
  EXPECT_EQ(Ints(a.get()), (std::vector<INT>{20, 30, 10}));
  ASSERT_EQ(a->Move(2, 0), S_OK);
  EXPECT_EQ(Ints(a.get()), (std::vector<INT>{10, 20, 30}));
  // The target must be an existing index, so 3 is refused for three elements, although inserting
  // accepts indexes past the end.
  EXPECT_EQ(a->Move(0, 3), E_INVALIDARG);
  ASSERT_EQ(a->InsertInt(1, 15), S_OK);
  ASSERT_EQ(a->InsertInt(100, 99), S_OK);  // beyond the end: appended
  // The largest index is also treated as an append, which would go wrong if the code added to it
  // and wrapped to 0.
  ASSERT_EQ(a->InsertInt(0xFFFFFFFFu, 98), S_OK);
  EXPECT_EQ(Ints(a.get()), (std::vector<INT>{10, 15, 20, 30, 99, 98}));
  ASSERT_EQ(a->RemoveAt(0), S_OK);
  EXPECT_EQ(Ints(a.get()), (std::vector<INT>{15, 20, 30, 99, 98}));
}

TEST(DataArray, CopyToAppendsDeepCopies) {
  ComPtr<IBaseArray> a = NewArray();
  ComPtr<IBaseData> element;
  ASSERT_EQ(a->CreateData(element.Put()), S_OK);
  ASSERT_EQ(element->SetInt(u"v", 1), S_OK);
  // Copying an array onto itself succeeds without doubling it.
  EXPECT_EQ(a->CopyTo(a.get()), S_OK);
  EXPECT_EQ(Count(a.get()), 1u);
  EXPECT_EQ(a->CopyTo(nullptr), E_POINTER);

  ComPtr<IBaseArray> b = NewArray();
  ComPtr<IBaseData> existing;
  ASSERT_EQ(b->CreateData(existing.Put()), S_OK);
  ASSERT_EQ(a->CopyTo(b.get()), S_OK);
  // The target keeps its own element at index 0, and the copy follows at index 1.
  ASSERT_EQ(Count(b.get()), 2u);
  ComPtr<IBaseData> copied;
  ASSERT_EQ(b->GetData(1, copied.Put()), S_OK);
  EXPECT_NE(copied.get(), element.get());
  // The copy is a different object with equal contents.
  EXPECT_EQ(copied->Compare(element.get()), S_OK);
  EXPECT_EQ(a->Compare(b.get()), S_FALSE);
}

TEST(DataObject, NewNamesFromSeveralThreads) {
  // Objects on different threads intern names into the one table of the module, and
  // references to one shared object are taken and dropped concurrently.
  ComPtr<IBaseData> shared = NewData();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while threads run; shared is captured by
    // reference and outlives them because of the join below.
    threads.emplace_back([t, &shared] {
      ComPtr<IBaseData> d = NewData();
      for (int i = 0; i < 500; ++i) {
        // The thread number keeps the names distinct, so the four threads bring 2000 new names to
        // the table.
        const QString name = u"thread%1_name%2"_s.arg(t).arg(i);
        ASSERT_EQ(d->SetInt(BaseData::Wide(name), i), S_OK);
        // Takes a reference and drops it at the end of the iteration, which makes the threads
        // contend for one counter.
        ComPtr<IBaseData> extra(shared.get());
      }
      for (int i = 0; i < 500; ++i) {
        INT v = -1;
        ASSERT_EQ(d->GetInt(BaseData::Wide(u"thread%1_name%2"_s.arg(t).arg(i)), &v), S_OK);
        ASSERT_EQ(v, i);
      }
    });
  }
  // The threads must finish before the count is read, and destroying a joinable std::thread would
  // end the program.
  for (std::thread& thread : threads) thread.join();
  // AddRef returns the new count: the local reference plus this one. A lost or doubled update in
  // the threads would give another number.
  EXPECT_EQ(shared->AddRef(), 2u);
  EXPECT_EQ(shared->Release(), 1u);
}

}  // namespace
