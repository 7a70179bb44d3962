/*
 * Presents a data object as a registry key with typed values, nested keys and arrays. Setters and
 * the create and open calls first ask CheckKind what the name already holds, so a name keeps its
 * type until it is deleted. Nested keys and arrays are fetched or created by SubData and SubArray
 * and then put into a new wrapper around the underlying object. The wrappers hold no values of
 * their own; reads and writes go to the object they wrap.
 */
#include "registry/registry_key.h"

#include "port/answer_as.h"
#include "shared/buffer.h"

namespace {

// Common part of the three array wrappers: Derived is the concrete class, and Own is its typed
// interface, which extends IIMRegistryArray.
template <typename Derived, typename Own>
class CRegistryArray : public ComObject<Derived, AtomicCount, Own> {
 public:
  CRegistryArray(LONG kind, IBaseArray* array) : m_kind(kind), m_array(array) {}

  // Every value array also answers the common interface.
  HRESULT QueryInterface(REFIID riid, void** object) override {
    // The base class is left to answer the other identifiers. The cast goes through Own because
    // the common interface is a base of it.
    if (riid == uuidof<IIMRegistryArray>())
      return AnswerAs(static_cast<IIMRegistryArray*>(static_cast<Own*>(this)), object);
    return ComObject<Derived, AtomicCount, Own>::QueryInterface(riid, object);
  }

  HRESULT GetType(LONG* kind) override {
    if (!kind) return E_POINTER;
    *kind = m_kind;
    return S_OK;
  }
  HRESULT GetCount(DWORD* count) override {
    if (!count) return E_POINTER;
    if (!m_array) return E_FAIL;
    // Starts at 0 so that the caller gets a defined count even if the call below fails without
    // setting it.
    UINT n = 0;
    const HRESULT hr = m_array->GetCount(&n);
    *count = n;
    return hr;
  }

 protected:
  ~CRegistryArray() override = default;

  // With three elements, indexes 0 to 2 pass and 3 gives E_INVALIDARG; an empty array refuses
  // index 0. A missing array gives E_FAIL, so GetAt can use m_array after this check.
  HRESULT CheckIndex(DWORD index) const {
    if (!m_array) return E_FAIL;
    UINT n = 0;
    if (FAILED(m_array->GetCount(&n))) return E_FAIL;
    return index < n ? S_OK : E_INVALIDARG;
  }

  LONG m_kind;
  ComPtr<IBaseArray> m_array;
};

class CIMRegistryDWordArray final : public CRegistryArray<CIMRegistryDWordArray, IIMRegistryDWordArray> {
 public:
  using CRegistryArray::CRegistryArray;
  HRESULT Add(DWORD value) override { return m_array ? m_array->AddDword(value) : E_FAIL; }
  HRESULT GetAt(DWORD index, DWORD* value) override {
    // The index is judged before the output pointer, so a bad index with a null pointer reports
    // E_INVALIDARG.
    if (const HRESULT hr = CheckIndex(index); FAILED(hr)) return hr;
    return value ? m_array->GetDword(index, value) : E_POINTER;
  }

 private:
  ~CIMRegistryDWordArray() = default;
};

class CIMRegistryStringArray final : public CRegistryArray<CIMRegistryStringArray, IIMRegistryStringArray> {
 public:
  using CRegistryArray::CRegistryArray;
  // A null string is stored as an empty one, as in SetString.
  HRESULT Add(BSTR value) override { return m_array ? m_array->AddStr(value ? value : u"") : E_FAIL; }
  HRESULT GetAt(DWORD index, BSTR* value) override {
    if (const HRESULT hr = CheckIndex(index); FAILED(hr)) return hr;
    return value ? m_array->GetStr(index, value) : E_POINTER;
  }

 private:
  ~CIMRegistryStringArray() = default;
};

class CIMRegistryBufferArray final : public CRegistryArray<CIMRegistryBufferArray, IIMRegistryBufferArray> {
 public:
  using CRegistryArray::CRegistryArray;
  HRESULT Add(IBuffer* value) override { return m_array ? m_array->AddMem(value) : E_FAIL; }
  HRESULT GetAt(DWORD index, IBuffer** value) override {
    if (const HRESULT hr = CheckIndex(index); FAILED(hr)) return hr;
    return value ? m_array->GetMem(index, value) : E_POINTER;
  }

