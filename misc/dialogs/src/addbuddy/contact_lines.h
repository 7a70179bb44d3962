// The text pieces the add-contact dialogs show about a person: ages and years of experience,
// a long sign wrapped and shortened to fit its control, and the texts formatted with a name.
#pragma once

#include <functional>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

// Whole years from the birth year to `currentYear`: the birth date is 1970-01-01 plus the whole
// days of `birthSeconds`, a birth year before 1910 counts as 1910, and a later year gives 0.
ZV_TEST_API int AgeInYear(INT64 birthSeconds, int currentYear);
// Whole years from `year` (raised to 1910) to `currentYear`; 0 for a later year.
ZV_TEST_API int YearsSince(int year, int currentYear);

// `sign` as shown in a control `available` units wide: unchanged when it fits; else shortened
// from the end until it fits or is 10 characters or fewer, then one more character gives way
// to "...".
// A sign longer than 20 characters on two lines: its first 20, a line break, and at most 20
// more followed by "..." when more remain.
ZV_TEST_API QString WrapSign(const QString& sign);
ZV_TEST_API QString FitSign(const QString& sign, const std::function<int(const QString&)>& width, int available);

// The text under the key, its one %s filled with `value`.
QString FormatKeyed(const QString& key, const QString& value);

}  // namespace sundrix::dialogs
