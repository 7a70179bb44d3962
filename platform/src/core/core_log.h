// Level-2 log lines of the platform core.
#pragma once

#include <QString>

namespace core {

void logLine(const char16_t* tag, const QString& text);

}  // namespace core
