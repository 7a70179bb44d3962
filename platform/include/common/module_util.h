// Module-wide helpers of Common: the exit call-back list that lets modules clean up in a
// fixed order at shut-down, the login hook and the data-filter look-up.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace ModuleUtil {

using ExitCallback = void (*)();

// The priority of call-backs that must run before the component runtime shuts down.
inline constexpr LONG kComExitPriority = 100;

// Inserts the call-back after every entry of equal or lower priority; returns the number of
// entries.
ZV_API int RegisterExitCallback(LONG priority, ExitCallback callback);
// RegisterExitCallback with priority 100.
ZV_TEST_API int RegisterComExitCallback(ExitCallback callback);
// Takes the priority-100 entries out of the list and runs them, the last registered first.
ZV_API void ExitCom();
// Runs every remaining entry from the end of the list to its start, then empties the list.
ZV_API void ExitModule();

// Kernel's hook after the first sign-in of the process; does nothing. 0.
LONG SetLoginUin(DWORD uin);

// The procedure configured for `section` in "DataProcessFillters/config.ini" beside the
// program, or null.
ZV_TEST_API void* GetDataFilterProc(const char* section);

}  // namespace ModuleUtil
