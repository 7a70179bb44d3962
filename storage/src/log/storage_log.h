// Storage's log lines, written through the module log writer. Texts are formatted by the
// caller and logged with the format "%s".
#pragma once

#include <QString>

namespace StorageLog {

inline constexpr int kLevelFailure = 2;
inline constexpr int kLevelInfo = 3;

void Write(int level, const char16_t* tag, const QString& text);
// An assertion report under "DORASSERT" (level 2); execution goes on.
inline void Assert(const QString& text) { Write(kLevelFailure, u"DORASSERT", text); }

}  // namespace StorageLog
