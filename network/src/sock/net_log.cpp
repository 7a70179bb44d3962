#include "net_log.h"

#include "network/net_helper.h"

namespace netsock {

void NetLog(const char16_t* tag, int level, const QString& text) {
  (void)tag;
  (void)level;
  (void)text;
}

QString WithErrorMessage(const QString& text, int code) {
  QString message;
  if (UtilNetWorkHelper::FormatNetworkError(code, message) == 0) return text;
  return text + QStringLiteral(",ErrorMsg:") + message;
}

}  // namespace netsock
