/*
 * Implements a growable list whose values all share one type, fixed by the first value put in.
 * Reads go through Element, which checks index and type before it hands out the stored value;
 * writes end in Insert, which checks the type and places the value. Packing, unpacking and text
 * parsing are left to helper functions, and comparison works on the packed form. Copying feeds the
 * values one by one to the destination's interface and counts its nesting per thread.
 */
#include "data/base_data_array.h"

#include <algorithm>

#include "data/base_data_object.h"
#include "data/packed_form.h"
#include "data/text_form.h"

namespace BaseData::detail {
namespace {
// The nesting depth of the array CopyTo in progress on this thread.
thread_local int t_arrayCopyDepth = 0;
}  // namespace

// A failed allocation gives an empty ComPtr instead of an exception, so callers test the result
// before use.
ComPtr<CBaseArray> NewArray() { return ComPtr<CBaseArray>(new (std::nothrow) CBaseArray); }

// The out pointer is cleared before the test, so a refused interface leaves null, and the
// reference is added only when a pointer is handed out.
HRESULT CBaseArray::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == uuidof<IBaseArray>())
    *object = static_cast<IBaseArray*>(this);
  else if (riid == uuidof<IBaseDataText>())
    *object = static_cast<IBaseDataText*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// The index is tested before the type, so an empty array answers E_INVALIDARG whatever type is
// asked for. The pointer given back aims into m_items and holds only until the list next changes.
HRESULT CBaseArray::Element(UINT index, BYTE type, const Value** value) const {
  *value = nullptr;
  if (index >= m_items.size()) return E_INVALIDARG;
  if (type != m_type) return E_BD_TYPEMISMATCH;
  *value = &m_items[index];
  return S_OK;
}

// On failure *value is not written, unlike in the getters that return pointers, which null it
// first.
template <typename T>
HRESULT CBaseArray::GetScalar(UINT index, BYTE type, T* value) const {
  if (!value) return E_INVALIDARG;
  const Value* v = nullptr;
  if (const HRESULT hr = Element(index, type, &v); FAILED(hr)) return hr;
  *value = ScalarAs<T>(*v);
  return S_OK;
}

HRESULT CBaseArray::GetStr(UINT index, BSTR* value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Value* v = nullptr;
  if (const HRESULT hr = Element(index, BVT_STR, &v); FAILED(hr)) return hr;
  return NewBstrWith(std::get<QString>(*v), value);
}

HRESULT CBaseArray::GetMem(UINT index, IBuffer** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Value* v = nullptr;
  if (const HRESULT hr = Element(index, BVT_MEM, &v); FAILED(hr)) return hr;
  return NewBufferWith(std::get<QByteArray>(*v), value);
}

HRESULT CBaseArray::GetUnknown(UINT index, REFIID, void** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Value* v = nullptr;
  if (const HRESULT hr = Element(index, BVT_UNKNOWN, &v); FAILED(hr)) return hr;
  *value = ComPtr<IUnknown>(std::get<ComPtr<IUnknown>>(*v)).Detach();
  return S_OK;
}

HRESULT CBaseArray::GetGuid(UINT index, GUID* value) {
  if (!value) return E_INVALIDARG;
  const Value* v = nullptr;
  if (const HRESULT hr = Element(index, BVT_GUID, &v); FAILED(hr)) return hr;
  *value = std::get<GUID>(*v);
  return S_OK;
}

HRESULT CBaseArray::GetInt64(UINT index, INT64* value) {
  if (!value) return E_INVALIDARG;
  const Value* v = nullptr;
  if (const HRESULT hr = Element(index, BVT_INT64, &v); FAILED(hr)) return hr;
  *value = std::get<INT64>(*v);
  return S_OK;
}

// An index past the end leaves BVT_NONE in *type, so an empty array does not reveal its type here
// even if an earlier insert fixed one.
HRESULT CBaseArray::GetType(UINT index, BYTE* type) {
  if (!type) return E_INVALIDARG;
  *type = BVT_NONE;
  if (index >= m_items.size()) return E_INVALIDARG;
  *type = m_type;
  return S_OK;
}

HRESULT CBaseArray::GetCount(UINT* count) {
  if (!count) return E_INVALIDARG;
  *count = UINT(m_items.size());
  return S_OK;
}

HRESULT CBaseArray::SaveToBuffer(IBuffer** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  return PackArray(*this, out);
}

// Copying the stored ComPtr adds a reference and Detach passes it to the caller, who must release
// it. The child is shared, not cloned: changes made through it show in this array.
HRESULT CBaseArray::GetData(UINT index, IBaseData** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Value* v = nullptr;
  if (const HRESULT hr = Element(index, BVT_DATA, &v); FAILED(hr)) return hr;
  *value = ComPtr<IBaseData>(std::get<ComPtr<IBaseData>>(*v)).Detach();
  return S_OK;
}

