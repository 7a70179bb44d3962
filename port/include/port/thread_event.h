// Events between the threads of one process, with the Windows rules: an auto-reset event lets
// one wait through per set and then clears itself; a manual-reset event stays set until reset.
#pragma once

#include <condition_variable>
#include <mutex>

#include "port/visibility.h"

namespace port {

class ZV_API ThreadEvent {
 public:
  enum class Reset { Auto, Manual };

  explicit ThreadEvent(Reset reset = Reset::Auto, bool initiallySet = false)
      : m_manual(reset == Reset::Manual), m_set(initiallySet) {}
  ThreadEvent(const ThreadEvent&) = delete;
  ThreadEvent& operator=(const ThreadEvent&) = delete;

  void Set();
  void reset();
  // Waits until set; false when `timeoutMs` (negative: no limit) passed first. An auto-reset
  // event is cleared by the wait that sees it set; 0 tests it without waiting.
  bool Wait(int timeoutMs = -1);

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  const bool m_manual;
  bool m_set;
};

}  // namespace port
