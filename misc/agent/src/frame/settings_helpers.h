// Small helpers of the settings pages.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace sundrix {

// The zodiac animal of the year; empty for years before 1900.
ZV_TEST_API QString ZodiacText(int year);
// The star sign of a birth date: days 1 to 20 take the month's first sign, later days its
// second; empty for a month outside 1 to 12 or a day above 41.
ZV_TEST_API QString StarSignText(int month, int day);
// The local calendar year of a time in seconds since 1970; 0 when it cannot be converted.
ZV_TEST_API int YearOfTime(INT64 seconds);

}  // namespace sundrix
