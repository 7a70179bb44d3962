// Decodes the records of a log file, so tests can check what the log wrote.
#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testing_log {

struct LogEntry {
  std::uint32_t length = 0;
  std::int32_t level = 0;
  std::int32_t line = 0;
  std::uint32_t processId = 0;
  std::uint32_t threadId = 0;
  std::uint32_t tick = 0;
  std::int64_t time = 0;
  std::int64_t fineTime = 0;
  std::uint32_t runId = 0;
  std::uint32_t processStartTick = 0;
  QString module;
  QString sourceFile;
  QString function;
  QString tag;
  QString text;
  QByteArray extra;
};

// Every record of `bytes`; `complete` tells whether the bytes ended exactly after a
// well-formed record (false at the first damaged one, which ends the decoding).
std::vector<LogEntry> decodeLog(const QByteArray& bytes, bool* complete = nullptr);
std::vector<LogEntry> readLogFile(const QString& path, bool* complete = nullptr);

// The platform core's reports of look-ups it could not answer, in log order: each text is
// "<service|object> <identifier in braces> <not configured|not made>".
QStringList failedLookUps(const std::vector<LogEntry>& entries);

}  // namespace testing_log
