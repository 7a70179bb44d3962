/*
 * An exclusive lock between processes, held through flock on a file that is created when missing.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>

#include "port/file_lock.h"

namespace port {

std::unique_ptr<FileLock> FileLock::Open(const QString& path) {
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() { ::close(m_fd); }

void FileLock::Lock() {
  // A signal can interrupt the wait, so it is started again.
  while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void FileLock::Unlock() { (void)::flock(m_fd, LOCK_UN); }

}  // namespace port
