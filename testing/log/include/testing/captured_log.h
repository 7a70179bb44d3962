// The process log, written into a temporary data folder of the test's own while the object
// lives, and read back. The test program links Common (the process log) itself.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include "common/log.h"
#include "testing/log_reader.h"

namespace testing_log {

class CapturedLog {
 public:
  CapturedLog() : m_savedHome(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    Log::Begin();
  }
  ~CapturedLog() { end(); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // Ends the log and answers its records (none, and a failure, unless it wrote one file).
  std::vector<LogEntry> entries() {
    end();
    const QDir logs(m_home.filePath(QStringLiteral("ZV/Logs")));
    const QStringList files = logs.entryList({QStringLiteral("*.KVQ")});
    if (files.size() == 1) return readLogFile(logs.filePath(files.first()));
    ADD_FAILURE() << "the log wrote " << files.size() << " files";
    return {};
  }

 private:
  void end() {
    if (m_ended) return;
    m_ended = true;
    Log::End();
    if (m_savedHome.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", m_savedHome);
  }

  QTemporaryDir m_home;
  QByteArray m_savedHome;
  bool m_ended = false;
};

}  // namespace testing_log
