// What the contact dialogs and cards show of a birthday: age, star sign, year animal, and the
// calendar checks used while a birthday is edited.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck {

// Years since `birthYear` (raised to 1910) on the server-adjusted clock; 0 for a future year.
ZV_TEST_API SHORT AgeFromBirthYear(int birthYear);
// Empty for a month outside 1..12 or a day outside -20..41.
ZV_TEST_API QString StarSignName(int month, int day);
// Empty for a year before 1900 that is not a whole number of cycles away.
ZV_TEST_API QString ZodiacAnimalName(int year);
ZV_TEST_API bool IsLeapYear(int year);
// 31 for a month outside 1..12.
ZV_TEST_API int DaysInMonth(int month, int year);

}  // namespace homedeck
