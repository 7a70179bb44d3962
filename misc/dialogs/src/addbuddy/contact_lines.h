// The text pieces the add-contact dialogs show about a person: the age from the birth time and
// a long sign shortened to fit its control.
#pragma once

#include <functional>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

// Whole years from the birth year to `currentYear`: the birth date is 1970-01-01 plus the whole
// days of `birthSeconds`, a birth year before 1910 counts as 1910, and a later year gives 0.
ZV_TEST_API int AgeInYear(INT64 birthSeconds, int currentYear);

// `sign` as shown in a control `available` units wide: unchanged when it fits; else shortened
// from the end until it fits or is 10 characters or fewer, then one more character gives way
// to "...".
ZV_TEST_API QString FitSign(const QString& sign, const std::function<int(const QString&)>& width, int available);

}  // namespace sundrix::dialogs
