// A file opened for appending with plain system calls: no allocation, no locks and no Qt,
// so it may be written while the process is crashing.
#pragma once

#include <cstddef>

#include "port/visibility.h"

namespace port {

class ZV_API AppendFile {
 public:
  // Opens (creating it, mode 0644) the file at the native path; see IsOpen().
  explicit AppendFile(const char* nativePath) noexcept;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  bool IsOpen() const noexcept { return m_fd >= 0; }
  // Writes the whole buffer at the end of the file; false when a write fails.
  bool Append(const char* data, std::size_t size) noexcept;

 private:
  int m_fd = -1;
};

}  // namespace port
