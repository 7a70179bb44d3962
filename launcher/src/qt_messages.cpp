#include "qt_messages.h"

#include <atomic>

#include <QString>
#include <QtGlobal>

#include "shared/text_log.h"

namespace launcher {

namespace {

std::atomic<QtMessageHandler> g_previous{nullptr};
bool g_routed = false;
// A message raised while one is being logged (by the log itself) goes to the previous handler.
thread_local bool t_logging = false;

void LogQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!t_logging) {
    t_logging = true;
    const LONG level = type == QtDebugMsg || type == QtInfoMsg ? TextLog::kDetail : TextLog::kNormal;
    TextLog::Write(level, u"Qt", qFormatLogMessage(type, context, message));
    t_logging = false;
    if (type != QtFatalMsg) return;
  }
  if (const QtMessageHandler previous = g_previous.load()) previous(type, context, message);
}

}  // namespace

void RouteQtMessagesToLog() {
  if (g_routed) return;
  g_routed = true;
  g_previous = qInstallMessageHandler(LogQtMessage);
}

void RestoreQtMessages() {
  if (!g_routed) return;
  g_routed = false;
  qInstallMessageHandler(g_previous.load());
}

}  // namespace launcher
