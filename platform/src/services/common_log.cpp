/*
 * Turns a variadic call into a record and an argument list for Log::WriteLine; both live only
 * until the call returns.
 */
#include "common_log.h"

#include <cstdarg>
#include <ctime>

#include "common/log.h"
#include "port/messages.h"
#include "port/process_info.h"

namespace services {

void commonLog(const char16_t* sourceFile, LONG line, const char16_t* function, LONG level, const char16_t* tag,
               const char16_t* format, ...) {
  tagLogRecord record;
  record.level = level;
  record.line = line;
  record.threadId = GetCurrentThreadId();
  record.tick = GetTickCount();
  record.time = std::time(nullptr);
  // The performance counter is read only from level 4 upwards; level 3, for example, stores 0.
  record.fineTime = level >= 4 ? port::performanceCounter() : 0;
  record.sourceFile = sourceFile;
  record.function = function;
  va_list args;
  va_start(args, format);
  Log::WriteLine(&record, tag, format, args);
  va_end(args);
}

}  // namespace services
