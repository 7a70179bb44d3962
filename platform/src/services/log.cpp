// Common's exported log functions over the process's one logger.
#include <cstdlib>
#include <memory>
#include <mutex>

#include <QFile>
#include <QtEndian>

#include "common/log_file_format.h"
#include "crash_handoff.h"
#include "logger.h"
#include "port/messages.h"
#include "port/module.h"
#include "port/process_info.h"
#include "port/wformat.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace {

std::mutex g_loggerMutex;
std::shared_ptr<services::Logger> g_logger;

// Hands out a shared copy, so a logger in use on one thread outlives a Begin or End on another.
// The mutex covers just the copying, not the logging.
std::shared_ptr<services::Logger> CurrentLogger() {
  std::lock_guard lock(g_loggerMutex);
  return g_logger;
}

// Empties the pointer under the lock but leaves destruction to the caller, so the final file write
// happens with the mutex free.
std::shared_ptr<services::Logger> TakeLogger() {
  std::lock_guard lock(g_loggerMutex);
  return std::exchange(g_logger, nullptr);
}

void WriteGlobalLine(const char16_t* text) { ModuleLog::Write(u"-", __LINE__, u"--", 2, u"Global", u"%s", text); }

// After an earlier End the pointer is already null and this does nothing.
void EndAtExit() { TakeLogger().reset(); }

std::uint16_t Read16(const QByteArray& data, qsizetype at) {
  return qFromLittleEndian<std::uint16_t>(data.constData() + at);
}
std::uint32_t Read32(const QByteArray& data, qsizetype at) {
  return qFromLittleEndian<std::uint32_t>(data.constData() + at);
}

}  // namespace

namespace services {

// The crash path reaches the logger without taking the pointer's lock.
Logger* LoggerForCrash() { return g_logger.get(); }

}  // namespace services

namespace Log {

BOOL Begin() {
  // Begin may run repeatedly, but the exit handler must be registered once.
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(&EndAtExit); });
  services::LogOptions options;
  options.filePath = services::Logger::DefaultFilePath();
  options.arguments = port::ProcessArguments();
  options.noLog = port::ProgramExportsSymbol("__NoLog");
  auto logger = std::make_shared<services::Logger>(std::move(options));
  // A second Begin replaces the log; the old one writes what it holds first.
  std::shared_ptr<services::Logger> old;
  {
    std::lock_guard lock(g_loggerMutex);
    old = std::exchange(g_logger, std::move(logger));
  }
  // Dropped outside the lock, because destroying the last reference flushes to disk.
  old.reset();
  WriteGlobalLine(u"====Log Beg====");
  return TRUE;
}

BOOL End() {
  // Written before the logger is taken, since WriteLine drops lines when there is none.
  WriteGlobalLine(u"====Log End====");
  TakeLogger().reset();
  return TRUE;
}

void WriteLine(tagLogRecord* record, const char16_t* tag, const char16_t* format, va_list args) {
  const auto logger = CurrentLogger();
  if (!logger || logger->IsOff() || !record) return;
  // This has to be read here, in the function the client calls: deeper down it would name an
  // address inside this library. BuildRecord derives the module name from it.
  record->callerAddress = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  // Tested before formatting, so a filtered line costs no text building.
  if (!logger->Passes(record->level)) return;
  logger->Write(*record, tag, port::FormatWide(format, args));
}

void Flush() {
  if (const auto logger = CurrentLogger()) logger->Flush();
}

void CrashFlush() {
  if (services::Logger* logger = services::LoggerForCrash()) logger->CrashFlush();
}

BOOL SetAutoFlush(BOOL flag) {
  const auto logger = CurrentLogger();
  // Without a logger nothing is stored; the flag just comes back as TRUE or FALSE.
  return logger ? logger->SetAutoFlush(flag) : (flag ? TRUE : FALSE);
}

DWORD GetRunId() {
  const auto logger = CurrentLogger();
  return logger ? logger->RunId() : 0;
}

