// Level-2 log lines of the platform core.
#pragma once

#include <QString>

#include "port/guid.h"

namespace core {

void LogLine(const char16_t* tag, const QString& text);

// What a failed look-up asked for, and why it failed.
enum class LookUpKind { Service, Object };
enum class LookUpFailure { NotConfigured, NotMade };

// One line under the tag "LookUp" for each look-up that the configuration cannot answer, so
// that a run shows every service or object a module asked for in vain:
// "<service|object> <identifier in braces> <not configured|not made>".
void LogFailedLookUp(LookUpKind kind, const GUID& id, LookUpFailure failure);

}  // namespace core
