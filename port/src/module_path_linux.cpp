#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>

#include "port/module_path.h"

namespace port {

QString ModuleFileOf(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  // The main program may be reported by the name it was started with; resolve it.
  const QString name = QFile::decodeName(info.dli_fname);
  const QString canonical = QFileInfo(name).canonicalFilePath();
  if (!canonical.isEmpty()) return canonical;
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

}  // namespace port
