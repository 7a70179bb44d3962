// The server-adjusted clock and date and time texts in the user's locale.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

class QString;

namespace TimeUtil {

// Kernel's synchronisation after each login: the server's seconds since 1970 and the tick
// count (ms) at which they arrived; `setElapsedBase` also restarts GetElapsedSeconds.
ZV_API void SetServerTime(DWORD seconds, bool setElapsedBase, DWORD tickMilliseconds);
// Seconds since 1970 on the server's clock; false (and the local clock) before the first
// synchronisation.
ZV_API bool GetServerTime(INT64* seconds);
// The same value, for callers that only need the number.
ZV_API INT64 GetServerTime();
ZV_API bool GetServerTime32(DWORD* seconds);
// The server time as given at the last synchronisation (0 before the first).
ZV_API DWORD GetServerSyncTime();
// Whole seconds since the last synchronisation that set the elapsed base.
ZV_TEST_API bool GetElapsedSeconds(DWORD* seconds);

// Date and time flags of the system's formatting.
inline constexpr DWORD DATE_SHORTDATE = 0x1;
inline constexpr DWORD DATE_LONGDATE = 0x2;
inline constexpr DWORD TIME_NOMINUTESORSECONDS = 0x1;
inline constexpr DWORD TIME_NOSECONDS = 0x2;
inline constexpr DWORD TIME_NOTIMEMARKER = 0x4;
inline constexpr DWORD TIME_FORCE24HOURFORMAT = 0x8;

// With a non-empty picture ("yyyy'-'MM'-'dd", "HH':'mm") the text follows it, otherwise
// the flags choose the user's locale's form. False when nothing could be formatted.
bool FormatDate(QString& out, const SYSTEMTIME* time, DWORD flags, const char16_t* picture);
bool FormatTime(QString& out, const SYSTEMTIME* time, DWORD flags, const char16_t* picture);

}  // namespace TimeUtil
