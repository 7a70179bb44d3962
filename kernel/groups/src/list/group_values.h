// Helpers of the group list, room and stock-question code beside those of group/group_data.h:
// logging notices and results field by field.
#pragma once

#include <vector>

#include <QString>

#include "port/com.h"

struct IBaseData;

namespace groupvalues {

// A title, "{", one "key=value" line per field of `data` (in its order), "}", at level 2.
void LogFields(const char16_t* tag, const QString& title, IBaseData* data);
// The same for the listed keys only (a missing key logs as empty).
void LogKeys(const char16_t* tag, const QString& title, IBaseData* data, const std::vector<const char16_t*>& keys);

// Unsigned decimal, as numbers the user reads are printed.
inline QString Number(DWORD value) { return QString::number(value); }

}  // namespace groupvalues
