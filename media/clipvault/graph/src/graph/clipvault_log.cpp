/*
 * Formats each log line once, then gives the same text to the module log and to an optional
 * observer.
 */
#include "graph/clipvault_log.h"

#include <cstdarg>
#include <mutex>

#include "port/wformat.h"
#include "shared/module_log.h"

namespace clipvault {
namespace {

std::mutex g_observerLock;
std::function<void(const QString&)> g_observer;  // under g_observerLock

}  // namespace

void Log(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const QString line = port::FormatWide(format, args);
  va_end(args);
  ModuleLog::Write(u"-", 0, u"--", 2, u"ClipvaultLog", u"%s", line.utf16());
  const std::lock_guard guard(g_observerLock);
  // Runs under the lock, so an observer must not call Log or ObserveLog itself.
  if (g_observer) g_observer(line);
}

void ObserveLog(std::function<void(const QString&)> observer) {
  const std::lock_guard guard(g_observerLock);
  g_observer = std::move(observer);
}

}  // namespace clipvault
