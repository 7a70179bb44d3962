#include "core_log.h"

#include "services/common_log.h"

namespace core {

void logLine(const char16_t* tag, const QString& text) {
  services::commonLog(u"-", 0, u"--", 2, tag, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
}

}  // namespace core
