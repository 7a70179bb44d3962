// Copying a window's text into a caller's fixed-size UTF-16 buffer.
#pragma once

#include <algorithm>

#include <QString>

#include "port/types.h"
#include "port/ui/commctrl.h"

namespace port::ui {

// Copies as much of `text` as fits before a terminating NUL into the `size` characters at
// `buffer`; returns the characters copied. Nothing is written for size <= 0, to a null buffer
// or to the LPSTR_TEXTCALLBACKW marker.
inline qsizetype CopyToBuffer(const QString& text, LPWSTR buffer, qsizetype size) {
  if (!buffer || buffer == LPSTR_TEXTCALLBACKW || size <= 0) return 0;
  const auto count = std::min<qsizetype>(text.size(), size - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), count, buffer);
  buffer[count] = 0;
  return count;
}

}  // namespace port::ui
