// Kernel's small display helpers: area names from the region table, gender texts and codes.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseArray;

namespace MiscUtilKernel {

// Loads "platformmisc:region.dat" once per process; a failed load is tried again next time.
ZV_TEST_API BOOL LoadRegionTable();
// Whether the loaded table names the code (does not load the table).
ZV_TEST_API BOOL IsAreaCodeValid(DWORD code);
ZV_API QString GetAreaName(DWORD code);  // empty when unknown or the table cannot be loaded
// The province's name followed by the city's name when that differs; counties are not shown.
ZV_API QString GetAreaFullName(DWORD code);
// The child codes of `code` (0: every province), ascending, as a new array.
ZV_API BOOL GetSubAreaList(DWORD code, IBaseArray** out);

ZV_API QString GetGenderText(BYTE gender);
ZV_TEST_API int GenderToIndex(BYTE gender);
ZV_TEST_API BYTE IndexToGender(int index);
ZV_TEST_API BYTE CheckByteRange(BYTE value);  // the value when it is 1..119, else 0

}  // namespace MiscUtilKernel

namespace ContactUtil {
ZV_TEST_API DWORD MapIndexToCode(int index);
ZV_TEST_API int MapCodeToIndex(DWORD code);
}  // namespace ContactUtil
