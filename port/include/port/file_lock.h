// An exclusive lock between processes on a lock file (flock), taken and released as often
// as needed while the file stays open.
#pragma once

#include <memory>

#include <QString>

#include "port/visibility.h"

namespace port {

class ZV_API FileLock {
 public:
  // Opens the lock file, creating it readable by its owner only and never through a
  // symbolic link; null when it cannot be opened.
  static std::unique_ptr<FileLock> Open(const QString& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Waits until no other open file description of the file holds the lock.
  void Lock();
  void Unlock();

 private:
  explicit FileLock(int fd) : m_fd(fd) {}

  int m_fd;
};

}  // namespace port
