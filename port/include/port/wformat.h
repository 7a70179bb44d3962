// printf-style formatting over UTF-16 format texts, with the conventions the system's
// formats were written for: %s and %c take wide (UTF-16) arguments and %S, %C, %hs narrow
// ones; "l" is 32-bit (LONG, DWORD), "ll" and "I64" 64-bit, "I", "z" and "t" pointer-sized.
// %n is refused and writes nothing.
#pragma once

#include <cstdarg>
#include <optional>

#include <QString>
#include <QStringList>

#include "port/visibility.h"

namespace port {

ZV_API QString FormatWide(const char16_t* format, va_list args);
ZV_API QString FormatWideV(const char16_t* format, ...);

// For formats that come from configuration: each %s takes the next of `args` and %% is a
// percent sign. Nothing when the format holds any other conversion or more %s than `args`.
ZV_API std::optional<QString> FormatTexts(QStringView format, const QStringList& args);

}  // namespace port
