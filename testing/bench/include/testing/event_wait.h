// Waiting in a benchmark for what the project's code does on this thread: the thread's event
// loop runs and blocks while nothing happens, as the program's own loop does, instead of
// polling with sleeps that the timed path would wait out.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace bench {

// Runs the event loop until `done` holds after an event, or the limit passed; whether it holds.
inline bool WaitUntil(const std::function<bool()>& done, int limitMs) {
  const QDeadlineTimer deadline(limitMs);
  QTimer limit;  // wakes the loop at the limit when nothing else does
  limit.setSingleShot(true);
  limit.start(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace bench
