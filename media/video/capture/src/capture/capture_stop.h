// The stop of a capture worker: raised by the owner, seen by the worker between frames, in its
// pauses and while it waits for a picture taken on another thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fauxcam {

class CaptureStop {
 public:
  void Raise() {
    {
      std::lock_guard lock(m_mutex);
      m_raised = true;
    }
    m_wake.notify_all();
  }

  [[nodiscard]] bool Raised() const {
    std::lock_guard lock(m_mutex);
    return m_raised;
  }

  // Waits until `ready()` holds: true, or until the stop is raised: false. `ready` runs under
  // the lock, so it may read what Signal changes.
  template <typename Ready>
  [[nodiscard]] bool WaitUntil(Ready ready) {
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [&] { return m_raised || ready(); });
    return !m_raised;
  }

  // Waits `pause`; false when the stop was raised first.
  [[nodiscard]] bool Pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, pause, [&] { return m_raised; });
  }

  // Runs `change` under the lock and wakes the waiters: how another thread hands in a result.
  template <typename Change>
  void Signal(Change change) {
    {
      std::lock_guard lock(m_mutex);
      change();
    }
    m_wake.notify_all();
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_raised = false;
};

}  // namespace fauxcam
