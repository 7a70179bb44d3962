// Reads of data-object fields with defaults, and new objects, for the discussion code: the
// kernel's presence helpers and the shared field readers.
#pragma once

#include "presence/presence_util.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

namespace discuss {

using BaseData::CountOf;
using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;
using presence::ArrayItem;
using presence::NewArray;
using presence::NewData;
using presence::ReadArray;

inline bool HasDword(IBaseData* data, LPCWSTR name) {
  DWORD value = 0;
  return data && SUCCEEDED(data->GetDword(name, &value));
}

}  // namespace discuss
