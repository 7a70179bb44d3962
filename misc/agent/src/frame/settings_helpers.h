// Small helpers of the settings pages.
#pragma once

#include <QString>

#include "port/types.h"

namespace sundrix {

// The zodiac animal of the year; empty for years before 1900.
QString ZodiacText(int year);
// The local calendar year of a time in seconds since 1970; 0 when it cannot be converted.
int YearOfTime(INT64 seconds);

}  // namespace sundrix
