// GUID text parsing: any input either parses to a GUID that prints back to the same text
// (up to case) or is refused.
#include <cstdlib>

#include <QString>

#include "port/guid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  if (const auto guid = GUID::FromString(text)) {
    if (guid->ToString().compare(text, Qt::CaseInsensitive) != 0) std::abort();
  }
  return 0;
}
