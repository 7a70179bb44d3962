// A clock the test moves: the player's waits end when the test has advanced past them (or the
// thread is stopped), and the test can wait until a thread has begun its next wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "player/tune_clock.h"
#include "port/thread_event.h"

namespace tunebox {

class HandClock final : public TuneClock {
 public:
  bool WaitOrStop(port::ThreadEvent& stop, int ms) override {
    std::unique_lock lock(m_lock);
    const std::int64_t due = m_now + ms;
    ++m_waits;
    m_changed.notify_all();
    while (m_now < due) {
      lock.unlock();
      const bool stopped = stop.Wait(1);
      lock.lock();
      if (stopped) return true;
    }
    return false;
  }
  void Sleep(int) override {}

  void advance(int ms) {
    const std::lock_guard guard(m_lock);
    m_now += ms;
  }
  // True when `count` waits have begun, within a generous limit.
  bool awaitWaits(int count) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_waits >= count; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::int64_t m_now = 0;
  int m_waits = 0;
};

}  // namespace tunebox
