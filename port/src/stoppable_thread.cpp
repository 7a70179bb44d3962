#include "port/stoppable_thread.h"

namespace port {

StoppableThread::~StoppableThread() { stop(-1); }

bool StoppableThread::start(Body body) {
  if (running()) return false;
  if (m_thread.joinable()) m_thread.join();
  m_stop.reset();
  m_stopped.reset();
  m_exited = false;
  m_thread = std::thread([this, body = std::move(body)] {
    body(m_stop);
    m_stopped.set();
    m_exited = true;
  });
  return true;
}

bool StoppableThread::stop(int timeoutMs, const std::function<void()>& wakeBody) {
  bool inTime = true;
  if (!m_exited) {
    m_stop.set();
    if (wakeBody) wakeBody();
    inTime = m_stopped.wait(timeoutMs);
  }
  if (m_thread.joinable()) m_thread.join();
  return inTime;
}

}  // namespace port