HRESULT CBaseArray::GetArray(UINT index, IBaseArray** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const Value* v = nullptr;
  if (const HRESULT hr = Element(index, BVT_ARRAY, &v); FAILED(hr)) return hr;
  *value = ComPtr<IBaseArray>(std::get<ComPtr<IBaseArray>>(*v)).Detach();
  return S_OK;
}

// Equality is judged on the packed forms, so `other` may be of another class as long as it can
// pack itself. A form that cannot be made or compared counts as different (S_FALSE); only a null
// `other` is an error.
HRESULT CBaseArray::Compare(IBaseArray* other) {
  if (!other) return E_FAIL;
  if (other == static_cast<IBaseArray*>(this)) return S_OK;
  ComPtr<IBuffer> mine, theirs;
  if (FAILED(SaveToBuffer(mine.Put())) || FAILED(other->SaveToBuffer(theirs.Put()))) return S_FALSE;
  int order = 1;
  if (FAILED(mine->CompareWith(theirs.get(), &order))) return S_FALSE;
  return order == 0 ? S_OK : S_FALSE;
}

// Appends to whatever the destination already holds rather than replacing it. The results of the
// single adds are ignored, so S_OK does not prove that each value arrived.
HRESULT CBaseArray::CopyTo(IBaseArray* destination) {
  if (!destination) return E_POINTER;
  if (destination == static_cast<IBaseArray*>(this)) return S_OK;
  // Tested before the increment, so a refusal leaves the counter balanced. Nested arrays recurse
  // through the interface, which has no depth parameter, hence the counter outside the call.
  if (t_arrayCopyDepth > kMaxDepth) return E_FAIL;
  ++t_arrayCopyDepth;
  for (const Value& v : m_items) {
    switch (m_type) {
      case BVT_BOOL:
        (void)destination->AddBool(BOOL(std::get<DWORD>(v)));
        break;
      case BVT_BYTE:
        (void)destination->AddByte(BYTE(std::get<DWORD>(v)));
        break;
      case BVT_CHAR:
        (void)destination->AddChar(CHAR(std::get<DWORD>(v)));
        break;
      case BVT_WORD:
        (void)destination->AddWord(WORD(std::get<DWORD>(v)));
        break;
      case BVT_SHORT:
        (void)destination->AddShort(SHORT(std::get<DWORD>(v)));
        break;
      case BVT_DWORD:
        (void)destination->AddDword(std::get<DWORD>(v));
        break;
      case BVT_INT:
        (void)destination->AddInt(INT(std::get<DWORD>(v)));
        break;
      case BVT_STR:
        (void)destination->AddStr(Wide(std::get<QString>(v)));
        break;
      case BVT_MEM: {
        ComPtr<IBuffer> copy;
        if (SUCCEEDED(NewBufferWith(std::get<QByteArray>(v), copy.Put()))) (void)destination->AddMem(copy.get());
        break;
      }
      // The pointer itself is handed over, so a CBaseArray destination refers to the same object
      // afterwards, while nested data objects and arrays are cloned.
      case BVT_UNKNOWN:
        (void)destination->AddUnknown(uuidof<IUnknown>(), std::get<ComPtr<IUnknown>>(v).get());
        break;
      // The destination makes its own empty child and the stored one fills it, so the two sides do
      // not share the child.
      case BVT_DATA: {
        ComPtr<IBaseData> child;
        if (SUCCEEDED(destination->CreateData(child.Put())) && child)
          (void)std::get<ComPtr<IBaseData>>(v)->CopyTo(child.get());
        break;
      }
      case BVT_ARRAY: {
        ComPtr<IBaseArray> child;
        if (SUCCEEDED(destination->CreateArray(child.Put())) && child)
          (void)std::get<ComPtr<IBaseArray>>(v)->CopyTo(child.get());
        break;
      }
      case BVT_GUID:
        (void)destination->AddGuid(std::get<GUID>(v));
        break;
      case BVT_INT64:
        (void)destination->AddInt64(std::get<INT64>(v));
        break;
      default:
        break;
    }
  }
  --t_arrayCopyDepth;
  return S_OK;
}

HRESULT CBaseArray::InsertUnknown(UINT index, REFIID, IUnknown* value) {
  if (!value) return E_INVALIDARG;
  return Insert(index, BVT_UNKNOWN, ComPtr<IUnknown>(value));
}

