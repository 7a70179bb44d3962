// The module's log routine, used by every window of Homedeck: one record in the process log
// with the tag, level, source place and a printf-style text (UTF-16 conventions).
#pragma once

#include "shared/module_log.h"

namespace homedeck {

template <typename... Args>
void WriteModuleLog(const char16_t* tag, LONG level, const char16_t* file, LONG line, const char16_t* function,
                    const char16_t* format, Args... args) {
  ModuleLog::Write(file, line, function, level, tag, format, args...);
}

}  // namespace homedeck
