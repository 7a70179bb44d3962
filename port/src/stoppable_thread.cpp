/*
 * Runs one body at a time on a thread, asks it to finish through m_stop and learns of its end
 * through m_stopped.
 */
#include "port/stoppable_thread.h"

namespace port {

StoppableThread::~StoppableThread() { Stop(-1); }

bool StoppableThread::Start(Body body) {
  if (Running()) return false;
  // A body that ended by itself leaves a joinable thread, and assigning over one terminates the
  // process.
  if (m_thread.joinable()) m_thread.join();
  m_stop.reset();
  m_stopped.reset();
  m_exited = false;
  m_thread = std::thread([this, body = std::move(body)] {
    body(m_stop);
    m_stopped.Set();
    m_exited = true;
  });
  return true;
}

bool StoppableThread::Stop(int timeoutMs, const std::function<void()>& wakeBody) {
  bool inTime = true;
  if (!m_exited) {
    m_stop.Set();
    if (wakeBody) wakeBody();
    inTime = m_stopped.Wait(timeoutMs);
  }
  // The timeout decides only the result; the join still waits for the body to end.
  if (m_thread.joinable()) m_thread.join();
  return inTime;
}

}  // namespace port
