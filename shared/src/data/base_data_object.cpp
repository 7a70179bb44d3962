/*
 * Implements an object of named, typed fields kept in a list, with a hash index from name to
 * position beside it. Getters find a field through Lookup, which also checks its type; new values
 * come in through Set, or through Store when the name is already an atom, and both end in StoreAt.
 * The index holds positions, so code that adds or removes a field must update it right after the
 * list. Packing and text parsing are left to helper functions, and comparison is made on the
 * packed form.
 */
#include "data/base_data_object.h"

#include <QtEndian>

#include "data/base_data_array.h"
#include "data/packed_form.h"
#include "data/text_form.h"

namespace BaseData::detail {
namespace {

// The nesting depth of the data object CopyTo in progress on this thread (see PackData).
thread_local int t_dataCopyDepth = 0;

}  // namespace

// Empty when memory runs out, since the nothrow new returns null; both creating functions test for
// that.
ComPtr<CBaseData> NewData() { return ComPtr<CBaseData>(new (std::nothrow) CBaseData); }

// Only the two interfaces named here are answered, so a request for IUnknown itself gives
// E_NOINTERFACE and a null pointer.
HRESULT CBaseData::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == uuidof<IBaseData>())
    *object = static_cast<IBaseData*>(this);
  else if (riid == uuidof<IBaseDataText>())
    *object = static_cast<IBaseDataText*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// Linear probing from the slot the hash selects. A slot holds position + 1 because 0 marks a free
// one. With 32 slots, hash 69 starts at slot 5 (69 & 31); if 5 and 6 are taken, the field at
// position 4 is stored as 5 in slot 7. The mask needs a power-of-two size, and the loop ends only
// because a slot is free.
void FieldIndex::Place(std::size_t hash, std::size_t position) {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t s = hash & mask;
  while (m_slots[s] != 0) s = (s + 1) & mask;
  m_slots[s] = std::uint16_t(position + 1);
}

// `room` is the number of fields to allow for and must not be below fields.size(). Doubling from
// 32 keeps the size a power of two, as Place requires: room 40 asks for 80 slots and gets 128.
void FieldIndex::Build(const std::vector<Field>& fields, std::size_t room) {
  // At most half full, so probes stay short.
  std::size_t size = 32;
  while (size < room * 2) size *= 2;
  m_slots.assign(size, 0);
  for (std::size_t i = 0; i < fields.size(); ++i) Place(fields[i].name.hash(), i);
}

// Needed after a removal, because the later fields move down one place and their stored positions
// no longer fit. Up to kScanLimit fields the index is cleared instead of built.
void FieldIndex::Rebuild(const std::vector<Field>& fields) {
  if (fields.size() <= kScanLimit)
    clear();
  else
    Build(fields, fields.size());
}

// Sizes the table once ahead of many additions, instead of rebuilding it as the fields come in. If
// 100 is above kScanLimit, a count of 100 gives 256 slots. A table that is already large enough is
// kept.
void FieldIndex::Reserve(const std::vector<Field>& fields, std::size_t count) {
  if (count > kScanLimit && m_slots.size() < count * 2) Build(fields, count);
}

// Expects the new field to be the last in the list already. A table made by Reserve is filled from
// the first field on, even below kScanLimit, or the early fields would be missing from it. In a
// table of 32 slots the 16th field still fits, and the 17th causes a rebuild.
void FieldIndex::Appended(const std::vector<Field>& fields) {
  if (m_slots.size() >= fields.size() * 2)
    Place(fields.back().name.hash(), fields.size() - 1);
  else if (fields.size() > kScanLimit)
    Rebuild(fields);
}

// The hash is compared before the text, so names with different hashes cost no text comparison.
// The result is negative when no field has the name.
int CBaseData::Position(std::u16string_view name, std::size_t hash) const {
  return m_index.Find(m_fields, hash, [&](const NameAtom& n) { return n.hash() == hash && n.Text() == name; });
}

