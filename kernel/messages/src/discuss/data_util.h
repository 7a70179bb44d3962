// Reads of data-object fields with defaults, and new objects, for the discussion code.
#pragma once

#include <QString>

#include "shared/base_data.h"
#include "shared/field_read.h"

namespace discuss {

using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;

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
inline bool HasDword(IBaseData* data, LPCWSTR name) {
  DWORD value = 0;
  return data && SUCCEEDED(data->GetDword(name, &value));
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
