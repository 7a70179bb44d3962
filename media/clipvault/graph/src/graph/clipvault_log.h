// The recorder's log: lines under the tag "ClipvaultLog" at level 2.
#pragma once

#include <functional>

#include <QString>

#include "port/visibility.h"

namespace clipvault {

// printf conventions over UTF-16 (%s a wide text).
ZV_TEST_API void Log(const char16_t* format, ...);

// Tests: every line as written, besides the log; an empty observer ends it.
ZV_TEST_API void ObserveLog(std::function<void(const QString&)> observer);

}  // namespace clipvault
