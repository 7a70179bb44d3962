// A time as local time in a strftime format, for the stock lists' time columns.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace stockcharts {

// `time` (seconds since 1970) as local time in `format`, at most 128 characters; empty when
// the format is null or the time cannot be converted or formatted.
ZV_TEST_API QString FormatLocalTime(const wchar_t* format, INT64 time);

}  // namespace stockcharts
