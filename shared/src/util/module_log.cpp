/*
 * Collects the place, level, thread and time of a call in a record and passes it on with the still
 * unexpanded format and arguments.
 */
#include "shared/module_log.h"

#include <chrono>
#include <cstdarg>
#include <ctime>

#include "common/log.h"
#include "port/messages.h"

namespace ModuleLog {

void Write(const char16_t* file, LONG line, const char16_t* function, LONG level, const char16_t* tag,
           const char16_t* format, ...) {
  tagLogRecord record;
  record.level = level;
  record.line = line;
  record.threadId = GetCurrentThreadId();
  record.tick = GetTickCount();
  record.time = INT64(std::time(nullptr));
  // The steady clock is good only for differences between records, not as a time of day.
  if (level >= 4) record.fineTime = std::chrono::steady_clock::now().time_since_epoch().count();
  record.sourceFile = file;
  record.function = function;
  va_list args;
  va_start(args, format);
  Log::WriteLine(&record, tag, format, args);
  va_end(args);
}

}  // namespace ModuleLog
