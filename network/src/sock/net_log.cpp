#include "net_log.h"

#include "network/net_helper.h"
#include "shared/module_log.h"

namespace netsock {

void NetLog(const char16_t* tag, int level, const QString& text) {
  ModuleLog::Write(u"-", 0, u"--", level, tag, u"%s", reinterpret_cast<const char16_t*>(text.utf16()));
}

QString WithErrorMessage(const QString& text, int code) {
  QString message;
  if (UtilNetWorkHelper::FormatNetworkError(code, message) == 0) return text;
  return text + QStringLiteral(",ErrorMsg:") + message;
}

}  // namespace netsock
