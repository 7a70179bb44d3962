#include "log/storage_log.h"

#include "shared/module_log.h"

namespace StorageLog {

void Write(int level, const char16_t* tag, const QString& text) {
  ModuleLog::Write(u"-", 0, u"--", level, tag, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
}

}  // namespace StorageLog
