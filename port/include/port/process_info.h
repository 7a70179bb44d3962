// Facts about the running process that the system's log and crash hand-off record: the
// program file, its arguments, how long the process has run, which module holds an address.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "port/visibility.h"

namespace port {

// Full path of the running executable (empty when unknown).
ZV_API QString ProgramFilePath();
// The process's command line, program first (from the Qt application when one exists).
ZV_API QStringList ProcessArguments();
// Milliseconds since the process was created.
ZV_API std::uint32_t ProcessElapsedMs();
// True when the program file itself (not a library) exports `name`.
ZV_API bool ProgramExportsSymbol(const char* name);
// Path of the loaded module (program or library) that contains `address`, and the
// address's offset within it; empty when no module holds it.
ZV_API QString ModuleFileOfAddress(const void* address, std::uintptr_t* offset = nullptr);
// True when the process acts with root's rights: its effective user is root, whoever started it.
ZV_API bool RunsAsRoot();
// The high-resolution counter (nanoseconds of the monotonic clock).
ZV_API std::int64_t PerformanceCounter();

}  // namespace port
