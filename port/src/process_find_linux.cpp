#include <QFileInfo>

#include "port/local_server.h"
#include "port/process_find.h"

namespace port {

std::vector<DWORD> FindProcessesByProgram(const QString& fileName) {
  std::vector<DWORD> found;
  if (fileName.isEmpty()) return found;
  // The executable link of another user's process cannot be read, so only our own show.
  for (const DWORD id : EnumProcessIds()) {
    const QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(id)).symLinkTarget();
    if (!target.isEmpty() && QFileInfo(target).fileName() == fileName) found.push_back(id);
  }
  return found;
}

}  // namespace port
