/*
 * Lets threads wait for a flag: a manual event wakes all waiters and stays set until reset, an
 * automatic one lets a single waiter through.
 */
#include "port/thread_event.h"

#include <chrono>

namespace port {

void ThreadEvent::Set() {
  {
    const std::lock_guard guard(m_lock);
    m_set = true;
  }
  if (m_manual)
    m_changed.notify_all();
  else
    m_changed.notify_one();
}

void ThreadEvent::reset() {
  const std::lock_guard guard(m_lock);
  m_set = false;
}

bool ThreadEvent::Wait(int timeoutMs) {
  std::unique_lock guard(m_lock);
  const auto isSet = [this] { return m_set; };
  // A negative timeout waits without limit.
  if (timeoutMs < 0)
    m_changed.wait(guard, isSet);
  else if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), isSet))
    return false;
  // Cleared under the lock that saw it set, so no second waiter gets through on it.
  if (!m_manual) m_set = false;
  return true;
}

}  // namespace port
