// A worker thread with the stop protocol the audio threads share: the body tests its stop
// event between steps and returns; the thread then sets its exited flag and signals its
// stopped event. The owner signals the stop event only while the thread has not exited, waits
// a bounded time for the stopped event and then joins the thread: a thread is never killed,
// and no object it uses goes away while it runs.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "port/thread_event.h"
#include "port/visibility.h"

namespace port {

class ZV_API StoppableThread {
 public:
  using Body = std::function<void(ThreadEvent& stop)>;

  StoppableThread() = default;
  // Stops the thread, waiting as long as it takes.
  ~StoppableThread();
  StoppableThread(const StoppableThread&) = delete;
  StoppableThread& operator=(const StoppableThread&) = delete;

  // Runs `body` on a new thread; false (and nothing started) while one still runs.
  bool Start(Body body);
  // True when the thread stopped within `timeoutMs` (negative: no limit), or was not running.
  // Either way the thread has ended when this returns. `wakeBody`, when given, runs after the
  // stop event is set, for a body that waits on something else (a sound stream).
  bool Stop(int timeoutMs, const std::function<void()>& wakeBody = {});
  bool Running() const { return !m_exited.load(); }

 private:
  std::thread m_thread;
  ThreadEvent m_stop;
  ThreadEvent m_stopped;
  std::atomic<bool> m_exited{true};
};

}  // namespace port
