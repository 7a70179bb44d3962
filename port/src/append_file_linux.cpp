/*
 * Opens a file for appending, creating it when missing, and writes whole buffers to its end.
 */
#include <fcntl.h>
#include <unistd.h>

#include "port/append_file.h"

namespace port {

AppendFile::AppendFile(const char* nativePath) noexcept
    : m_fd(::open(nativePath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)) {}

AppendFile::~AppendFile() {
  if (m_fd >= 0) ::close(m_fd);
}

bool AppendFile::Append(const char* data, std::size_t size) noexcept {
  // One write may take only part: if 60 of 100 bytes go out, the next pass sends 40.
  while (size > 0) {
    const ssize_t n = ::write(m_fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

}  // namespace port
