// The built program as the client starts it: its own install root, settings, working folder
// and a fake https server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "port/codepage.h"
#include "testing/event_loop.h"
#include "testing/fake_http_server.h"
#include "testing/upgrade/package_builder.h"

namespace renewkit {
namespace {

using testing_support::FakeHttpServer;

// Each test gets a new fixture object, so the temporary tree, the server and the served files
// start fresh. The install tree is inst below the temporary folder, and the data home is data
// beside it.
class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.listenTls());
    ASSERT_TRUE(QDir().mkpath(bin()));
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/Data")));
    // The program runs from a copy in bin() because its install root is looked for around it: the
    // tests expect the plug-in in inst/bin and the version tag in inst/Data.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZV_RENEWKIT_PATH), bin() + QStringLiteral("/renewkit")));
    // The client: a program that notes that it was started.
    write(bin() + QStringLiteral("/zv"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/client-started\"\n");
    ASSERT_TRUE(
        QFile::setPermissions(bin() + QStringLiteral("/zv"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    write(root() + QStringLiteral("/Data/content.tdc"),
          "{\n\"UPGRADE_LAUNCH_PASSWORD\"=str:\"qrst\",\n\"UPGRADE_CA_FILE\"=str:\"" +
              FakeHttpServer::TestAuthorityFile().toUtf8() + "\",\n}\n");
    // The map is consulted at request time, so entries added after this call are served too. A
    // path that is not in the map gets a 404.
    m_server.setHandler([this](const FakeHttpServer::Request& r) {
      if (!m_files.contains(r.path)) return FakeHttpServer::Response{404, {}, {}};
      return FakeHttpServer::ranged(r, m_files.value(r.path));
    });
    CModuleInfo module;
    module.name = QStringLiteral("libplugin.so");
    module.installFolder = QStringLiteral("\\bin");
    // The module is served uncompressed, which is why the installed file can be compared directly
    // with the served bytes.
    module.isCompress = QStringLiteral("0");
    module.version = QStringLiteral("3.3");
    module.downAddress = m_server.url(QStringLiteral("/m/libplugin.so"));
    m_files.insert("/m/libplugin.so", "new plugin");
    // The list is built last because it carries the module's download address, which comes from
    // the server and must be set before the module is packed.
    m_files.insert("/list.zip",
                   testing_upgrade::VersionListBytes(QStringLiteral("3.3.0"), {module}, testing_upgrade::kShippedKey));
    write(working() + QStringLiteral("/Renewkit.ini"),
          "[System]\nPatchURL=" + m_server.url(QStringLiteral("/list.zip")).toUtf8() + "\nPatchVer=list.zip\n");
  }

  QString root() const { return m_dir.filePath(QStringLiteral("inst")); }
  QString bin() const { return root() + QStringLiteral("/bin"); }
  // The folder is created on every call, so a test can write or look here even before the program
  // has run.
  QString working() const {
    const QString folder = m_dir.filePath(QStringLiteral("data/ZV/ZV/Temp"));
    (void)QDir().mkpath(folder);
    return folder;
  }
  // A failed ASSERT_ returns from this helper alone. The test is marked as failed, but the caller
  // goes on.
  static void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  // The placeholder text keeps a file that cannot be opened apart from an empty one in a failed
  // comparison.
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Runs the program with the client's six arguments until it ends.
  void run(const QString& password, int mode) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Moves the working folder into the temporary tree, so that it becomes the data/ZV/ZV/Temp
    // that working() returns.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The copy no longer lies beside the libraries it was built with, so the loader is pointed at
    // the build folder.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QFileInfo(QStringLiteral(ZV_RENEWKIT_PATH)).path());
    program.setProcessEnvironment(environment);
    program.start(bin() + QStringLiteral("/renewkit"),
                  {QStringLiteral("zv"), QStringLiteral("4242"), password, QStringLiteral("1"), QStringLiteral("0"),
                   QString::number(mode)});
    ASSERT_TRUE(program.waitForStarted());
    // The fake server lives in this process, so the wait goes through runUntil instead of a
    // blocking waitForFinished().
    EXPECT_TRUE(testing_support::runUntil([&] { return program.state() == QProcess::NotRunning; }, 120000))
        << program.readAllStandardError().toStdString();
    // Reached after a timeout, since EXPECT_ does not return. The process must be gone before the
    // tests look at its files.
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
  }
  QByteArray log() const { return read(working() + QStringLiteral("/log/upgrade.log")); }

  QTemporaryDir m_dir;
  FakeHttpServer m_server;
  QMap<QByteArray, QByteArray> m_files;
};

TEST_F(ProgramRun, SilentRunInstallsAndRestartsTheClient) {
  run(QStringLiteral("qrst"), 16);
  EXPECT_EQ(read(bin() + QStringLiteral("/libplugin.so")), QByteArray("new plugin")) << log().toStdString();
  EXPECT_EQ(read(root() + QStringLiteral("/Data/RKVersion.tag")), QByteArray("3.3.0"));
  // The client is a separate process that may still be starting when the program has ended, so its
  // marker file is waited for.
  EXPECT_TRUE(
      testing_support::runUntil([&] { return QFileInfo::exists(bin() + QStringLiteral("/client-started")); }, 60000));
  // The password is never written to the log.
  EXPECT_TRUE(log().contains("Praram: zv 4242 *** 1 0 16")) << log().toStdString();
  EXPECT_FALSE(log().contains("qrst"));
}

// Mode 1 ends with the marker in the working folder: nothing is installed and the client is not
// started, unlike mode 16.
TEST_F(ProgramRun, DownloadOnlyRunLeavesTheMarker) {
  run(QStringLiteral("qrst"), 1);
  EXPECT_TRUE(QFileInfo::exists(working() + QStringLiteral("/RKUpGradeNexInstall.tag"))) << log().toStdString();
  EXPECT_FALSE(QFileInfo::exists(bin() + QStringLiteral("/libplugin.so")));
  EXPECT_FALSE(QFileInfo::exists(bin() + QStringLiteral("/client-started")));
}

TEST_F(ProgramRun, WrongPasswordEndsBeforeAnything) {
  run(QStringLiteral("QRST"), 16);  // differs in letter case only
  EXPECT_TRUE(port::FromCp936(log()).contains(QStringLiteral("分析启动密码失败")));
  // An empty request list shows that the password is checked before the version list is fetched.
  EXPECT_TRUE(m_server.requests().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(bin() + QStringLiteral("/libplugin.so")));
}

}  // namespace
}  // namespace renewkit
