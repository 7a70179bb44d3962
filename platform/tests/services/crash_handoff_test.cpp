// A fatal signal hands the crash block to the reporter beside the program (when there is
// one), writes the queued log records and ends the process with exit code 4660.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "common/log.h"
#include "crash_handoff.h"
#include "shared/module_log.h"
#include "testing/log_reader.h"

namespace {

constexpr int kExitStatus = services::kCrashExitCode & 0xFF;  // what a Linux exit status keeps

// Runs in the child process of a death test. The data home has to be set before the log begins,
// because the log file is created below it, and the handoff has to be installed before the signal
// is raised. The log is never ended here, so the queued record can reach the file only through the
// crash handling.
[[noreturn]] void crashWithLog(const QString& dataHome, const QString& reporterFolder) {
  qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
  Log::Begin();
  ModuleLog::Write(u"-", 1, u"--", 2, u"Crash", u"queued before the crash %d", 7);
  services::CrashInfo info;
  info.texts[0] = QStringLiteral("ZV");
  info.codeAddress = -1;
  services::InstallCrashHandoff(info, reporterFolder);
  Log::SetExceptionHandler(12345, QString(80, u'a'));
  std::raise(SIGSEGV);
  // Reached only if the signal handler returns. The process then ends in a way other than the
  // expected exit code, and the test fails.
  std::abort();
}

QString logFileIn(const QString& dataHome) {
  const QDir logs(dataHome + QStringLiteral("/ZV/Logs"));
  const QStringList files = logs.entryList({QStringLiteral("*.KVQ")});
  return files.isEmpty() ? QString() : logs.filePath(files.first());
}

TEST(CrashHandoffDeathTest, WithoutReporterTheLogIsWrittenAndTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folders
  QTemporaryDir home;
  QTemporaryDir emptyFolder;
  EXPECT_EXIT(crashWithLog(home.path(), emptyFolder.path()), ::testing::ExitedWithCode(kExitStatus), "");
  const auto entries = testing_log::readLogFile(logFileIn(home.path()));
  // The log's own opening record and the one queued before the crash.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, QStringLiteral("====Log Beg===="));
  EXPECT_EQ(entries[1].text, QStringLiteral("queued before the crash 7"));
}

TEST(CrashHandoffDeathTest, ReporterBesideTheProgramGetsTheBlock) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folders
  QTemporaryDir home;
  QTemporaryDir programFolder;
  const QString reporter = programFolder.filePath(QStringLiteral("Crashpost"));
  QFile script(reporter);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\necho \"$0 $@\" > \"$(dirname \"$0\")/args.txt\"\n");
  script.close();
  script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  EXPECT_EXIT(crashWithLog(home.path(), programFolder.path()), ::testing::ExitedWithCode(kExitStatus), "");
  QFile args(programFolder.filePath(QStringLiteral("args.txt")));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  const QString line = QString::fromUtf8(args.readAll()).trimmed();
  // Dropping everything up to the first space removes the script's path, which leaves one argument
  // of five fields separated by colons. The fourth is hexadecimal, the fifth decimal.
  const QStringList parts = line.section(u' ', 1).split(u':');
  ASSERT_EQ(parts.size(), 5) << line.toStdString();
  EXPECT_EQ(parts[0], QStringLiteral("/buginfo"));
  bool ok = false;
  EXPECT_NE(parts[3].toULongLong(&ok, 16), 0u);  // the block's address
  EXPECT_TRUE(ok);
  EXPECT_GT(parts[4].toUInt(&ok), 0u);  // the crashing process
  EXPECT_TRUE(ok);
  EXPECT_EQ(testing_log::readLogFile(logFileIn(home.path())).size(), 2u);
}

// Installs the handoff in the test process itself and reads the block without a crash, which is
// why the signal handlers are put back at the end.
TEST(CrashHandoff, BlockKeepsTheAccountCut) {
  services::CrashInfo info;
  info.texts[0] = QStringLiteral("ZV");
  info.texts[1] = QStringLiteral("1.0");
  info.value7 = 321;
  info.flag8 = TRUE;
  info.codeAddress = -1;
  QTemporaryDir none;
  ASSERT_TRUE(services::InstallCrashHandoff(info, none.path()));
  services::SetCrashAccount(777, QString(80, u'x'));
  const QByteArray block = services::CrashBlockSnapshot();
  // Covers the highest offset read below, the byte at 1520.
  ASSERT_GE(block.size(), 1528);
  const auto word = [&](int at) { return qFromLittleEndian<std::uint32_t>(block.constData() + at); };
  EXPECT_EQ(word(0), static_cast<std::uint32_t>(block.size()));
  EXPECT_EQ(word(28), 777u);
  EXPECT_EQ(word(1368), 1u);
  EXPECT_EQ(word(1516), 321u);
  EXPECT_EQ(block[1520], 1);
  // Reads up to the terminating zero. The account field starts at 1372 and the next value read is
  // at 1492, which leaves 120 bytes: 59 UTF-16 characters and the terminator. The 80 characters
  // given are cut to that.
  const QString account = QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData() + 1372));
  EXPECT_EQ(account, QString(59, u'x'));
  // The word at 1492 is not the text but its offset from the start of the block.
  const QString text1 = QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData() + word(1492)));
  EXPECT_EQ(text1, QStringLiteral("ZV"));
  // Leave fatal signals to the test framework again.
  for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS}) std::signal(s, SIG_DFL);
}

}  // namespace