// The caller's pointer is a second reference beside the array's own. It is set even when the
// insert is refused, for example on an array of strings; the child then belongs to the caller
// alone, so the result must be checked.
HRESULT CBaseArray::InsertNewData(UINT index, IBaseData** value) {
  if (value) *value = nullptr;
  ComPtr<CBaseData> child = NewData();
  if (!child) return E_OUTOFMEMORY;
  const HRESULT hr = InsertData(index, child.get());
  if (value) *value = ComPtr<IBaseData>(child.get()).Detach();
  return hr;
}

HRESULT CBaseArray::InsertData(UINT index, IBaseData* value) {
  if (!value) return E_INVALIDARG;
  return Insert(index, BVT_DATA, ComPtr<IBaseData>(value));
}

HRESULT CBaseArray::InsertNewArray(UINT index, IBaseArray** value) {
  if (value) *value = nullptr;
  ComPtr<CBaseArray> child = NewArray();
  if (!child) return E_OUTOFMEMORY;
  const HRESULT hr = InsertArray(index, child.get());
  if (value) *value = ComPtr<IBaseArray>(child.get()).Detach();
  return hr;
}

HRESULT CBaseArray::InsertArray(UINT index, IBaseArray* value) {
  // An array that held itself could never be packed, copied or freed.
  if (!value || value == static_cast<IBaseArray*>(this)) return E_INVALIDARG;
  return Insert(index, BVT_ARRAY, ComPtr<IBaseArray>(value));
}

// `held` keeps the buffer, and with it the memory `bytes` points into, alive until unpacking ends.
HRESULT CBaseArray::LoadFromBuffer(IBuffer* buffer) {
  if (!buffer) return E_FAIL;
  const ComPtr<IBuffer> held(buffer);
  const BytesView bytes = ViewOf(buffer);
  return LoadFromBytes(bytes.size, bytes.data);
}

HRESULT CBaseArray::LoadFromBytes(DWORD size, const BYTE* bytes) { return UnpackArray(*this, bytes, size, 0); }

HRESULT CBaseArray::RemoveAt(UINT index) {
  if (index >= m_items.size()) return E_FAIL;
  m_items.erase(m_items.begin() + index);
  return S_OK;
}

// Only the values go. m_type stays, so an array that held strings still refuses numbers after
// Clear.
HRESULT CBaseArray::Clear() {
  m_items.clear();
  return S_OK;
}

// `to` is the element's index after the move. With [a,b,c,d], Move(0, 2) rotates the first three
// places left and gives [b,c,a,d]; Move(3, 1) rotates the last three right and gives [a,d,b,c].
// Equal indexes change nothing.
HRESULT CBaseArray::Move(UINT from, UINT to) {
  if (from >= m_items.size() || to >= m_items.size()) return E_INVALIDARG;
  if (from < to)
    std::rotate(m_items.begin() + from, m_items.begin() + from + 1, m_items.begin() + to + 1);
  else if (from > to)
    std::rotate(m_items.begin() + to, m_items.begin() + from, m_items.begin() + from + 1);
  return S_OK;
}

HRESULT CBaseArray::LoadText(LPCWSTR text) {
  if (!text) return E_INVALIDARG;
  return LoadArrayText(*this, text);
}

HRESULT CBaseArray::ParseText(LPCWSTR position, LPCWSTR* end) { return ParseArrayText(*this, position, end, 0); }

HRESULT CBaseArray::Insert(UINT index, BYTE type, Value&& value) {
  if (m_type != BVT_NONE && m_type != type) return E_BD_TYPEMISMATCH;
  // Keeps the count within the UINT that GetCount returns.
  if (m_items.size() >= 0xFFFFFFFFu) return E_OUTOFMEMORY;
  // Grows by half, but by at least 32 places: the first insert asks for 32, and a full array of
  // 100 asks for 150.
  if (m_items.size() == m_items.capacity())
    m_items.reserve(m_items.size() + std::max<std::size_t>(32, m_items.size() / 2));
  m_type = type;
  m_items.push_back(std::move(value));
  const std::size_t count = m_items.size();
  // The value is already at the end, and the rotation brings it to `index`. Inserting x at 1 into
  // [a,b,c] first gives [a,b,c,x], then [a,x,b,c]. An index at or past the old end leaves it last.
  if (std::size_t(index) + 1 < count) std::rotate(m_items.begin() + index, m_items.end() - 1, m_items.end());
  return S_OK;
}

}  // namespace BaseData::detail

namespace BaseData {

// Detach hands the new object's one reference to the caller. When the allocation fails, *out is
// null and the result FALSE.
BOOL CreateArray(IBaseArray** out) {
  if (!out) return FALSE;
  *out = static_cast<IBaseArray*>(detail::NewArray().Detach());
  return *out ? TRUE : FALSE;
}

}  // namespace BaseData
