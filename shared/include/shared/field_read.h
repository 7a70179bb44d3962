// Reading one field of a data object whose fields may be missing, and building the arrays of
// DWORD values that requests and settings carry.
#pragma once

#include <vector>

#include <QString>

#include "port/com.h"
#include "shared/base_data.h"

namespace BaseData {

// The field's value; `fallback` when the object is null or holds no field of that name and type.
DWORD ReadDword(IBaseData* data, LPCWSTR name, DWORD fallback = 0);
WORD ReadWord(IBaseData* data, LPCWSTR name, WORD fallback = 0);
BYTE ReadByte(IBaseData* data, LPCWSTR name, BYTE fallback = 0);
// The "str" field's text; empty when the object is null or holds no such text field.
QString ReadStr(IBaseData* data, LPCWSTR name);
// The array's number of elements; 0 when the array is null or cannot say.
UINT CountOf(IBaseArray* array);

// A new array of the values in order; null when none could be made.
ComPtr<IBaseArray> DwordArray(const std::vector<DWORD>& values);

}  // namespace BaseData
