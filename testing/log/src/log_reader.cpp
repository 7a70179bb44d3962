/*
 * Turns the bytes of a log into entries by walking records that lie back to back, each starting
 * with its own length. A record has fixed header fields, then function, tag, text and extra bytes
 * found through offsets in the header. The length and the offsets are checked before the fields
 * are read, because the read helper does no bounds check. The first bad record ends the walk, and
 * the entries decoded before it are still returned.
 */
#include "testing/log_reader.h"

#include <QFile>
#include <QtEndian>

#include "common/log_file_format.h"

namespace testing_log {

namespace {

// The caller must make sure that the whole T lies inside the record.
template <typename T>
T read(const QByteArray& record, qsizetype at) {
  return qFromLittleEndian<T>(record.constData() + at);
}

// Reads a zero-terminated UTF-16 text from `at`, never past `end`.
QString readText(const QByteArray& record, qsizetype at, qsizetype end, bool scrambled) {
  QString text;
  // Both bytes of a unit must lie before the end: from 10 to 13 the unit at 10 is read, and the
  // odd byte at 12 is left out.
  for (qsizetype j = 0; at + 1 < end; at += 2, ++j) {
    char16_t c = read<std::uint16_t>(record, at);
    // The key position counts from the start of this text, not of the record. Unscrambling comes
    // before the zero test, so the terminator is recognised in its plain form.
    if (scrambled) c ^= LogFile::kScramble[j % LogFile::kScramble.size()];
    if (c == 0) break;
    text.append(QChar(c));
  }
  return text;
}

}  // namespace

std::vector<LogEntry> decodeLog(const QByteArray& bytes, bool* complete) {
  std::vector<LogEntry> entries;
  qsizetype at = 0;
  // Stays true for empty input, which gives no entries and counts as complete.
  bool ok = true;
  while (at < bytes.size()) {
    if (bytes.size() - at < LogFile::kHeaderSize) {
      ok = false;
      break;
    }
    const std::uint32_t length = read<std::uint32_t>(bytes, at);
    // The minimum also keeps the walk moving, since a length of 0 would leave it on the same
    // record for good. A length of 130 is refused because 130 % 4 is 2.
    if (length < LogFile::kHeaderSize || length > LogFile::kMaxRecordSize || length % 4 != 0 ||
        length > static_cast<std::uint32_t>(bytes.size() - at)) {
      ok = false;
      break;
    }
    const QByteArray record = bytes.mid(at, length);
    const auto functionAt = read<std::uint16_t>(record, LogFile::kFunctionOffset);
    const auto tagAt = read<std::uint16_t>(record, LogFile::kTagOffset);
    const auto textAt = read<std::uint16_t>(record, LogFile::kTextOffset);
    const auto extraAt = read<std::uint16_t>(record, LogFile::kExtraOffset);
    const auto extraLength = read<std::uint32_t>(record, LogFile::kExtraLength);
    // Function, tag and text must each take up some space, while the extra part may be empty.
    // Unused bytes at the end are accepted: extra at 200 with 5 bytes in a record of 208 ends at
    // 205.
    if (functionAt != LogFile::kHeaderSize || tagAt <= functionAt || textAt <= tagAt || extraAt <= textAt ||
        extraAt + extraLength > length) {
      ok = false;
      break;
    }
    LogEntry e;
    e.length = length;
    e.level = read<std::int32_t>(record, LogFile::kLevel);
    e.line = read<std::int32_t>(record, LogFile::kLine);
    e.processId = read<std::uint32_t>(record, LogFile::kProcessId);
    e.threadId = read<std::uint32_t>(record, LogFile::kThreadId);
    e.tick = read<std::uint32_t>(record, LogFile::kTick);
    e.time = read<std::int64_t>(record, LogFile::kTime);
    e.fineTime = read<std::int64_t>(record, LogFile::kFineTime);
    e.runId = read<std::uint32_t>(record, LogFile::kRunId);
    e.processStartTick = read<std::uint32_t>(record, LogFile::kProcessStartTick);
    // Two bytes per character; a name that fills its field without a terminator stops at the
    // field's end.
    e.module = readText(record, LogFile::kModuleName, LogFile::kModuleName + 2 * LogFile::kModuleNameChars, false);
    e.sourceFile = readText(record, LogFile::kSourceFile, LogFile::kSourceFile + 2 * LogFile::kSourceFileChars, false);
    e.function = readText(record, functionAt, tagAt, false);
    e.tag = readText(record, tagAt, textAt, true);
    e.text = readText(record, textAt, extraAt, true);
    e.extra = record.mid(extraAt, extraLength);
    entries.push_back(std::move(e));
    // Advances by the stated length rather than to the end of the extra bytes, so padding is
    // skipped.
    at += length;
  }
  if (complete) *complete = ok;
  return entries;
}

std::vector<LogEntry> readLogFile(const QString& path, bool* complete) {
  QFile file(path);
  // A file that cannot be opened reports incomplete, whereas an empty one reports complete; both
  // give no entries.
  if (!file.open(QIODevice::ReadOnly)) {
    if (complete) *complete = false;
    return {};
  }
  return decodeLog(file.readAll(), complete);
}

QStringList failedLookUps(const std::vector<LogEntry>& entries) {
  QStringList texts;
  for (const LogEntry& entry : entries)
    if (entry.tag == QStringLiteral("LookUp")) texts << entry.text;
  return texts;
}

}  // namespace testing_log
