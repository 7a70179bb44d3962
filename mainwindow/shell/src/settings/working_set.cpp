/*
 * Reads the process's resident size from the proc file system and uses the first successful
 * reading as the permission to trim the heap.
 */
#include "settings/working_set.h"

#include <QFile>
#include <QList>

#include "port/memory.h"

namespace MiscUtil {

namespace {

// Whether the process's memory figures could be read once; asked until they could.
bool g_memoryReadable = false;

bool MemoryReadable() {
  // Success is remembered, so the file is read again only after failures.
  if (!g_memoryReadable) g_memoryReadable = OwnResidentPages().has_value();
  return g_memoryReadable;
}

}  // namespace

std::optional<quint64> ResidentPages(const QByteArray& statm) {
  const QList<QByteArray> fields = statm.trimmed().split(' ');
  if (fields.size() < 2) return std::nullopt;
  bool totalOk = false;
  bool residentOk = false;
  (void)fields[0].toULongLong(&totalOk);
  // The total is parsed only to check the form: "1200 300 80" gives 300, while "x 300" gives
  // nothing.
  const quint64 resident = fields[1].toULongLong(&residentOk);
  if (!totalOk || !residentOk) return std::nullopt;
  return resident;
}

std::optional<quint64> OwnResidentPages() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return std::nullopt;
  return ResidentPages(statm.readLine(256));
}

void TrimWorkingSet() {
  if (!MemoryReadable()) return;
  port::TrimHeap();
}

}  // namespace MiscUtil
