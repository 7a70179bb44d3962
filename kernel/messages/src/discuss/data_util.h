// Reads of data-object fields with defaults, and new objects, for the discussion code.
#pragma once

#include <QString>

#include "shared/base_data.h"

namespace discuss {

inline ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) return {};
  return data;
}
inline ComPtr<IBaseArray> NewArray() {
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateArray(array.put())) return {};
  return array;
}
inline DWORD ReadDword(IBaseData* data, LPCWSTR name, DWORD fallback = 0) {
  DWORD value = 0;
  return data && SUCCEEDED(data->GetDword(name, &value)) ? value : fallback;
}
inline BYTE ReadByte(IBaseData* data, LPCWSTR name, BYTE fallback = 0) {
  BYTE value = 0;
  return data && SUCCEEDED(data->GetByte(name, &value)) ? value : fallback;
}
inline bool HasDword(IBaseData* data, LPCWSTR name) {
  DWORD value = 0;
  return data && SUCCEEDED(data->GetDword(name, &value));
}
inline QString ReadStr(IBaseData* data, LPCWSTR name) {
  QString text;
  if (data) (void)BaseData::GetStr(data, name, text);
  return text;
}
inline UINT Count(IBaseArray* array) {
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return 0;
  return count;
}
inline ComPtr<IBaseData> Item(IBaseArray* array, UINT index) {
  ComPtr<IBaseData> item;
  if (!array || FAILED(array->GetData(index, item.put()))) return {};
  return item;
}
inline ComPtr<IBaseArray> ReadArray(IBaseData* data, LPCWSTR name) {
  ComPtr<IBaseArray> array;
  if (!data || FAILED(data->GetArray(name, array.put()))) return {};
  return array;
}

}  // namespace discuss
