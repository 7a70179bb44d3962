// A typed view on one data object of a registry domain, and the value-array wrappers it
// hands out. Keys write nothing to disk: every change lands in the wrapped object.
#pragma once

#include "interfaces/storage_registry.h"
#include "shared/base_data.h"

class CIMRegistryKey : public ComObject<CIMRegistryKey, AtomicCount, IIMRegistryKey> {
 public:
  static constexpr CLSID clsid = "{73023294-1DC0-444D-903F-516922204486}"_guid;

  // Wraps `data` (one reference); a key without data answers E_FAIL.
  void SetData(IBaseData* data) { m_data = data; }

  HRESULT CreateKey(BSTR name, IIMRegistryKey** key) override;
  HRESULT OpenKey(BSTR name, IIMRegistryKey** key) override;
  HRESULT CreateArray(BSTR name, LONG kind, IIMRegistryArray** array) override;
  HRESULT OpenArray(BSTR name, LONG kind, IIMRegistryArray** array) override;
  HRESULT CreateKeyData(BSTR name, IBaseData** data) override;
  HRESULT OpenKeyData(BSTR name, IBaseData** data) override;
  HRESULT CreateArrayData(BSTR name, IBaseArray** array) override;
  HRESULT OpenArrayData(BSTR name, IBaseArray** array) override;
  HRESULT SetBool(BSTR name, BOOL value) override;
  HRESULT GetBool(BSTR name, BOOL* value) override;
  HRESULT SetByte(BSTR name, BYTE value) override;
  HRESULT GetByte(BSTR name, BYTE* value) override;
  HRESULT SetDWord(BSTR name, DWORD value) override;
  HRESULT GetDWord(BSTR name, DWORD* value) override;
  HRESULT SetString(BSTR name, BSTR value) override;
  HRESULT GetString(BSTR name, BSTR* value) override;
  HRESULT SetBuffer(BSTR name, IBuffer* value) override;
  HRESULT GetBuffer(BSTR name, IBuffer** value) override;
  HRESULT DeleteKey(BSTR name) override;
  HRESULT DeleteValue(BSTR name) override;

 private:
  friend ComObject;
  CIMRegistryKey() = default;
  ~CIMRegistryKey() override = default;

  // E_FAIL when the name holds a value of another kind than `type`; S_OK when it holds
  // one of that kind; S_FALSE when it is missing.
  HRESULT CheckKind(BSTR name, BYTE type) const;
  HRESULT SubData(BSTR name, bool create, IBaseData** data);
  HRESULT SubArray(BSTR name, bool create, IBaseArray** array);

  ComPtr<IBaseData> m_data;
};

// Wraps a data array of one element kind.
[[nodiscard]] HRESULT WrapRegistryArray(IBaseArray* array, LONG kind, IIMRegistryArray** out);
