/*
 * Runs a call with the standard error descriptor pointed at an anonymous in-memory file and
 * returns the bytes written there. Redirecting the descriptor, not just the stream, also catches
 * code that writes to it directly.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "port/standard_error.h"

namespace port {

QByteArray CaptureStandardError(const std::function<void()>& call) {
  // Standard error is the process's one: one capture at a time.
  static std::mutex capturing;
  const std::lock_guard lock(capturing);
  // Text buffered before the capture belongs to the old target, not to the result.
  std::fflush(stderr);
  const int buffer = memfd_create("standard-error", MFD_CLOEXEC);
  const int terminal = buffer < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  // Without a working redirection the call still runs, uncaptured, and the result is empty.
  if (terminal < 0 || dup2(buffer, STDERR_FILENO) < 0) {
    if (terminal >= 0) close(terminal);
    if (buffer >= 0) close(buffer);
    call();
    return {};
  }
  call();
  std::fflush(stderr);
  (void)dup2(terminal, STDERR_FILENO);
  close(terminal);
  QByteArray written;
  if (lseek(buffer, 0, SEEK_SET) == 0) {
    char block[4096];
    for (ssize_t n; (n = read(buffer, block, sizeof block)) > 0;) written.append(block, n);
  }
  close(buffer);
  return written;
}

}  // namespace port
