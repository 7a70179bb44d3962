// The launcher's own log lines, as the log file keeps them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "startup_services.h"
#include "testing/log_reader.h"

using namespace Qt::StringLiterals;

namespace launcher {
namespace {

TEST(LauncherLog, RecordsCarryTimeTickAndThread) {
  QTemporaryDir dir;
  const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
  StartupServices services = RealServices();
  services.logBegin();
  services.log(u"PerfLog"_s, u"exit at 50%s"_s);
  services.logEnd();
  if (wasSet)
    qputenv("XDG_DATA_HOME", saved);
  else
    qunsetenv("XDG_DATA_HOME");

  const auto entries = testing_log::readLogFile(dir.filePath(u"ZV/Logs/launcher_tests.KVQ"_s));
  const auto line = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.tag == u"PerfLog"_s; });
  ASSERT_NE(line, entries.end());
  EXPECT_EQ(line->text, u"exit at 50%s"_s);  // a '%' in the text is never a format
  EXPECT_GT(line->time, 1600000000);
  EXPECT_NE(line->tick, 0u);
  EXPECT_NE(line->threadId, 0u);
}

}  // namespace
}  // namespace launcher
