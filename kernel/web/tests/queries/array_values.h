// The numbers of an array, in order; entries that are not numbers are left out.
#pragma once

#include <vector>

#include "shared/base_data.h"

namespace queries_test {

inline std::vector<DWORD> Values(IBaseArray* array) {
  std::vector<DWORD> values;
  UINT count = 0;
  if (array && SUCCEEDED(array->GetCount(&count)))
    for (UINT i = 0; i < count; ++i)
      if (DWORD v = 0; SUCCEEDED(array->GetDword(i, &v))) values.push_back(v);
  return values;
}

}  // namespace queries_test
