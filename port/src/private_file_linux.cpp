/*
 * Creates an empty file for its owner alone; an existing path makes it fail.
 */
#include <fcntl.h>
#include <unistd.h>

#include "port/private_file.h"

namespace port {

bool CreatePrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace port
