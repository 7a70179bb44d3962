// The smart channel's log lines, under its tag.
#pragma once

#include "shared/module_log.h"

namespace smart_channel_log {

template <typename... Args>
void Write(const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", 0, u"--", 2, u"SmartChannel", format, args...);
}

}  // namespace smart_channel_log
