#pragma once

#include "port/guid.h"

class QString;

namespace GuidUtil {

// 32 upper-case hexadecimal digits, no braces, no dashes.
void GuidToString(QString& out, const GUID* guid);

}  // namespace GuidUtil
