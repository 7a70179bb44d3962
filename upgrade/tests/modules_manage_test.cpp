/*
 * Runs whole upgrades of CModulesManage against a local TLS server and a temporary install tree,
 * with a recording view in the window's place. A test calls serve for the modules it offers and
 * publish for the list and the settings file, then run, and checks the installed files, the saved
 * state, the requests and what the view was told. Sleeping, starting programs and asking the
 * client to exit are replaced by recorders, while running clients are real processes. The last
 * test covers the parsing of the command line.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <mutex>
#include <utility>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "folder_tree.h"
#include "modules_manage.h"
#include "state_files.h"
#include "testing/fake_http_server.h"
#include "testing/upgrade/package_builder.h"
#include "upgrade_view.h"
#include "worker_wait.h"

namespace renewkit {
namespace {

using testing_support::FakeHttpServer;

// The window's side as the worker sees it: records what it is told and answers questions.
class RecordingView : public UpgradeView {
 public:
  explicit RecordingView(CModulesManage& manager) : m_manager(manager) {}
  void Report(int progress, const QString& text) override {
    // The worker appends while it runs. The tests read the lists without the lock, which holds
    // because they do so after run has returned.
    const std::lock_guard guard(m_lock);
    reports.append({progress, text});
  }
  int Ask(int type, const QString& text) override {
    const std::lock_guard guard(m_lock);
    questions.append({type, text});
    return answer;
  }
  void OpenNotice() override {
    ++notices;
    m_manager.Continue();  // the user closed the client and pressed retry
  }
  void Finished(bool success, bool cancelled) override { finished = {success ? 1 : 0, cancelled ? 1 : 0}; }
  bool reported(const QString& text) const {
    return std::any_of(reports.begin(), reports.end(), [&](const auto& r) { return r.second == text; });
  }

  QList<std::pair<int, QString>> reports;
  QList<std::pair<int, QString>> questions;
  // Given to each question; in the test that offers to start the client it leads to the start.
  int answer = 6;
  std::atomic<int> notices{0};
  // Stays at -1 until Finished is called, so a run that never reported its end differs from a
  // failed one, which gives 0 and 0.
  std::pair<int, int> finished{-1, -1};

 private:
  CModulesManage& m_manager;
  std::mutex m_lock;
};

class UpgradeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.listenTls());
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/bin")));
    // Known content, so a test can tell the old upgrader from its replacement and find it again
    // under another name.
    writeFile(ownFile(), "old upgrader");
    m_folders = UpgradeFolders::ForProgram(ownFile(), m_dir.filePath(QStringLiteral("data")));
    m_settings.extraCaFile = FakeHttpServer::TestAuthorityFile();
    // The files are looked up when a request arrives, so a test may serve and publish after SetUp.
    // A path that was not served gives 404.
    m_server.setHandler([this](const FakeHttpServer::Request& r) {
      const QByteArray path = r.path;
      if (!m_files.contains(path)) return FakeHttpServer::Response{404, {}, {}};
      return FakeHttpServer::ranged(r, m_files.value(path));
    });
  }
  void TearDown() override {
    for (QProcess* process : m_running) {
      process->kill();
      // The processes have to end before their objects are deleted and before m_dir removes the
      // program files they run from.
      process->waitForFinished();
      delete process;
    }
  }

  QString root() const { return m_dir.filePath(QStringLiteral("inst")); }
  QString ownFile() const { return root() + QStringLiteral("/bin/renewkit"); }
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  // Puts the content on the server and returns its list entry. The module becomes part of an
  // upgrade when the entry is passed to publish. The /m/ prefix is what moduleRequests counts by.
  CModuleInfo serve(const QString& name, const QString& folder, const QByteArray& content, bool package = false) {
    CModuleInfo m;
    m.name = name;
    m.installFolder = folder;
    m.isCompress = package ? QStringLiteral("1") : QStringLiteral("0");
    m.version = QStringLiteral("8.2");
    m.downAddress = m_server.url(QStringLiteral("/m/") + name);
    m_files.insert("/m/" + name.toLatin1(), content);
    return m;
  }
  // Writes both the list on the server and the settings file that points to it. A listUrl changes
  // the address in the settings alone; the list is still served at /list.zip.
  void publish(const ModuleList& modules, const QString& listUrl = QString()) {
    m_files.insert("/list.zip",
                   testing_upgrade::VersionListBytes(QStringLiteral("8.2.0"), modules, testing_upgrade::kShippedKey));
    writeFile(
        m_folders.SettingsFile(),
        "[System]\nPatchURL=" + (listUrl.isEmpty() ? m_server.url(QStringLiteral("/list.zip")) : listUrl).toUtf8() +
            "\nPatchVer=list.zip\n");
  }
  // Runs one upgrade in `mode` for the client program "zv".
  bool run(int mode, RecordingView** viewOut = nullptr) {
    // Each run gets a new manager, while the folders, the served files and the recorded starts
    // remain. Two runs in one test therefore act like two starts of the program. The manager stays
    // in m_manager afterwards, so a test can go on calling it.
    m_manager = std::make_unique<CModulesManage>(m_folders, m_settings, ownFile(), actions());
    CommandLine line;
    line.clientProgram = QStringLiteral("zv");
    line.starterProcessId = 77;
    line.password = QStringLiteral("wtpz");
    line.autoStart = 1;
    line.clientWindow = 5;
    line.runMode = mode;
    m_manager->Init(line);
    m_view = std::make_unique<RecordingView>(*m_manager);
    // Points into m_view, so it is valid until the next run replaces the view.
    if (viewOut) *viewOut = m_view.get();
    return testing_upgrade::FinishBeside([this] { return m_manager->Run(m_view.get()); });
  }
  UpgradeActions actions() {
    UpgradeActions a;
    // Returns at once, so the manager's waits take no real time. m_onSleep lets a test change
    // something while the manager believes it is waiting.
    a.sleep = [this](int) {
      if (m_onSleep) m_onSleep();
    };
    a.start = [this](const QString& program, const QStringList& arguments) {
      // A start may be requested on the worker thread, so the list is locked. The program is
      // recorded and not launched, and the manager is told that it started.
      const std::lock_guard guard(m_startLock);
      m_starts.append({program, arguments});
      return true;
    };
    a.requestExit = [this](quint32 window) {
      m_exitRequests.append(window);
      return true;
    };
    return a;
  }
  ModuleList state() const {
    ModuleList modules;
    // Reads the state file with the key that publish uses for the list. A failed read marks the
    // test as failed but still returns the list.
    EXPECT_TRUE(ReadState(modules, m_folders.StateFile(), nullptr, testing_upgrade::kShippedKey));
    return modules;
  }
  // Counts requests and not modules: a module fetched in one segment takes two, the size query and
  // the range.
  int moduleRequests() const {
    return static_cast<int>(std::count_if(m_server.requests().begin(), m_server.requests().end(),
                                          [](const auto& r) { return r.path.startsWith("/m/"); }));
  }
  // Starts a long-running program file at `path` (a copy of sleep).
  void startProgram(const QString& path) {
    // The copy carries the file name a test needs, so the process looks like the client, the host
    // or a companion.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
    auto* process = new QProcess;
    process->start(path, {QStringLiteral("60")});
    ASSERT_TRUE(process->waitForStarted());
    m_running.append(process);
  }

  QTemporaryDir m_dir;
  FakeHttpServer m_server;
  QMap<QByteArray, QByteArray> m_files;
  UpgradeFolders m_folders;
  UpgradeSettings m_settings;
  std::unique_ptr<CModulesManage> m_manager;
  std::unique_ptr<RecordingView> m_view;
  std::mutex m_startLock;
  QList<std::pair<QString, QStringList>> m_starts;
  QList<quint32> m_exitRequests;
  QList<QProcess*> m_running;
  std::function<void()> m_onSleep;  // what happens meanwhile when the manager waits
};

TEST_F(UpgradeRun, SilentModeInstallsFilesAndPackagesAndRestartsTheClient) {
  publish({serve(QStringLiteral("zv"), QStringLiteral("\\bin"), "new client"),
           serve(QStringLiteral("plugin.pkg"), QStringLiteral("\\plugins"),
                 testing_upgrade::PackageBytes({{"lib\\a.so", "library a"}}), true)});
  RecordingView* view = nullptr;
  ASSERT_TRUE(run(CModulesManage::kModeSilentInstall, &view));
  EXPECT_EQ(readFile(root() + QStringLiteral("/bin/zv")), QByteArray("new client"));
  // The list and the package use backslashes, and the file has to end up in real subfolders:
  // \plugins with lib\a.so becomes plugins/lib/a.so below the root.
  EXPECT_EQ(readFile(root() + QStringLiteral("/plugins/lib/a.so")), QByteArray("library a"));
  for (const CModuleInfo& m : state()) EXPECT_EQ(m.installPending, 0) << m.name.toStdString();
  EXPECT_EQ(readFile(m_folders.VersionTagFile()), QByteArray("8.2.0"));
  EXPECT_FALSE(QFileInfo::exists(m_folders.Download()));
  ASSERT_EQ(m_starts.size(), 1);
  EXPECT_EQ(m_starts[0].first, root() + QStringLiteral("/bin/zv"));
  // A silent run asks nothing, yet it starts the client at its end.
  EXPECT_TRUE(view->questions.isEmpty());
  EXPECT_EQ(view->finished, std::make_pair(1, 0));
}

TEST_F(UpgradeRun, DownloadOnlyModeLeavesTheMarkerAndTheNextRunInstallsWithoutDownloading) {
  publish({serve(QStringLiteral("zv"), QStringLiteral("\\bin"), "new client")});
  ASSERT_TRUE(run(CModulesManage::kModeDownloadOnly));
  EXPECT_TRUE(QFileInfo::exists(m_folders.PendingMarker()));
  EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/bin/zv")));
  ASSERT_EQ(state().size(), 1);
  EXPECT_EQ(state()[0].downloadPending, 0);
  EXPECT_EQ(state()[0].installPending, 1);
  // Taken before the second run, so an unchanged count proves that the installation used the files
  // already downloaded.
  const int downloads = moduleRequests();

  RecordingView* view = nullptr;
  ASSERT_TRUE(run(CModulesManage::kModeSilentInstall, &view));
  EXPECT_EQ(moduleRequests(), downloads);
  EXPECT_EQ(readFile(root() + QStringLiteral("/bin/zv")), QByteArray("new client"));
  EXPECT_FALSE(QFileInfo::exists(m_folders.PendingMarker()));
}

// The new file is renamed into the running program's place: the program goes on from the file
// it started with, nothing is moved aside, and it still counts as the running client.
TEST_F(UpgradeRun, ShownModeWaitsForTheRunningClientAndReplacesItsFileBesideIt) {
  const QString client = root() + QStringLiteral("/bin/zv");
  startProgram(client);
  publish({serve(QStringLiteral("zv"), QStringLiteral("\\bin"), "new client")});
  RecordingView* view = nullptr;
  ASSERT_TRUE(run(CModulesManage::kModeNormal, &view));
  EXPECT_EQ(view->notices, 1);
  EXPECT_EQ(readFile(client), QByteArray("new client"));
  EXPECT_EQ(m_running[0]->state(), QProcess::Running);
  EXPECT_FALSE(QFileInfo::exists(client + QStringLiteral(".~")));
  EXPECT_FALSE(QFileInfo::exists(m_folders.GarbageList()));
  ASSERT_EQ(view->questions.size(), 1);
  // The client still runs, so the end is announced with an OK box and there is no offer to start
  // it.
  EXPECT_EQ(view->questions[0], std::make_pair(int(UpgradeView::kOkOnly), QStringLiteral("在线升级完毕！")));
  EXPECT_TRUE(m_starts.isEmpty());
}

// A silent install follows the client's own exit. The component host maps the client's
// libraries and ends a few seconds after the client: nothing is installed while it runs.
TEST_F(UpgradeRun, SilentModeInstallsOnlyOnceTheHostHasEnded) {
  startProgram(root() + QStringLiteral("/bin/spanhost"));
  publish({serve(QStringLiteral("zv"), QStringLiteral("\\bin"), "new client")});
  // The working folder must exist before the marker can be written. The marker stands in for an
  // earlier run that only downloaded, so that its removal can be checked below.
  CreateFolderTree(m_folders.working);
  writeFile(m_folders.PendingMarker(), {});
  RecordingView* view = nullptr;
  // No m_onSleep is set yet, so the host outlives the manager's waits and the run gives up.
  EXPECT_FALSE(run(CModulesManage::kModeSilentInstall, &view));
  EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/bin/zv")));
  EXPECT_TRUE(view->reported(QStringLiteral("安装失败！")));
  // Without the marker the next start does not hand the installation over again at once.
  EXPECT_FALSE(QFileInfo::exists(m_folders.PendingMarker()));
  // The client is started again even though nothing was installed, so the user is not left without
  // it.
  ASSERT_EQ(m_starts.size(), 1);
  EXPECT_EQ(m_starts[0].first, root() + QStringLiteral("/bin/zv"));

  // The host ends while the upgrade waits (the wait runs on the worker thread).
  m_starts.clear();
  const pid_t host = pid_t(m_running[0]->processId());
  m_onSleep = [host, ended = false]() mutable {
    // std::exchange returns the old value, so the kill happens on the first sleep and is not
    // repeated; after its end the process number could belong to another program.
    if (!std::exchange(ended, true)) (void)::kill(host, SIGKILL);
  };
  ASSERT_TRUE(run(CModulesManage::kModeSilentInstall, &view));
  EXPECT_EQ(readFile(root() + QStringLiteral("/bin/zv")), QByteArray("new client"));
  EXPECT_EQ(view->finished, std::make_pair(1, 0));
}

TEST_F(UpgradeRun, ShownModeOffersToStartTheClient) {
  publish({serve(QStringLiteral("zv"), QStringLiteral("\\bin"), "new client")});
  RecordingView* view = nullptr;
  ASSERT_TRUE(run(CModulesManage::kModeNormal, &view));
  // With no client running there is nothing to wait for, so the notice stays closed and the
  // closing question is whether to start the client.
  EXPECT_EQ(view->notices, 0);
  ASSERT_EQ(view->questions.size(), 1);
  EXPECT_EQ(view->questions[0],
            std::make_pair(int(UpgradeView::kYesNo), QStringLiteral("在线升级完毕，是否启动Zorvik？")));
  ASSERT_EQ(m_starts.size(), 1);
  EXPECT_EQ(m_starts[0].first, root() + QStringLiteral("/bin/zv"));
}

TEST_F(UpgradeRun, SelfReplacementComesFirstAndRelaunchesTheNewCopy) {
  // The upgrader stands second in the list and must still be handled first. The run then ends, and
  // a.so and b.so stay pending for the new copy to fetch and install.
  publish({serve(QStringLiteral("a.so"), QString(), "a"),
           serve(QStringLiteral("renewkit"), QStringLiteral("\\bin"), "new upgrader"),
           serve(QStringLiteral("b.so"), QString(), "b")});
  ASSERT_TRUE(run(CModulesManage::kModeNormal));
  EXPECT_EQ(readFile(ownFile()), QByteArray("new upgrader"));
  // The replaced program is kept beside the new one under a name with a leading tilde.
  EXPECT_EQ(readFile(root() + QStringLiteral("/bin/~renewkit")), QByteArray("old upgrader"));
  EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/a.so")));
  for (const CModuleInfo& m : state()) {
    const bool self = m.name == u"renewkit";
    EXPECT_EQ(m.installPending, self ? 0 : 1) << m.name.toStdString();
    EXPECT_EQ(m.downloadPending, self ? 0 : 1) << m.name.toStdString();
  }
  EXPECT_EQ(moduleRequests(), 2);  // size query and range of the upgrader only
  ASSERT_EQ(m_starts.size(), 1);
  EXPECT_EQ(m_starts[0].first, ownFile());
  // The new copy gets the same six arguments that run put into the command line, the last being
  // kModeNormal as 0, so it can carry on with the same task.
  EXPECT_EQ(m_starts[0].second, (QStringList{QStringLiteral("zv"), QStringLiteral("77"), QStringLiteral("wtpz"),
                                             QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0")}));
}

TEST_F(UpgradeRun, UnsafeAddressesAndListsStopBeforeAnythingIsFetched) {
  const struct {
    const char* what;
    bool plainList;
    CModuleInfo module;
    bool fetchesList;
  } cases[] = {
      {"http list address", true, serve(QStringLiteral("zv"), QString(), "x"), false},
      {"name leaving the folder", false, serve(QStringLiteral("../zv"), QString(), "x"), true},
      {"install folder leaving the root", false, serve(QStringLiteral("zv"), QStringLiteral("\\..\\..\\etc"), "x"),
       true},
  };
  for (const auto& c : cases) {
    QString listUrl;
    if (c.plainList)
      listUrl = m_server.url(QStringLiteral("/list.zip")).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    publish({c.module}, listUrl);
    RecordingView* view = nullptr;
    EXPECT_FALSE(run(CModulesManage::kModeSilentInstall, &view)) << c.what;
    EXPECT_EQ(moduleRequests(), 0) << c.what;
    ASSERT_FALSE(view->reports.isEmpty());
    EXPECT_EQ(view->reports.last().first, UpgradeView::kRetryProgress) << c.what;
    // The text says that fetching the version information failed. The last report must be a
    // different one, so a refusal is not passed off as a network failure.
    EXPECT_NE(view->reports.last().second, QStringLiteral("从服务器取版本信息失败！")) << c.what;
    EXPECT_TRUE(m_starts.isEmpty());
  }
}

TEST_F(UpgradeRun, UntrustedCertificateStopsTheRun) {
  // The server and its certificate are the same as in the other tests; leaving out the extra
  // authority is the one difference, so the stop comes from the certificate check.
  m_settings.extraCaFile.clear();
  publish({serve(QStringLiteral("zv"), QStringLiteral("\\bin"), "new client")});
  RecordingView* view = nullptr;
  EXPECT_FALSE(run(CModulesManage::kModeSilentInstall, &view));
  EXPECT_TRUE(view->reported(QStringLiteral("服务器证书校验失败，已停止升级！")));
  EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/bin/zv")));
  EXPECT_TRUE(m_starts.isEmpty());
}

TEST_F(UpgradeRun, ModuleWithPlainAddressIsNotDownloaded) {
  CModuleInfo m = serve(QStringLiteral("zv"), QStringLiteral("\\bin"), "new client");
  // The list itself still comes over https, so the run gets as far as the module and has to refuse
  // its address there.
  m.downAddress.replace(QStringLiteral("https:"), QStringLiteral("http:"));
  publish({m});
  RecordingView* view = nullptr;
  EXPECT_FALSE(run(CModulesManage::kModeSilentInstall, &view));
  EXPECT_EQ(moduleRequests(), 0);
  EXPECT_TRUE(view->reported(QStringLiteral("升级地址不是https，已停止升级！")));
  // The refusal counts as a failure and not as a cancel.
  EXPECT_EQ(view->finished, std::make_pair(0, 0));
}

TEST_F(UpgradeRun, AskingTheClientToExitRequestsFirstAndEndsCompanions) {
  startProgram(root() + QStringLiteral("/bin/zv"));
  startProgram(root() + QStringLiteral("/bin/Tellwa.exe"));
  // An empty list gives the run nothing to fetch or install, so it succeeds and leaves a manager
  // that knows the client's name and window.
  publish({});
  ASSERT_TRUE(run(CModulesManage::kModeDownloadOnly));  // sets up the manager for "zv", window 5
  EXPECT_TRUE(m_manager->IsClientRunning());
  EXPECT_TRUE(m_manager->AskClientToExit(false));
  // The recorded request does not reach the process, so the client goes on running after the first
  // call. The call with true is the one that ends it.
  EXPECT_EQ(m_exitRequests, QList<quint32>{5});
  EXPECT_TRUE(m_running[1]->waitForFinished(30000));    // the companion is ended
  EXPECT_EQ(m_running[0]->state(), QProcess::Running);  // the client is only asked
  EXPECT_TRUE(m_manager->AskClientToExit(true));
  EXPECT_TRUE(m_running[0]->waitForFinished(30000));
  EXPECT_FALSE(m_manager->IsClientRunning());
}

TEST(CommandLine, PositionalArgumentsWithMissingOnesEmpty) {
  const CommandLine full =
      CommandLine::Parse({QStringLiteral("zv"), QStringLiteral(" 12x"), QStringLiteral("wtpz"), QStringLiteral("1"),
                          QStringLiteral("-5"), QStringLiteral("16"), QStringLiteral("ignored")});
  // The number is read from " 12x" past the blank and up to the first character that is not a
  // digit; "abc" below has no digits and gives 0.
  EXPECT_EQ(full.starterProcessId, 12);
  EXPECT_EQ(full.runMode, 16);
  // Seven arguments went in and six come back, because what follows the run mode is dropped.
  EXPECT_EQ(full.Arguments().size(), 6);
  const CommandLine few = CommandLine::Parse({QStringLiteral("zv"), QStringLiteral("abc")});
  EXPECT_EQ(few.starterProcessId, 0);
  EXPECT_TRUE(few.password.isEmpty());
  EXPECT_EQ(few.runMode, 0);
  EXPECT_EQ(few.clientWindow, 0u);
}

}  // namespace
}  // namespace renewkit