// BVT_NONE as `type` accepts a field of whatever type, which GetType and IsType rely on. The
// pointer given back aims into m_fields and is good only until a field is added or removed.
HRESULT CBaseData::Lookup(LPCWSTR name, BYTE type, const Field** field) const {
  *field = nullptr;
  if (!name) return E_INVALIDARG;
  const int at = Position(NameOf(name));
  if (at < 0) return E_BD_NOTFOUND;
  const Field& f = m_fields[std::size_t(at)];
  if (type != BVT_NONE && f.type != type) return E_BD_TYPEMISMATCH;
  *field = &f;
  return S_OK;
}

// *value is written only on success, so a caller can preset a default and keep it when the field
// is missing.
template <typename T>
HRESULT CBaseData::GetScalar(LPCWSTR name, BYTE type, T* value) const {
  if (!value) return E_INVALIDARG;
  const Field* field = nullptr;
  if (const HRESULT hr = Lookup(name, type, &field); FAILED(hr)) return hr;
  *value = ScalarAs<T>(field->value);
  return S_OK;
}

HRESULT CBaseData::GetBool(LPCWSTR name, BOOL* value) { return GetScalar(name, BVT_BOOL, value); }
HRESULT CBaseData::GetByte(LPCWSTR name, BYTE* value) { return GetScalar(name, BVT_BYTE, value); }
HRESULT CBaseData::GetChar(LPCWSTR name, CHAR* value) { return GetScalar(name, BVT_CHAR, value); }
HRESULT CBaseData::GetWord(LPCWSTR name, WORD* value) { return GetScalar(name, BVT_WORD, value); }
HRESULT CBaseData::GetShort(LPCWSTR name, SHORT* value) { return GetScalar(name, BVT_SHORT, value); }
HRESULT CBaseData::GetDword(LPCWSTR name, DWORD* value) { return GetScalar(name, BVT_DWORD, value); }
HRESULT CBaseData::GetInt(LPCWSTR name, INT* value) { return GetScalar(name, BVT_INT, value); }

// *value is nulled before the lookup, so a missing field or a wrong type leaves no stale pointer
// with the caller.
HRESULT CBaseData::GetStr(LPCWSTR name, BSTR* value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Field* field = nullptr;
  if (const HRESULT hr = Lookup(name, BVT_STR, &field); FAILED(hr)) return hr;
  return NewBstrWith(std::get<QString>(field->value), value);
}

HRESULT CBaseData::GetMem(LPCWSTR name, IBuffer** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Field* field = nullptr;
  if (const HRESULT hr = Lookup(name, BVT_MEM, &field); FAILED(hr)) return hr;
  return NewBufferWith(std::get<QByteArray>(field->value), value);
}

HRESULT CBaseData::GetUnknown(LPCWSTR name, REFIID iid, void** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Field* field = nullptr;
  if (const HRESULT hr = Lookup(name, BVT_UNKNOWN, &field); FAILED(hr)) return hr;
  IUnknown* stored = std::get<ComPtr<IUnknown>>(field->value).get();
  // SetUnknown accepts null, so a stored null is a valid answer: S_OK with *value null. Callers
  // must test the pointer as well as the result.
  return stored ? stored->QueryInterface(iid, value) : S_OK;
}

HRESULT CBaseData::GetGuid(LPCWSTR name, GUID* value) {
  if (!value) return E_INVALIDARG;
  const Field* field = nullptr;
  if (const HRESULT hr = Lookup(name, BVT_GUID, &field); FAILED(hr)) return hr;
  *value = std::get<GUID>(field->value);
  return S_OK;
}

HRESULT CBaseData::GetInt64(LPCWSTR name, INT64* value) {
  if (!value) return E_INVALIDARG;
  const Field* field = nullptr;
  if (const HRESULT hr = Lookup(name, BVT_INT64, &field); FAILED(hr)) return hr;
  *value = std::get<INT64>(field->value);
  return S_OK;
}

HRESULT CBaseData::SaveToBuffer(IBuffer** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  return PackData(*this, out);
}

