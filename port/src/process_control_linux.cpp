#include <signal.h>
#include <sys/stat.h>

#include <QFileInfo>

#include "port/process_control.h"

namespace port {

QString ProcessExecutable(DWORD processId) {
  return QFileInfo(QStringLiteral("/proc/%1/exe").arg(processId)).symLinkTarget();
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
