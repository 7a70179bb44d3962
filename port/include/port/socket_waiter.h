// Blocks a thread until one of a few socket handles has something to read, or until another
// thread wakes it.
#pragma once

#include <span>

#include "port/visibility.h"

namespace port {

class ZV_API SocketWaiter {
 public:
  SocketWaiter();
  ~SocketWaiter();
  SocketWaiter(const SocketWaiter&) = delete;
  SocketWaiter& operator=(const SocketWaiter&) = delete;

  // From any thread: the current Wait returns, or the next one at once.
  void Wake();
  // Waits until one of `handles` can be read, was closed or failed (its entry of `ready` is
  // set, the others cleared), or until Wake was called, which the call consumes. 0, or the
  // system's error number (kInterrupted when a signal cut the wait short).
  int Wait(std::span<const int> handles, std::span<bool> ready);

 private:
  int m_wakeHandle = -1;
};

}  // namespace port
