/*
 * Blocks a thread until one of its sockets has something to report or another thread calls Wake,
 * which signals an eventfd polled after the sockets.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "port/socket_waiter.h"

namespace port {

SocketWaiter::SocketWaiter() : m_wakeHandle(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SocketWaiter::~SocketWaiter() {
  if (m_wakeHandle >= 0) ::close(m_wakeHandle);
}

void SocketWaiter::Wake() {
  const std::uint64_t one = 1;
  (void)!::write(m_wakeHandle, &one, sizeof one);
}

int SocketWaiter::Wait(std::span<const int> handles, std::span<bool> ready) {
  std::vector<pollfd> polled;
  polled.reserve(handles.size() + 1);
  for (const int handle : handles) polled.push_back({handle, POLLIN, 0});
  polled.push_back({m_wakeHandle, POLLIN, 0});
  const int result = ::poll(polled.data(), nfds_t(polled.size()), -1);
  const int error = result < 0 ? errno : 0;
  // Reading resets the eventfd's counter, so several earlier wakes end one wait and the next can
  // block again.
  if (polled.back().revents & POLLIN) {
    std::uint64_t value = 0;
    (void)!::read(m_wakeHandle, &value, sizeof value);
  }
  // Errors and hang-ups count as ready too.
  for (std::size_t i = 0; i < handles.size() && i < ready.size(); ++i) ready[i] = polled[i].revents != 0;
  return error;
}

}  // namespace port
