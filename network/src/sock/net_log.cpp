/*
 * Passes socket log lines to the shared text log and extends error texts.
 */
#include "net_log.h"

#include "network/net_helper.h"
#include "shared/text_log.h"

namespace netsock {

void NetLog(const char16_t* tag, int level, const QString& text) { TextLog::Write(level, tag, text); }

QString WithErrorMessage(const QString& text, int code) {
  QString message;
  // A zero result means no message was found.
  if (UtilNetWorkHelper::FormatNetworkError(code, message) == 0) return text;
  return text + QStringLiteral(",ErrorMsg:") + message;
}

}  // namespace netsock
