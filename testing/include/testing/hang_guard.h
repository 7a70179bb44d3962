// Ends the test program when a step that must not block has not returned in time, so that a
// deadlock fails its test with a message instead of stalling the whole run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testing_support {

class HangGuard {
 public:
  explicit HangGuard(const char* what, std::chrono::seconds limit = std::chrono::seconds(30))
      : m_watch([this, what, limit] {
          std::unique_lock lock(m_lock);
          if (m_over.wait_for(lock, limit, [this] { return m_finished; })) return;
          std::fprintf(stderr, "Hung: %s\n", what);
          std::abort();
        }) {}
  ~HangGuard() {
    {
      const std::lock_guard guard(m_lock);
      m_finished = true;
    }
    m_over.notify_all();
    m_watch.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::mutex m_lock;
  std::condition_variable m_over;
  bool m_finished = false;
  std::thread m_watch;
};

}  // namespace testing_support
