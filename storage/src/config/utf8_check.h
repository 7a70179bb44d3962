#pragma once

namespace StrUtil {
// True when the first `length` bytes are UTF-8 by their bit patterns (lead byte and
// continuation bytes); a zero byte fails. True for length 0.
bool IsUtf8(const char* bytes, int length);
}  // namespace StrUtil
