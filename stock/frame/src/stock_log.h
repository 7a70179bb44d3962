// Stock's log lines: tag "StockLog", level 2 unless a frequent trace asks for 3.
#pragma once

#include "shared/module_log.h"

namespace stock {

template <typename... Args>
void StockLog(const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", 0, u"--", 2, u"StockLog", format, args...);
}

template <typename... Args>
void StockTrace(const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", 0, u"--", 3, u"StockLog", format, args...);
}

}  // namespace stock