// The caller gets a further reference to the stored child, not a copy, so edits made through it
// change this object.
HRESULT CBaseData::GetData(LPCWSTR name, IBaseData** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Field* field = nullptr;
  if (const HRESULT hr = Lookup(name, BVT_DATA, &field); FAILED(hr)) return hr;
  *value = ComPtr<IBaseData>(std::get<ComPtr<IBaseData>>(field->value)).Detach();
  return S_OK;
}

HRESULT CBaseData::GetArray(LPCWSTR name, IBaseArray** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Field* field = nullptr;
  if (const HRESULT hr = Lookup(name, BVT_ARRAY, &field); FAILED(hr)) return hr;
  *value = ComPtr<IBaseArray>(std::get<ComPtr<IBaseArray>>(field->value)).Detach();
  return S_OK;
}

HRESULT CBaseData::GetType(LPCWSTR name, BYTE* type) {
  if (!type) return E_INVALIDARG;
  *type = BVT_NONE;
  const Field* field = nullptr;
  if (const HRESULT hr = Lookup(name, BVT_NONE, &field); FAILED(hr)) return hr;
  *type = field->type;
  return S_OK;
}

// A missing field counts as BVT_NONE, so asking for BVT_NONE under an absent name gives S_OK. Only
// a null name is an error.
HRESULT CBaseData::IsType(LPCWSTR name, BYTE type) {
  const Field* field = nullptr;
  const HRESULT hr = Lookup(name, BVT_NONE, &field);
  if (hr == E_INVALIDARG) return hr;
  const BYTE stored = field ? field->type : BYTE(BVT_NONE);
  return stored == type ? S_OK : S_FALSE;
}

// Both sides are packed in full and the buffers compared, so the cost grows with the content. If
// either side cannot be packed, the answer is S_FALSE, not an error code.
HRESULT CBaseData::Compare(IBaseData* other) {
  if (other == static_cast<IBaseData*>(this)) return S_OK;
  if (!other) return E_FAIL;
  ComPtr<IBuffer> mine, theirs;
  if (FAILED(SaveToBuffer(mine.Put())) || FAILED(other->SaveToBuffer(theirs.Put()))) return S_FALSE;
  int order = 1;
  if (FAILED(mine->CompareWith(theirs.get(), &order))) return S_FALSE;
  return order == 0 ? S_OK : S_FALSE;
}

HRESULT CBaseData::GetCount(INT* count) {
  if (!count) return E_INVALIDARG;
  *count = INT(m_fields.size());
  return S_OK;
}

// Indexes follow the field list, and a removal shifts the later ones down, so a loop that removes
// fields as it goes should run from the last index to the first. The caller frees the string.
HRESULT CBaseData::GetName(INT index, BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = nullptr;
  if (index < 0 || std::size_t(index) >= m_fields.size()) return E_FAIL;
  const std::u16string& text = m_fields[std::size_t(index)].name.Text();
  *name = SysAllocStringLen(text.data(), UINT(text.size()));
  return *name ? S_OK : E_OUTOFMEMORY;
}

