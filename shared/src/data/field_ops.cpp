// Whole-field operations on data objects that work without knowing a field's type.
#include <cstring>

#include "data/value.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_read.h"

namespace BaseData {
namespace {

// Reads, compares and copies fields of data objects by name, asking the object for the field's
// type tag at run time and switching on it to pick the matching getter and setter. The scalar and
// string readers turn a null object or a failed getter into a fallback, so their callers need no
// error path. Plain values are compared and copied directly, while nested objects and arrays are
// handed to their own Compare and CopyTo. No state is kept between calls.
bool SameNames(LPCWSTR a, LPCWSTR b) { return std::u16string_view(a) == std::u16string_view(b); }

// Reads one value of `type` through the getter of that type, as raw comparable bytes for
// the plain kinds; objects are compared apart.
template <typename T, typename Getter>
bool BothEqual(Getter get) {
  // Both start zeroed and are compared byte for byte, so T has to be a type whose equal values
  // have equal bytes. A getter failing on either side gives false, even when both fail.
  T a{}, b{};
  return get(0, &a) && get(1, &b) && std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// Leaves text untouched on failure, so the result is what tells a failed read from an empty
// string.
bool GetStr(IBaseData* data, LPCWSTR name, QString& text) {
  if (!data || !name) return false;
  BStr value;
  if (FAILED(data->GetStr(name, value.Put()))) return false;
  text = QString::fromUtf16(value.get());  // up to its first NUL
  return true;
}

namespace {

template <typename T>
T ReadScalar(IBaseData* data, LPCWSTR name, T fallback, HRESULT (IBaseData::*get)(LPCWSTR, T*)) {
  T value = fallback;
  // The failure path returns fallback and not value, since a getter might have written to value
  // before failing.
  if (!data || FAILED((data->*get)(name, &value))) return fallback;
  return value;
}

}  // namespace

UINT CountOf(IBaseArray* array) {
  UINT count = 0;
  // A null array and a failed count both read as 0, just like an empty array.
  if (!array || FAILED(array->GetCount(&count))) return 0;
  return count;
}

DWORD ReadDword(IBaseData* data, LPCWSTR name, DWORD fallback) {
  return ReadScalar(data, name, fallback, &IBaseData::GetDword);
}

WORD ReadWord(IBaseData* data, LPCWSTR name, WORD fallback) {
  return ReadScalar(data, name, fallback, &IBaseData::GetWord);
}

BYTE ReadByte(IBaseData* data, LPCWSTR name, BYTE fallback) {
  return ReadScalar(data, name, fallback, &IBaseData::GetByte);
}

QString ReadStr(IBaseData* data, LPCWSTR name) {
  // Stays empty when GetStr fails, so an unreadable field and an empty string look alike to the
  // caller.
  QString text;
  (void)GetStr(data, name, text);
  return text;
}

ComPtr<IBaseArray> DwordArray(const std::vector<DWORD>& values) {
  ComPtr<IBaseArray> array;
  if (!CreateArray(array.Put()) || !array) return {};
  for (DWORD value : values) (void)array->AddDword(value);
  return array;
}

std::vector<DWORD> DwordsOf(IBaseArray* array) {
  std::vector<DWORD> values;
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return values;
  for (UINT i = 0; i < count; ++i) {
    DWORD value = 0;
    // Elements that do not read as a DWORD are skipped, so positions can shift: if the second of
    // three fails, the third lands at index 1.
    if (SUCCEEDED(array->GetDword(i, &value))) values.push_back(value);
  }
  return values;
}

bool GetMem(IBaseData* data, LPCWSTR name, CBuffer& buffer) {
  if (!data) return false;
  // Emptied before the read, so a failed read leaves no older bytes behind; only a null data
  // leaves buffer as it was.
  buffer.Release();
  if (!name) return false;
  IBuffer* value = nullptr;
  if (FAILED(data->GetMem(name, &value))) return false;
  buffer = value;
  // Gives up the reference received from the getter, and only after buffer has been assigned from
  // it.
  value->Release();
  return true;
}

bool IsValueEqual(IBaseData* a, IBaseData* b, LPCWSTR nameA, LPCWSTR nameB) {
  if (!nameA || !nameB) return false;
  // The same field of the same object is equal without being read, even if no such field exists.
  if (a && a == b && SameNames(nameA, nameB)) return true;
  if (!a || !b) return false;
  BYTE typeA = 0, typeB = 0;
  (void)a->GetType(nameA, &typeA);
  (void)b->GetType(nameB, &typeB);
  // No conversion is tried: a WORD 5 and a DWORD 5 are unequal.
  if (typeA != typeB) return false;
  if (typeA == BVT_NONE) return true;

  IBaseData* objects[2] = {a, b};
  LPCWSTR names[2] = {nameA, nameB};
  // Binds a getter so that BothEqual can call it with side 0 for a and side 1 for b. The result
  // refers to the local arrays, so it must not outlive this call.
  auto via = [&](auto getter) {
    return [&, getter](int side, auto* out) { return SUCCEEDED((objects[side]->*getter)(names[side], out)); };
  };
  switch (typeA) {
    case BVT_BOOL:
      return BothEqual<BOOL>(via(&IBaseData::GetBool));
    case BVT_BYTE:
      return BothEqual<BYTE>(via(&IBaseData::GetByte));
    case BVT_CHAR:
      return BothEqual<CHAR>(via(&IBaseData::GetChar));
    case BVT_WORD:
      return BothEqual<WORD>(via(&IBaseData::GetWord));
    case BVT_SHORT:
      return BothEqual<SHORT>(via(&IBaseData::GetShort));
    case BVT_DWORD:
      return BothEqual<DWORD>(via(&IBaseData::GetDword));
    case BVT_INT:
      return BothEqual<INT>(via(&IBaseData::GetInt));
    case BVT_GUID:
      return BothEqual<GUID>(via(&IBaseData::GetGuid));
    case BVT_INT64:
      return BothEqual<INT64>(via(&IBaseData::GetInt64));
    case BVT_STR: {
      QString x, y;
      return GetStr(a, nameA, x) && GetStr(b, nameB, y) && x == y;
    }
    case BVT_MEM: {
      CBuffer x, y;
      return GetMem(a, nameA, x) && GetMem(b, nameB, y) && x == y;
    }
    case BVT_UNKNOWN: {
      ComPtr<IUnknown> x, y;
      if (FAILED(a->GetUnknown(nameA, uuidof<IUnknown>(), x.PutVoid())) ||
          FAILED(b->GetUnknown(nameB, uuidof<IUnknown>(), y.PutVoid())))
        return false;
      // This is identity, not content: two separate objects with the same state are unequal.
      return x == y;
    }
    case BVT_DATA: {
      ComPtr<IBaseData> x, y;
      if (FAILED(a->GetData(nameA, x.Put())) || FAILED(b->GetData(nameB, y.Put()))) return false;
      // Tested against S_OK and not with SUCCEEDED, because S_FALSE is a success code too.
      return x->Compare(y.get()) == S_OK;
    }
    case BVT_ARRAY: {
      ComPtr<IBaseArray> x, y;
      if (FAILED(a->GetArray(nameA, x.Put())) || FAILED(b->GetArray(nameB, y.Put()))) return false;
      return x->Compare(y.get()) == S_OK;
    }
    default:
      return false;
  }
}

bool CopyValue(IBaseData* src, IBaseData* dst, LPCWSTR srcName, LPCWSTR dstName) {
  if (!src || !dst || !srcName || !dstName) return false;
  // Copying a field onto itself succeeds before its type is looked up, and nothing is written.
  if (src == dst && SameNames(srcName, dstName)) return true;
  BYTE type = 0;
  if (FAILED(src->GetType(srcName, &type)) || !detail::IsValidType(type)) return false;

  // The value argument fixes the type and serves as scratch space: BOOL{} gives the getter a BOOL
  // to fill, which the setter then takes. A failed get skips the set, so the destination stays as
  // it was.
  auto copy = [&](auto getter, auto setter, auto value) {
    return SUCCEEDED((src->*getter)(srcName, &value)) && SUCCEEDED((dst->*setter)(dstName, value));
  };
  switch (type) {
    case BVT_BOOL:
      return copy(&IBaseData::GetBool, &IBaseData::SetBool, BOOL{});
    case BVT_BYTE:
      return copy(&IBaseData::GetByte, &IBaseData::SetByte, BYTE{});
    case BVT_CHAR:
      return copy(&IBaseData::GetChar, &IBaseData::SetChar, CHAR{});
    case BVT_WORD:
      return copy(&IBaseData::GetWord, &IBaseData::SetWord, WORD{});
    case BVT_SHORT:
      return copy(&IBaseData::GetShort, &IBaseData::SetShort, SHORT{});
    case BVT_DWORD:
      return copy(&IBaseData::GetDword, &IBaseData::SetDword, DWORD{});
    case BVT_INT:
      return copy(&IBaseData::GetInt, &IBaseData::SetInt, INT{});
    case BVT_INT64:
      return copy(&IBaseData::GetInt64, &IBaseData::SetInt64, INT64{});
    case BVT_GUID: {
      GUID g;
      return SUCCEEDED(src->GetGuid(srcName, &g)) && SUCCEEDED(dst->SetGuid(dstName, g));
    }
    case BVT_STR: {
      BStr text;
      return SUCCEEDED(src->GetStr(srcName, text.Put())) && SUCCEEDED(dst->SetStr(dstName, text.get()));
    }
    case BVT_MEM: {
      ComPtr<IBuffer> bytes;
      return SUCCEEDED(src->GetMem(srcName, bytes.Put())) && SUCCEEDED(dst->SetMem(dstName, bytes.get()));
    }
    case BVT_UNKNOWN: {
      ComPtr<IUnknown> object;
      return SUCCEEDED(src->GetUnknown(srcName, uuidof<IUnknown>(), object.PutVoid())) &&
             SUCCEEDED(dst->SetUnknown(dstName, uuidof<IUnknown>(), object.get()));
    }
    case BVT_DATA: {
      ComPtr<IBaseData> child, copyOf;
      // The child is copied into a fresh object, which is stored only once CopyTo has succeeded,
      // so a copy that fails halfway never reaches dst.
      if (FAILED(src->GetData(srcName, child.Put())) || !CreateData(copyOf.Put())) return false;
      return SUCCEEDED(child->CopyTo(copyOf.get())) && SUCCEEDED(dst->SetData(dstName, copyOf.get()));
    }
    case BVT_ARRAY: {
      ComPtr<IBaseArray> child, copyOf;
      if (FAILED(src->GetArray(srcName, child.Put())) || !CreateArray(copyOf.Put())) return false;
      return SUCCEEDED(child->CopyTo(copyOf.get())) && SUCCEEDED(dst->SetArray(dstName, copyOf.get()));
    }
    default:
      return false;
  }
}

}  // namespace BaseData
