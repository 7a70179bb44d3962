// The module's log writer: fills a log record and hands it to the platform log.
#pragma once

#include "port/types.h"

namespace ModuleLog {

// Levels: 2 ordinary lines and failures, 3 detail. Callers pass u"-" and u"--" as file and
// function; a failed expectation is a level-2 line tagged "DORASSERT". The format follows
// the platform log's printf conventions over UTF-16.
void Write(const char16_t* file, LONG line, const char16_t* function, LONG level, const char16_t* tag,
           const char16_t* format, ...);

}  // namespace ModuleLog
