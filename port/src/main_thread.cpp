#include "port/main_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace port {

bool IsMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return !application || QThread::currentThread() == application->thread();
}

#ifndef NDEBUG
void AssertMainThread(std::source_location caller) {
  if (IsMainThread()) return;
  qFatal("%s (%s:%u) called off the main thread", caller.function_name(), caller.file_name(),
         unsigned(caller.line()));
}
#endif

}  // namespace port