// Merges into the destination: fields of the same name are replaced and the others stay. Copying
// {a: INT} into a CBaseData holding {a: STR, b: INT} leaves b first and the new a after it.
// Failures of single fields are ignored.
HRESULT CBaseData::CopyTo(IBaseData* destination) {
  if (destination == static_cast<IBaseData*>(this)) return S_OK;
  if (!destination) return E_POINTER;
  if (t_dataCopyDepth > kMaxDepth) return E_FAIL;
  ++t_dataCopyDepth;
  for (const Field& field : m_fields) {
    // Removing the old field first, whatever its type, lets the copy change the type; otherwise a
    // CBaseData destination would answer E_BD_TYPEMISMATCH.
    LPCWSTR name = field.name.Text().c_str();
    (void)destination->Remove(name, BVT_NONE);
    const Value& v = field.value;
    switch (field.type) {
      case BVT_BOOL:
        (void)destination->SetBool(name, BOOL(std::get<DWORD>(v)));
        break;
      case BVT_BYTE:
        (void)destination->SetByte(name, BYTE(std::get<DWORD>(v)));
        break;
      case BVT_CHAR:
        (void)destination->SetChar(name, CHAR(std::get<DWORD>(v)));
        break;
      case BVT_WORD:
        (void)destination->SetWord(name, WORD(std::get<DWORD>(v)));
        break;
      case BVT_SHORT:
        (void)destination->SetShort(name, SHORT(std::get<DWORD>(v)));
        break;
      case BVT_DWORD:
        (void)destination->SetDword(name, std::get<DWORD>(v));
        break;
      case BVT_INT:
        (void)destination->SetInt(name, INT(std::get<DWORD>(v)));
        break;
      case BVT_STR:
        (void)destination->SetStr(name, Wide(std::get<QString>(v)));
        break;
      case BVT_MEM: {
        ComPtr<IBuffer> copy;
        if (SUCCEEDED(NewBufferWith(std::get<QByteArray>(v), copy.Put()))) (void)destination->SetMem(name, copy.get());
        break;
      }
      case BVT_UNKNOWN:
        (void)destination->SetUnknown(name, uuidof<IUnknown>(), std::get<ComPtr<IUnknown>>(v).get());
        break;
      // The destination creates its own child and the stored one copies itself into it, one
      // nesting level deeper.
      case BVT_DATA: {
        ComPtr<IBaseData> child;
        (void)destination->CreateData(name, child.Put());
        if (child) (void)std::get<ComPtr<IBaseData>>(v)->CopyTo(child.get());
        break;
      }
      case BVT_ARRAY: {
        ComPtr<IBaseArray> child;
        (void)destination->CreateArray(name, child.Put());
        if (child) (void)std::get<ComPtr<IBaseArray>>(v)->CopyTo(child.get());
        break;
      }
      case BVT_GUID:
        (void)destination->SetGuid(name, std::get<GUID>(v));
        break;
      case BVT_INT64:
        (void)destination->SetInt64(name, std::get<INT64>(v));
        break;
      default:
        break;
    }
  }
  // Each path after the increment must come through here. A return added inside the loop would
  // leave the count too high for later copies on this thread.
  --t_dataCopyDepth;
  return S_OK;
}

HRESULT CBaseData::SetUnknown(LPCWSTR name, REFIID, IUnknown* value) {
  return Set(name, BVT_UNKNOWN, ComPtr<IUnknown>(value));
}

// The child is handed out even when SetData refuses it, for instance because the name holds
// another type. It then belongs to the caller alone and is not part of this object.
HRESULT CBaseData::CreateData(LPCWSTR name, IBaseData** value) {
  if (value) *value = nullptr;
  ComPtr<CBaseData> child = NewData();
  if (!child) return E_OUTOFMEMORY;
  const HRESULT hr = SetData(name, child.get());
  if (value) *value = ComPtr<IBaseData>(child.get()).Detach();
  return hr;
}

HRESULT CBaseData::SetData(LPCWSTR name, IBaseData* value) {
  // An object that held itself could never be packed, copied or freed.
  if (!value || value == static_cast<IBaseData*>(this)) return E_INVALIDARG;
  return Set(name, BVT_DATA, ComPtr<IBaseData>(value));
}

HRESULT CBaseData::CreateArray(LPCWSTR name, IBaseArray** value) {
  if (value) *value = nullptr;
  ComPtr<CBaseArray> child = NewArray();
  if (!child) return E_OUTOFMEMORY;
  const HRESULT hr = SetArray(name, child.get());
  if (value) *value = ComPtr<IBaseArray>(child.get()).Detach();
  return hr;
}

HRESULT CBaseData::SetArray(LPCWSTR name, IBaseArray* value) {
  if (!value) return E_INVALIDARG;
  return Set(name, BVT_ARRAY, ComPtr<IBaseArray>(value));
}

