/*
 * Checks that ClientProcesses finds and ends programs by their whole file name, without regard to
 * case, and leaves those outside the given install root alone. The fixture starts real processes
 * from files in a temporary folder, and TearDown ends those that still run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "client_processes.h"
#include "port/local_server.h"

namespace renewkit {
namespace {

// Dummy companion programs: copies of sleep under the names a test needs.
class CompanionProcesses : public ::testing::Test {
 protected:
  void TearDown() override {
    for (QProcess* process : m_processes) {
      process->kill();
      // Waits for the end so that the object is not deleted while its process runs, and so that
      // m_dir removes its files afterwards.
      process->waitForFinished();
      delete process;
    }
  }
  QProcess* start(const QString& path) {
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
    auto* process = new QProcess;
    process->start(path, {QStringLiteral("60")});
    EXPECT_TRUE(process->waitForStarted());
    m_processes.append(process);
    return process;
  }
  QString root() const { return m_dir.filePath(QStringLiteral("inst")); }

  QTemporaryDir m_dir;
  QList<QProcess*> m_processes;
};

TEST_F(CompanionProcesses, OnlyWholeNamesInTheInstallRootAreEnded) {
  QProcess* upper = start(root() + QStringLiteral("/bin/OMBRIX.EXE"));
  QProcess* longer = start(root() + QStringLiteral("/bin/Ombrix.exe.bak"));
  QProcess* outside = start(m_dir.filePath(QStringLiteral("elsewhere/Ombrix.exe")));
  const ClientProcesses processes(root(), [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); });
  // OMBRIX.EXE differs in case alone and matches; Ombrix.exe.bak merely begins with the name, and
  // the third file has the right name in the wrong folder.
  const std::vector<DWORD> found = processes.Find(QStringLiteral("Ombrix.exe"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], DWORD(upper->processId()));

  processes.Kill(QStringLiteral("Ombrix.exe"));
  EXPECT_TRUE(upper->waitForFinished(30000));
  EXPECT_EQ(longer->state(), QProcess::Running);
  EXPECT_EQ(outside->state(), QProcess::Running);
  EXPECT_TRUE(port::ProcessExists(DWORD(longer->processId())));
}

}  // namespace
}  // namespace renewkit
