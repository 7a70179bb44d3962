// The process log: a binary file of records with scrambled texts, written by the thread
// that logs, and the hand-off of a crash to the outside crash reporter.
#pragma once

#include <cstdarg>

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"

class QString;

// What a module's log writer fills and hands to Log::WriteLine. The first twelve 32-bit
// words (through fineTime) are copied into the file record.
struct tagLogRecord {
  DWORD reserved0 = 0;  // the log puts the record length here in the file
  LONG level = 0;       // smaller is more important: 2 ordinary, 3 detail
  LONG line = 0;
  DWORD reserved1 = 0;  // the log puts the process id here in the file
  DWORD threadId = 0;
  DWORD tick = 0;
  DWORD extraLength = 0;
  DWORD reserved2 = 0;
  INT64 time = 0;      // seconds since 1970 (UTC)
  INT64 fineTime = 0;  // high-resolution counter for levels of 4 and above, else 0
  const void* extra = nullptr;
  const char16_t* sourceFile = nullptr;
  const char16_t* function = nullptr;
  std::uintptr_t callerAddress = 0;  // filled by Log::WriteLine
};

namespace Log {

// Creates the process log (reading "/N", "/loglevel:" and "/logbuf:" from the command line)
// and writes "====Log Beg====". 1.
ZV_API BOOL Begin();
// Writes "====Log End====", flushes and destroys the log. 1.
ZV_API BOOL End();
// Formats (printf conventions over UTF-16: %s is a wide text, %S a narrow one, %ld and %lu
// are 32-bit, %I64d and %lld 64-bit) and queues one record when its level passes.
ZV_API void WriteLine(tagLogRecord* record, const char16_t* tag, const char16_t* format, va_list args);
// Writes and frees every queued record.
ZV_API void Flush();
// Writes every queued record without freeing anything; safe to call while crashing.
void CrashFlush();
// Flushes, then turns flushing at the buffer limit on or off; returns the flag as 0 or 1.
BOOL SetAutoFlush(BOOL flag);
DWORD GetRunId();
// The tick count at which the process started.
DWORD GetProcessStartTick();
// The raw records of `runId` in `path` whose tag contains `tagPattern` (every tag when
// empty), at most the last `maxCount`, concatenated in file order.
ZV_TEST_API void ReadRecords(QByteArray& result, const QString& path, DWORD runId, const QString& tagPattern,
                             DWORD maxCount);

// Prepares the crash block and installs the fatal-signal handlers. `codeAddress` -1 marks
// the caller as the program itself, 0 leaves the module fields empty. Returns a non-zero
// handle when the handlers were installed.
ZV_API std::uintptr_t InstallCrashHandler(const QString& text1, const QString& text2, const QString& text3,
                                          const QString& text4, WORD value5, WORD value6, DWORD value7, BOOL flag8,
                                          BOOL flag9, DWORD value10, DWORD value11, std::intptr_t codeAddress);
// Installs the handlers again (another library may have replaced them) when the block exists.
ZV_API void InstallInvalidParameterHandler();
// Records the signed-in account for crash reports (and installs the handlers again).
ZV_API void SetExceptionHandler(DWORD uin, const QString& account);

}  // namespace Log
