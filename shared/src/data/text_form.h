// Reader of the text form of data objects and arrays:
//   { "name" = int:"5", "list" = [ str:"a", str:"b", ], "child" = { } }
#pragma once

#include "port/types.h"

namespace BaseData::detail {

class CBaseData;
class CBaseArray;

// Parse one object (replacing the fields) or one array (appending) at `position`; on S_OK
// `end` (may be null) points just past the closing bracket. `depth` counts enclosing levels.
[[nodiscard]] HRESULT ParseObjectText(CBaseData& data, LPCWSTR position, LPCWSTR* end, int depth);
[[nodiscard]] HRESULT ParseArrayText(CBaseArray& array, LPCWSTR position, LPCWSTR* end, int depth);

// Parse a whole text: one object or array, then only white space and comments.
[[nodiscard]] HRESULT LoadObjectText(CBaseData& data, LPCWSTR text);
[[nodiscard]] HRESULT LoadArrayText(CBaseArray& array, LPCWSTR text);

}  // namespace BaseData::detail
