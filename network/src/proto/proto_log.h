// Log lines of the client-server protocol, through the module log writer.
#pragma once

#include "shared/module_log.h"

namespace ProtoLog {

inline constexpr const char16_t* kCsTag = u"CCCSNPLog";
inline constexpr int kNormal = 2;
inline constexpr int kDetail = 3;

template <typename... Args>
void Cs(int line, int level, const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", line, u"--", level, kCsTag, format, args...);
}

// A broken expectation that execution survives.
inline void Assert(int line, const char16_t* text) { ModuleLog::Write(u"-", line, u"--", kNormal, u"DORASSERT", text); }

}  // namespace ProtoLog