 private:
  ~CIMRegistryBufferArray() = default;
};

}  // namespace

HRESULT WrapRegistryArray(IBaseArray* array, LONG kind, IIMRegistryArray** out) {
  *out = nullptr;
  // The kind is the caller's choice and is not compared with what the array holds. For an unknown
  // kind the result is S_OK with a null output, so callers have to look at the pointer as well.
  // Detach passes the new wrapper's reference to the caller.
  switch (kind) {
    case REG_ARRAY_DWORD:
      *out = CIMRegistryDWordArray::Make(kind, array).Detach();
      return S_OK;
    case REG_ARRAY_STRING:
      *out = CIMRegistryStringArray::Make(kind, array).Detach();
      return S_OK;
    case REG_ARRAY_BUFFER:
      *out = CIMRegistryBufferArray::Make(kind, array).Detach();
      return S_OK;
    default:
      return S_OK;
  }
}

// Three answers: S_OK when the name holds this type, S_FALSE when it holds nothing, E_FAIL when it
// holds another type or when the data or name is missing. For a name holding a DWORD, asking for
// BVT_DWORD gives S_OK and asking for BVT_STR gives E_FAIL. S_FALSE passes a FAILED test, which is
// how setters are allowed to add new names.
HRESULT CIMRegistryKey::CheckKind(BSTR name, BYTE type) const {
  if (!m_data || !name) return E_FAIL;
  BYTE held = BVT_NONE;
  if (FAILED(m_data->GetType(name, &held)) || held == BVT_NONE) return S_FALSE;
  return held == type ? S_OK : E_FAIL;
}

HRESULT CIMRegistryKey::SubData(BSTR name, bool create, IBaseData** data) {
  if (!data) return E_POINTER;
  *data = nullptr;
  const HRESULT kind = CheckKind(name, BVT_DATA);
  if (FAILED(kind)) return E_FAIL;
  // An absent name is created or refused depending on the flag; this is the whole difference
  // between the create and open calls.
  if (kind == S_FALSE) {
    if (!create) return E_FAIL;
    return m_data->CreateData(name, data);
  }
  return m_data->GetData(name, data);
}

HRESULT CIMRegistryKey::SubArray(BSTR name, bool create, IBaseArray** array) {
  if (!array) return E_POINTER;
  *array = nullptr;
  const HRESULT kind = CheckKind(name, BVT_ARRAY);
  if (FAILED(kind)) return E_FAIL;
  if (kind == S_FALSE) {
    if (!create) return E_FAIL;
    return m_data->CreateArray(name, array);
  }
  return m_data->GetArray(name, array);
}

namespace {
// Gives the caller a new key object on each call, so opening the same name twice yields two
// wrappers.
HRESULT WrapKey(IBaseData* data, IIMRegistryKey** key) {
  auto wrapped = CIMRegistryKey::Make();
  wrapped->SetData(data);
  *key = wrapped.Detach();
  return S_OK;
}
}  // namespace

HRESULT CIMRegistryKey::CreateKey(BSTR name, IIMRegistryKey** key) {
  if (!key) return E_POINTER;
  *key = nullptr;
  ComPtr<IBaseData> data;
  // An existing subkey is opened, not replaced, so creating a key twice keeps its contents.
  if (FAILED(SubData(name, true, data.Put())) || !data) return E_FAIL;
  return WrapKey(data.get(), key);
}

HRESULT CIMRegistryKey::OpenKey(BSTR name, IIMRegistryKey** key) {
  if (!key) return E_POINTER;
  *key = nullptr;
  ComPtr<IBaseData> data;
  if (FAILED(SubData(name, false, data.Put())) || !data) return E_FAIL;
  return WrapKey(data.get(), key);
}

HRESULT CIMRegistryKey::CreateArray(BSTR name, LONG kind, IIMRegistryArray** array) {
  if (!array) return E_POINTER;
  *array = nullptr;
  ComPtr<IBaseArray> data;
  // The array is created in the data before the kind is looked at, so an unknown kind still leaves
  // the name in use.
  if (FAILED(SubArray(name, true, data.Put())) || !data) return E_FAIL;
  return WrapRegistryArray(data.get(), kind, array);
}

