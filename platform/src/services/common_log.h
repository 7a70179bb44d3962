// Common's own log call: fills a log record for the calling thread and hands it to the log.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace services {

ZV_TEST_API void commonLog(const char16_t* sourceFile, LONG line, const char16_t* function, LONG level,
                           const char16_t* tag, const char16_t* format, ...);

}  // namespace services
