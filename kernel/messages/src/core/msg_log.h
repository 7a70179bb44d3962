// One log line of the message code through the module log: level 2 ordinary lines and
// failures, 3 detail; the tag "DORASSERT" marks a failed expectation (execution goes on).
#pragma once

#include <QString>

#include "shared/module_log.h"

namespace msglog {

inline void Write(LONG level, const char16_t* tag, const QString& text) {
  ModuleLog::Write(u"-", 0, u"--", level, tag, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
}
inline void Assert(const QString& text) { Write(2, u"DORASSERT", text); }

}  // namespace msglog
