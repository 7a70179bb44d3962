/*
 * Answers questions about the running process from /proc, the dynamic linker and the system
 * clocks: its program file, arguments, age, exports and user. ProgramFilePath is the common
 * reference, used both to recognise the program's own symbols and to name its module when the
 * linker gives no name.
 */
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "port/process_info.h"

namespace port {

QString ProgramFilePath() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

QStringList ProcessArguments() {
  if (QCoreApplication::instance()) return QCoreApplication::arguments();
  QFile file(QStringLiteral("/proc/self/cmdline"));
  QStringList arguments;
  if (!file.open(QIODevice::ReadOnly)) return arguments;
  const QByteArray all = file.readAll();
  for (const QByteArray& part : all.split('\0')) arguments << QString::fromLocal8Bit(part);
  // Each argument ends in a NUL, so "a", NUL, "b", NUL splits into "a", "b" and an empty part that
  // is no argument.
  if (!arguments.isEmpty() && arguments.last().isEmpty() && all.endsWith('\0')) arguments.removeLast();
  return arguments;
}

std::uint32_t ProcessElapsedMs() {
  // Field 22 of /proc/self/stat: start time in clock ticks after boot.
  QFile file(QStringLiteral("/proc/self/stat"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray stat = file.readAll();
  const qsizetype close = stat.lastIndexOf(')');  // the command name may hold spaces
  if (close < 0) return 0;
  // Skipping the parenthesis and the space puts field 3 at index 0, so field 22 is at index 19 and
  // at least 20 parts are needed.
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  if (fields.size() < 20) return 0;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0) return 0;
  const double startSeconds = fields[19].toDouble() / double(ticksPerSecond);
  timespec now{};
  // The boot clock counts suspended time, as the start time does. At 100 ticks per second, a start
  // of 12345 ticks is 123.45 s after boot; at 125.45 s the result is about 2000 ms.
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double elapsed = double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startSeconds;
  return elapsed > 0 ? static_cast<std::uint32_t>(elapsed * 1000.0) : 0;
}

bool ProgramExportsSymbol(const char* name) {
  void* self = dlopen(nullptr, RTLD_LAZY);
  if (!self) return false;
  void* symbol = dlsym(self, name);
  dlclose(self);
  if (!symbol) return false;
  // dlsym searches the global scope; only the program's own export counts.
  Dl_info info{};
  if (!dladdr(symbol, &info) || !info.dli_fname) return false;
  const QString file = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
  return !file.isEmpty() ? file == ProgramFilePath() : info.dli_fname[0] == '\0';
}

QString ModuleFileOfAddress(const void* address, std::uintptr_t* offset) {
  Dl_info info{};
  if (!address || !dladdr(address, &info) || !info.dli_fname) return {};
  // The offset is counted from the module's load base, so it does not depend on where the module
  // was loaded.
  if (offset) *offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  QString file = QFile::decodeName(info.dli_fname);
  // The program's own entry may carry an empty name.
  return file.isEmpty() ? ProgramFilePath() : file;
}

bool RunsAsRoot() { return ::geteuid() == 0; }

std::int64_t PerformanceCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace port
