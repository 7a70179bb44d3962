// A lock shared by every process that uses the same name: a recursive mutex inside the
// process and an exclusive file lock (flock) on a per-user lock file between processes.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "port/file_lock.h"

class NamedLock {
 public:
  // The lock of that name, shared by every holder in the process; null when its lock file
  // cannot be opened.
  static std::shared_ptr<NamedLock> open(const std::string& name);

  void lock();
  void unlock();

 private:
  explicit NamedLock(std::unique_ptr<port::FileLock> file) : m_file(std::move(file)) {}

  std::recursive_mutex m_mutex;
  std::unique_ptr<port::FileLock> m_file;
  int m_depth = 0;
};
