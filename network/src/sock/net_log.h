// The socket layer's log lines and error texts.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace netsock {

// Writes one line through the module log writer under `tag` at `level`.
void NetLog(const char16_t* tag, int level, const QString& text);

// `text` with ",ErrorMsg:<message>" appended when the system has a message for `code`.
ZV_TEST_API QString WithErrorMessage(const QString& text, int code);

// Error texts reach sinks as NUL-terminated UTF-16; a null QString becomes null (success).
inline LPCWSTR TextArg(const QString& text) {
  return text.isNull() ? nullptr : reinterpret_cast<LPCWSTR>(text.utf16());
}

}  // namespace netsock