HRESULT CBaseData::LoadFromBuffer(IBuffer* buffer) {
  if (!buffer) return E_FAIL;
  // The reader never writes to its input and keeps the buffer alive, so it reads the buffer's
  // own bytes.
  const ComPtr<IBuffer> held(buffer);
  const BytesView bytes = ViewOf(buffer);
  return LoadFromBytes(bytes.size, bytes.data);
}

HRESULT CBaseData::LoadFromBytes(DWORD size, const BYTE* bytes) { return UnpackData(*this, bytes, size, 0); }

// Removing a name that is not there succeeds. A type other than BVT_NONE works as a guard: the
// field goes only if it has that type.
HRESULT CBaseData::Remove(LPCWSTR name, BYTE type) {
  if (!name) return E_INVALIDARG;
  const int at = Position(NameOf(name));
  if (at < 0) return S_OK;
  if (type != BVT_NONE && m_fields[std::size_t(at)].type != type) return E_BD_TYPEMISMATCH;
  m_fields.erase(m_fields.begin() + at);
  m_index.Rebuild(m_fields);
  return S_OK;
}

HRESULT CBaseData::SetOption(BOOL option) {
  m_option = option != 0;
  return S_OK;
}

// A failed load leaves the object without fields rather than half filled, and a null text is
// treated the same way.
HRESULT CBaseData::LoadText(LPCWSTR text) {
  if (!text) {
    ClearFields();
    return E_INVALIDARG;
  }
  const HRESULT hr = LoadObjectText(*this, text);
  if (FAILED(hr)) ClearFields();
  return hr;
}

HRESULT CBaseData::ParseText(LPCWSTR position, LPCWSTR* end) { return ParseObjectText(*this, position, end, 0); }

// `at` is the position found for the name, negative when it is new. A value can replace only one
// of the same type; changing the type takes a Remove first. makeName runs only for a new field.
template <typename MakeName>
HRESULT CBaseData::StoreAt(int at, BYTE type, Value&& value, MakeName makeName) {
  if (at >= 0) {
    Field& field = m_fields[std::size_t(at)];
    if (field.type != type) return E_BD_TYPEMISMATCH;
    // The old value goes only after the new one is in place: it may hold the new one.
    Value old = std::exchange(field.value, std::move(value));
    return S_OK;
  }
  // Tested for new fields only, so a full object still accepts replacements. kMaxFields may be at
  // most 65535, since FieldIndex keeps position + 1 in 16 bits.
  if (m_fields.size() >= kMaxFields) return E_OUTOFMEMORY;
  m_fields.push_back(Field{makeName(), type, std::move(value)});
  m_index.Appended(m_fields);
  return S_OK;
}

// `name` is moved from only when makeName runs, after Find has finished comparing against it.
HRESULT CBaseData::Store(NameAtom&& name, BYTE type, Value&& value) {
  const int at = m_index.Find(m_fields, name.hash(), [&](const NameAtom& n) { return n == name; });
  return StoreAt(at, type, std::move(value), [&] { return std::move(name); });
}

// The length limit counts UTF-16 units and is checked before hashing. The one hash then serves
// both the search and the interning.
HRESULT CBaseData::Set(LPCWSTR name, BYTE type, Value&& value) {
  if (!name) return E_INVALIDARG;
  const std::u16string_view text = NameOf(name);
  if (text.size() > kMaxNameUnits) return E_INVALIDARG;
  const std::size_t hash = HashName(text);
  // A field already there takes the value without interning its name again.
  return StoreAt(Position(text, hash), type, std::move(value), [&] { return NameAtom::Intern(text, hash); });
}

}  // namespace BaseData::detail

namespace BaseData {

// The caller receives the only reference and must release it; on FALSE a non-null `out` has been
// set to null.
BOOL CreateData(IBaseData** out) {
  if (!out) return FALSE;
  *out = static_cast<IBaseData*>(detail::NewData().Detach());
  return *out ? TRUE : FALSE;
}

}  // namespace BaseData
