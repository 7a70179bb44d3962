#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "port/child_handshake.h"

namespace port {

bool IsExecutable(const char* nativePath) noexcept { return nativePath && ::access(nativePath, X_OK) == 0; }

ChildHandshake::ChildHandshake() noexcept {
  int event[2];
  if (::pipe(event) != 0) return;  // inherited by the helper: no close-on-exec
  m_wait = event[0];
  m_signal = event[1];
}

ChildHandshake::~ChildHandshake() {
  if (m_signal >= 0) ::close(m_signal);
  if (m_wait >= 0) ::close(m_wait);
}

bool ChildHandshake::RunAndWait(const char* program, char* const argv[], int timeoutMs) noexcept {
  if (!IsReady()) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(m_wait);
    ::execv(program, argv);
    ::_exit(127);
  }
  // Only the helper holds its end now, so its ending closes the event too.
  ::close(std::exchange(m_signal, -1));
  if (child < 0) return false;
  pollfd wait{m_wait, POLLIN, 0};
  while (::poll(&wait, 1, timeoutMs) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace port
