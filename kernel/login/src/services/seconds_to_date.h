// The calendar day of a count of seconds since 1970-01-01, for Kernel's contact information
// (birth dates stored as seconds).
#pragma once

#include <ctime>

#include "port/types.h"
#include "port/visibility.h"

namespace TimeUtil {

// Fills only the day of the month (1-31), the month (0-11) and the full year, the rest 0.
// Seconds are truncated toward zero to whole days. Days outside the years 100 to 9999 give
// day -1, month -2 and year -1. Returns `out`.
ZV_TEST_API std::tm* SecondsToDate(std::tm* out, INT64 seconds);

}  // namespace TimeUtil
