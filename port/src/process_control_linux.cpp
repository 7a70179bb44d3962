#include <signal.h>
#include <sys/stat.h>

#include <QFileInfo>

#include "port/process_control.h"

namespace port {

QString ProcessExecutable(DWORD processId) {
  QString path = QFileInfo(QStringLiteral("/proc/%1/exe").arg(processId)).symLinkTarget();
  // The kernel marks an executable whose file was unlinked (replaced by a rename) so.
  if (const QString unlinked = QStringLiteral(" (deleted)"); path.endsWith(unlinked)) path.chop(unlinked.size());
  return path;
}

unsigned ProcessUserId(DWORD processId) {
  struct stat info {};
  const QByteArray path = QStringLiteral("/proc/%1").arg(processId).toLocal8Bit();
  if (::stat(path.constData(), &info) != 0) return ~0U;
  return info.st_uid;
}

bool TerminateProcessById(DWORD processId, bool force) {
  if (processId == 0) return false;
  return ::kill(static_cast<pid_t>(processId), force ? SIGKILL : SIGTERM) == 0;
}

}  // namespace port
