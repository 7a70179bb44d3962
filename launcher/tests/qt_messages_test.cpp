// Qt's messages go to the process log while it is open, not to the terminal.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>

#include "qt_messages.h"
#include "testing/captured_log.h"

using namespace Qt::StringLiterals;

namespace launcher {
namespace {

Q_LOGGING_CATEGORY(engineContext, "qt.webenginecontext")

// What reached the handler in place before the launcher's (the terminal, in the program).
QStringList& terminal() {
  static QStringList lines;
  return lines;
}

void printOnTerminal(QtMsgType, const QMessageLogContext&, const QString& message) { terminal() << message; }

TEST(QtMessages, GoToTheLogInsteadOfTheTerminalUntilRestored) {
  terminal().clear();
  const QtMessageHandler before = qInstallMessageHandler(printOnTerminal);
  testing_log::CapturedLog log;
  RouteQtMessagesToLog();
  qWarning("Attribute Qt::AA_ShareOpenGLContexts must be set before QCoreApplication is created.");
  qCWarning(engineContext) << "Init Parameters:";
  qDebug("a detail");
  RestoreQtMessages();
  qWarning("the log closes");
  qInstallMessageHandler(before);

  EXPECT_EQ(terminal(), QStringList{u"the log closes"_s});
  QStringList logged;
  for (const auto& entry : log.entries())
    if (entry.tag == u"Qt"_s) logged << entry.text;
  // A debug line is a detail, which the log keeps only when asked for more (/loglevel:3).
  EXPECT_EQ(logged,
            (QStringList{u"Attribute Qt::AA_ShareOpenGLContexts must be set before QCoreApplication is created."_s,
                         u"qt.webenginecontext: Init Parameters:"_s}));
}

}  // namespace
}  // namespace launcher
