// What the contact dialogs and cards show of a birthday: age, star sign, year animal, and the
// calendar checks used while a birthday is edited.
#pragma once

#include <QString>

#include "port/types.h"

namespace homedeck {

// Years since `birthYear` (raised to 1910) on the server-adjusted clock; 0 for a future year.
SHORT AgeFromBirthYear(int birthYear);
// Empty for a month outside 1..12 or a day outside -20..41.
QString StarSignName(int month, int day);
// Empty for a year before 1900 that is not a whole number of cycles away.
QString ZodiacAnimalName(int year);
bool IsLeapYear(int year);
// 31 for a month outside 1..12.
int DaysInMonth(int month, int year);

}  // namespace homedeck
