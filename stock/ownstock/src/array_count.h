// The number of elements of an array the own-stock classes read; 0 for none.
#pragma once

#include "shared/base_data.h"

namespace stock {
inline UINT CountOf(IBaseArray* array) {
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return 0;
  return count;
}
}  // namespace stock