HRESULT CIMRegistryKey::OpenArray(BSTR name, LONG kind, IIMRegistryArray** array) {
  if (!array) return E_POINTER;
  *array = nullptr;
  ComPtr<IBaseArray> data;
  if (FAILED(SubArray(name, false, data.Put())) || !data) return E_FAIL;
  return WrapRegistryArray(data.get(), kind, array);
}

// These four follow the same rules as the calls above but return the bare data or array object
// without a wrapper.
HRESULT CIMRegistryKey::CreateKeyData(BSTR name, IBaseData** data) { return SubData(name, true, data); }
HRESULT CIMRegistryKey::OpenKeyData(BSTR name, IBaseData** data) { return SubData(name, false, data); }
HRESULT CIMRegistryKey::CreateArrayData(BSTR name, IBaseArray** array) { return SubArray(name, true, array); }
HRESULT CIMRegistryKey::OpenArrayData(BSTR name, IBaseArray** array) { return SubArray(name, false, array); }

HRESULT CIMRegistryKey::SetBool(BSTR name, BOOL value) {
  // This test also covers a missing data object or name, so m_data can be used below without
  // another check; the other setters rely on it too.
  if (FAILED(CheckKind(name, BVT_BOOL))) return E_FAIL;
  // Any nonzero value is stored as 1, so 5 is written as 1.
  return m_data->SetBool(name, value ? 1 : 0);
}

HRESULT CIMRegistryKey::GetBool(BSTR name, BOOL* value) {
  // The getters do not call CheckKind; how a value of another type is answered is left to the data
  // object.
  if (!m_data || !name || !value) return E_FAIL;
  return m_data->GetBool(name, value);
}

HRESULT CIMRegistryKey::SetByte(BSTR name, BYTE value) {
  if (FAILED(CheckKind(name, BVT_BYTE))) return E_FAIL;
  return m_data->SetByte(name, value);
}

HRESULT CIMRegistryKey::GetByte(BSTR name, BYTE* value) {
  if (!m_data || !name || !value) return E_FAIL;
  return m_data->GetByte(name, value);
}

HRESULT CIMRegistryKey::SetDWord(BSTR name, DWORD value) {
  if (FAILED(CheckKind(name, BVT_DWORD))) return E_FAIL;
  return m_data->SetDword(name, value);
}

HRESULT CIMRegistryKey::GetDWord(BSTR name, DWORD* value) {
  if (!m_data || !name || !value) return E_FAIL;
  return m_data->GetDword(name, value);
}

HRESULT CIMRegistryKey::SetString(BSTR name, BSTR value) {
  if (FAILED(CheckKind(name, BVT_STR))) return E_FAIL;
  return m_data->SetStr(name, value ? value : u"");
}

HRESULT CIMRegistryKey::GetString(BSTR name, BSTR* value) {
  if (!m_data || !name || !value) return E_FAIL;
  return m_data->GetStr(name, value);
}

HRESULT CIMRegistryKey::SetBuffer(BSTR name, IBuffer* value) {
  if (FAILED(CheckKind(name, BVT_MEM))) return E_FAIL;
  return m_data->SetMem(name, value);
}

HRESULT CIMRegistryKey::GetBuffer(BSTR name, IBuffer** value) {
  // The output is cleared before the other checks, so the caller finds null there when the data or
  // name is missing.
  if (!value) return E_FAIL;
  *value = nullptr;
  if (!m_data || !name) return E_FAIL;
  return m_data->GetMem(name, value);
}

// The type is not checked, so this also removes a plain value or an array of that name.
HRESULT CIMRegistryKey::DeleteKey(BSTR name) { return DeleteValue(name); }

HRESULT CIMRegistryKey::DeleteValue(BSTR name) {
  if (!m_data || !name) return E_FAIL;
  BYTE held = BVT_NONE;
  // Deleting a name that holds nothing gives S_FALSE, so a repeated delete does not count as a
  // failure. After a removal the name can be set again with a different type.
  if (FAILED(m_data->GetType(name, &held)) || held == BVT_NONE) return S_FALSE;
  return m_data->Remove(name, 0);
}
