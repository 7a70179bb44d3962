// Code page 936 (GBK as Windows defines it, euro sign at 0x80) at file and wire boundaries.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/visibility.h"

namespace port {

// Characters that code page 936 cannot hold become '?', as the Windows conversion does.
ZV_API QByteArray ToCp936(const QString& text);
// Bytes that are not valid code page 936 become U+FFFD; conversion never fails.
ZV_API QString FromCp936(const QByteArray& bytes);
ZV_API QString FromCp936(const char* bytes, qsizetype size);
// Whether the byte opens a two-byte character of code page 936.
constexpr bool IsCp936LeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

}  // namespace port