DWORD GetProcessStartTick() {
  const auto logger = CurrentLogger();
  // The same calculation as in the Logger constructor, so the answer is available before Begin and
  // after End.
  return logger ? logger->ProcessStartTick() : GetTickCount() - port::ProcessElapsedMs();
}

void ReadRecords(QByteArray& result, const QString& path, DWORD runId, const QString& tagPattern, DWORD maxCount) {
  result.clear();
  // Run id 0 means no run: the Logger constructor replaces a zero id by 1.
  if (runId == 0 || maxCount == 0) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  std::vector<QByteArray> kept;
  while (true) {
    // A record starts with its own length, which includes these four bytes; the rest is therefore
    // length - 4.
    const QByteArray lengthBytes = file.read(4);
    if (lengthBytes.size() < 4) break;
    const std::uint32_t length = Read32(lengthBytes, 0);
    // A record shorter than its header is damaged as well: nothing past it can be trusted.
    if (length < LogFile::kHeaderSize || length > LogFile::kMaxRecordSize) break;
    QByteArray record = lengthBytes + file.read(length - 4);
    if (static_cast<std::uint32_t>(record.size()) < length) break;
    const std::uint16_t tagAt = Read16(record, LogFile::kTagOffset);
    // The extra data may begin exactly at the end, which is how a record without any can look.
    // Function, tag and text each have at least a terminator and must begin inside.
    if (Read16(record, LogFile::kFunctionOffset) >= length || tagAt >= length ||
        Read16(record, LogFile::kTextOffset) >= length || Read16(record, LogFile::kExtraOffset) > length)
      break;
    if (Read32(record, LogFile::kRunId) != runId) continue;
    QString tag;
    // The scramble key restarts at the beginning of each text, as in PutText, and a second XOR
    // restores the character. The bound keeps both bytes of a damaged, unterminated tag inside the
    // record.
    for (qsizetype at = tagAt, j = 0; at + 1 < static_cast<qsizetype>(length); at += 2, ++j) {
      const char16_t c = Read16(record, at) ^ LogFile::kScramble[j % LogFile::kScramble.size()];
      if (c == 0) break;
      tag.append(QChar(c));
    }
    if (!tagPattern.isEmpty() && !tag.contains(tagPattern)) continue;
    kept.push_back(std::move(record));
    // Dropping the oldest keeps the latest matches: with maxCount 2, matches A, B, C give B, C.
    if (kept.size() > maxCount) kept.erase(kept.begin());
  }
  // Records are returned in file order and as stored, with tag and text still scrambled.
  for (const QByteArray& record : kept) result.append(record);
}

}  // namespace Log

namespace Log {

// Packs the arguments into one CrashInfo and passes it on. The result is a plain 1 or 0 in spite
// of its pointer-sized type.
std::uintptr_t InstallCrashHandler(const QString& text1, const QString& text2, const QString& text3,
                                   const QString& text4, WORD value5, WORD value6, DWORD value7, BOOL flag8, BOOL flag9,
                                   DWORD value10, DWORD value11, std::intptr_t codeAddress) {
  services::CrashInfo info;
  info.texts[0] = text1;
  info.texts[1] = text2;
  info.texts[2] = text3;
  info.texts[3] = text4;
  info.value5 = value5;
  info.value6 = value6;
  info.value7 = value7;
  info.flag8 = flag8;
  info.flag9 = flag9;
  info.value10 = value10;
  info.value11 = value11;
  info.codeAddress = codeAddress;
  // The reporter is started only from the program's own folder, never from the search path.
  return services::InstallCrashHandoff(info, port::ProgramFolder()) ? 1 : 0;
}

void InstallInvalidParameterHandler() { services::ReinstallCrashHandlers(); }

void SetExceptionHandler(DWORD uin, const QString& account) { services::SetCrashAccount(uin, account); }

}  // namespace Log
