// Log lines of plain text through the module log: level 2 ordinary lines and failures, 3
// detail; the tag "DORASSERT" marks a failed expectation (execution goes on).
#pragma once

#include <QString>

#include "shared/module_log.h"

namespace TextLog {

inline constexpr LONG kNormal = 2;
inline constexpr LONG kDetail = 3;

// One line under `tag`; the text is never read as a format.
inline void Write(LONG level, const char16_t* tag, const QString& text) {
  ModuleLog::Write(u"-", 0, u"--", level, tag, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
}
inline void Assert(const QString& text) { Write(kNormal, u"DORASSERT", text); }

}  // namespace TextLog
