// renewkit: started by the client with six arguments, it checks the launch password and runs
// one upgrade window.
#include <thread>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

#include "client_exit_request.h"
#include "modules_manage.h"
#include "renewkit/upgrade_settings.h"
#include "unfinished_exit.h"
#include "upgrade_log.h"
#include "upgrade_window.h"

using namespace renewkit;

namespace {

constexpr char16_t kOwnVersion[] = u"8, 1, 22, 0";

}  // namespace

// Reads the settings before it compares the passwords and opens the window only when they match.
// It returns 0 in both cases, so the exit code does not tell a refused start from a finished run.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString ownFile = QCoreApplication::applicationFilePath();
  const UpgradeFolders folders =
      UpgradeFolders::ForProgram(ownFile, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  UpgradeLog log(folders.LogFolder());
  SetProcessLog(&log);
  Log(QStringLiteral("-------------------------START APP(selfver:%1)-----------------------")
          .arg(QString::fromUtf16(kOwnVersion)));
  Log(QStringLiteral("Working thread times(1)"));
  // The first argument is the program's own path, so it is dropped before parsing.
  const CommandLine line = CommandLine::Parse(app.arguments().mid(1));
  UpgradeSettings settings;
  settings.ReadPlatformTexts(folders.InstallationTexts());
  // The user's own settings replace the installation's, as they do for the client.
  if (const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); !config.isEmpty())
    settings.ReadPlatformTexts(config + QStringLiteral("/zv/netcfg.tdc"));
  settings.ReadSettingsFile(folders.SettingsFile());
  if (line.password != settings.launchPassword) {
    Log(QStringLiteral("分析启动密码失败"));
    // `log` is a local of main, so the process-wide pointer to it is cleared before it is
    // destroyed.
    SetProcessLog(nullptr);
    return 0;
  }
  Log(QStringLiteral("开始创建主界面..."));
  // One set of call-backs goes to both the manager and the window. startDetached lets a started
  // program outlive this process.
  UpgradeActions actions;
  actions.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  actions.start = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
  actions.requestExit = RequestClientExit;
  actions.endProcess = EndUnfinished;
  {
    // The inner block destroys both objects while the log is still set. The window is given the
    // manager, so it is declared second and destroyed first.
    CModulesManage manager(folders, settings, ownFile, actions);
    CAutoCDDlg window(manager, line, actions, settings.siteUrl);
    (void)window.DoModal();
  }
  Log(QStringLiteral("升级 end!(ExitInstance)"));
  SetProcessLog(nullptr);
  return 0;
}
