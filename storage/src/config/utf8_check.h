#pragma once

#include "port/visibility.h"

namespace StrUtil {
// True when the first `length` bytes are UTF-8 by their bit patterns (lead byte and
// continuation bytes); a zero byte fails. True for length 0.
ZV_TEST_API bool IsUtf8(const char* bytes, int length);
}  // namespace StrUtil
