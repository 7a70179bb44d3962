// The packed byte forms of data objects ("JW") and arrays ("TA").
#pragma once

#include "port/types.h"

struct IBuffer;

namespace BaseData::detail {

class CBaseData;
class CBaseArray;

[[nodiscard]] HRESULT PackData(const CBaseData& data, IBuffer** out);
[[nodiscard]] HRESULT PackArray(const CBaseArray& array, IBuffer** out);

// Read the forms; `depth` counts the enclosing forms. The inputs are never modified.
[[nodiscard]] HRESULT UnpackData(CBaseData& data, const BYTE* bytes, DWORD size, int depth);
[[nodiscard]] HRESULT UnpackArray(CBaseArray& array, const BYTE* bytes, DWORD size, int depth);

}  // namespace BaseData::detail
