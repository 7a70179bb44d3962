// Giving memory the program no longer uses back to the system; the main window's memory
// timer calls it.
#pragma once

#include <optional>

#include <QByteArray>

#include "port/visibility.h"

namespace MiscUtil {

// Returns the free memory of the allocator's heaps to the system. Nothing happens while the
// process's memory figures cannot be read; they are asked for again at the next call.
ZV_TEST_API void TrimWorkingSet();

// The resident size in pages from the text of /proc/<pid>/statm (total, then resident, ...);
// nothing when the text is not of that form.
ZV_TEST_API std::optional<quint64> ResidentPages(const QByteArray& statm);
// The process's own resident size in pages, read from /proc/self/statm; nothing when it
// cannot be read.
std::optional<quint64> OwnResidentPages();

}  // namespace MiscUtil
