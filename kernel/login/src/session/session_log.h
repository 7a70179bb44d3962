// Log lines of the login code: level 2 for failures and assertions, 3 for detail.
#pragma once

#include <QString>

#include "shared/module_log.h"

namespace SessionLog {

inline constexpr LONG kNormal = 2;
inline constexpr LONG kDetail = 3;

template <typename... Args>
void Write(LONG level, const char16_t* tag, const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", 0, u"--", level, tag, format, args...);
}

// A text as the argument of "%s" (the text is never read as a format).
inline const char16_t* Arg(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

inline void Assert(const QString& text) { Write(kNormal, u"DORASSERT", u"%s", Arg(text)); }

}  // namespace SessionLog
