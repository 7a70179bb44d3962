#pragma once

#include "port/guid.h"
#include "port/visibility.h"

class QString;

namespace GuidUtil {

// 32 upper-case hexadecimal digits, no braces, no dashes.
ZV_API void GuidToString(QString& out, const GUID* guid);

}  // namespace GuidUtil
