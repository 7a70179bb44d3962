// Runs a command as a user starts the client (scripts/run, which builds the client before it
// starts it) in a home of its own, on the X server of DISPLAY with no window manager, and waits
// until the client's sign-in window shows there; then ends the command and everything it
// started. `zv_run_check <command> [arguments]`: exit status 0 once the window showed, 1 when
// the command ended first (or the limit, which only guards against a hang, passed).
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "support/client_process.h"
#include "support/x_screen.h"
#include "testing/e2e/test_home.h"

namespace {

// The command builds the client first: a cold build on a small machine takes most of an hour.
constexpr int kLimitMs = 3 * 60 * 60 * 1000;

// Ends the command's process group: the command, the client and the service it started.
void EndGroup(QProcess& command) {
  const pid_t group = pid_t(command.processId());
  if (group <= 0) return;
  (void)::kill(-group, SIGTERM);
  if (!command.waitForFinished(30000)) (void)::kill(-group, SIGKILL);
  (void)command.waitForFinished(30000);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.isEmpty()) {
    std::fputs("usage: zv_run_check <command> [arguments]\n", stderr);
    return 2;
  }
  e2e::XScreen screen;
  if (!screen.ok()) {
    std::fputs("zv_run_check: no X server\n", stderr);
    return 1;
  }
  e2e::TestHome home;
  QProcessEnvironment environment = home.environment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  QProcess command;
  command.setProcessEnvironment(environment);
  command.setProcessChannelMode(QProcess::ForwardedChannels);
  command.setStandardInputFile(QProcess::nullDevice());
  command.setChildProcessModifier([] { (void)::setpgid(0, 0); });
  command.start(arguments.first(), arguments.mid(1));
  if (!command.waitForStarted()) {
    std::fprintf(stderr, "zv_run_check: %s does not start\n", qPrintable(arguments.first()));
    return 1;
  }
  // The X server is asked twice a second: the build before the start takes many minutes.
  const QString signIn = QString::fromUtf16(e2e::kLoginWindow);
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (screen.ShownTitles().contains(signIn)) loop.exit(0);
  });
  QObject::connect(&command, &QProcess::finished, &loop, [&] { loop.exit(1); });
  QTimer::singleShot(kLimitMs, &loop, [&] { loop.exit(1); });
  look.start(500);
  const bool showed = loop.exec() == 0;
  EndGroup(command);
  std::fprintf(stderr, "zv_run_check: %s\n", showed ? "the client showed its sign-in window" : "no sign-in window");
  return showed ? 0 : 1;
}
