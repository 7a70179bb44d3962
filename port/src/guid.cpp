/*
 * Converts GUIDs between QString and the braced, upper-case hexadecimal form.
 */
#include "port/guid.h"

#include <QString>

std::optional<GUID> GUID::FromString(const QString& text) {
  return Parse(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
}

QString GUID::ToString() const {
  // 32 digits, 4 hyphens and 2 braces make 38 characters, plus the terminating zero.
  char buffer[39];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1, Data2, Data3,
                Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
  return QString::fromLatin1(buffer, 38);
}
