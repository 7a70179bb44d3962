/*
 * Tells whether the caller runs on the thread the application object lives in.
 */
#include "port/main_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace port {

bool IsMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  // Before the application object exists there is nothing to compare with, so any thread passes.
  return !application || QThread::currentThread() == application->thread();
}

#ifndef NDEBUG
void AssertMainThread(const char* function, const char* file, int line) {
  if (IsMainThread()) return;
  qFatal("%s (%s:%d) called off the main thread", function, file, line);
}
#endif

}  // namespace port
