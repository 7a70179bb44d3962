// The records of a miniblog reply's "arrRet" list.
#pragma once

#include "port/com.h"
#include "shared/base_data.h"

namespace miniblog {

// Calls `visit` with each record of the reply's "arrRet" list that can be read, and returns
// how many entries the list holds (0 without a list).
template <typename Visit>
UINT ForEachReturned(IBaseData* reply, Visit&& visit) {
  ComPtr<IBaseArray> records;
  UINT count = 0;
  if (FAILED(reply->GetSubArray(u"arrRet", records.Put())) || !records || FAILED(records->GetCount(&count))) return 0;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(records->GetData(i, record.Put())) && record) visit(record.get());
  }
  return count;
}

}  // namespace miniblog
