#include "shared/libav_log.h"

#include <cstdarg>

extern "C" {
#include <libavutil/log.h>
}

#include <QString>

#include "shared/text_log.h"

namespace LibavLog {

namespace {

void WriteToModuleLog(void* object, int level, const char* format, va_list args) {
  // What FFmpeg's own printing leaves out by default (verbose and debug lines) stays out.
  if (level > AV_LOG_INFO) return;
  char line[1024];
  // Each thread's lines start with the name of the object that wrote them.
  thread_local int printPrefix = 1;
  va_list copy;
  va_copy(copy, args);
  av_log_format_line2(object, level, format, copy, line, sizeof line, &printPrefix);
  va_end(copy);
  const QString text = QString::fromUtf8(line).trimmed();
  if (!text.isEmpty()) TextLog::Write(level <= AV_LOG_WARNING ? TextLog::kNormal : TextLog::kDetail, u"FFmpeg", text);
}

}  // namespace

void RouteToModuleLog() { av_log_set_callback(WriteToModuleLog); }

}  // namespace LibavLog
