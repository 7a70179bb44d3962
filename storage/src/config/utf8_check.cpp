/*
 * Tells UTF-8 text from other encodings by walking it one sequence at a time, without decoding
 * characters.
 */
#include "config/utf8_check.h"

namespace StrUtil {

bool IsUtf8(const char* bytes, int length) {
  if (length > 0 && !bytes) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  int i = 0;
  while (i < length) {
    const unsigned char lead = p[i];
    if (lead == 0) return false;
    int continuation = 0;
    if (lead < 0x80)
      continuation = 0;
    else if ((lead & 0xE0) == 0xC0)
      continuation = 1;
    else if ((lead & 0xF0) == 0xE0)
      continuation = 2;
    else if ((lead & 0xF8) == 0xF0)
      continuation = 3;
    else
      return false;
    // A sequence cut off by the end fails before its bytes are read: with length 3, E4 at index 1
    // needs 2 more, and 2 >= 3 - 1.
    if (continuation >= length - i) return false;
    for (int k = 1; k <= continuation; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += continuation + 1;
  }
  return true;
}

}  // namespace StrUtil
