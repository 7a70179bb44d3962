// A lock shared by every process that uses the same name: a recursive mutex inside the
// process and an exclusive file lock (flock) on a per-user lock file between processes.
#pragma once

#include <memory>
#include <mutex>
#include <string>

class NamedLock {
 public:
  // The lock of that name, shared by every holder in the process; null when its lock file
  // cannot be opened.
  static std::shared_ptr<NamedLock> open(const std::string& name);
  ~NamedLock();

  void lock();
  void unlock();

 private:
  explicit NamedLock(int fd) : m_fd(fd) {}

  std::recursive_mutex m_mutex;
  int m_fd;
  int m_depth = 0;
};
