// Kernel's small display helpers: area names from the region table, gender texts and codes.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseArray;

namespace MiscUtilKernel ZV_API {

// Loads "platformmisc:region.dat" once per process; a failed load is tried again next time.
BOOL LoadRegionTable();
// Whether the loaded table names the code (does not load the table).
BOOL IsAreaCodeValid(DWORD code);
QString GetAreaName(DWORD code);  // empty when unknown or the table cannot be loaded
// The province's name followed by the city's name when that differs; counties are not shown.
QString GetAreaFullName(DWORD code);
// The child codes of `code` (0: every province), ascending, as a new array.
BOOL GetSubAreaList(DWORD code, IBaseArray** out);

QString GetGenderText(BYTE gender);
int GenderToIndex(BYTE gender);
BYTE IndexToGender(int index);
BYTE CheckByteRange(BYTE value);  // the value when it is 1..119, else 0

}  // namespace ZV_API

namespace ContactUtil ZV_API {
DWORD MapIndexToCode(int index);
int MapCodeToIndex(DWORD code);
}  // namespace ZV_API
