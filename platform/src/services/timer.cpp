// Common's exported timer functions: each reaches the process's one timer manager.
#include <atomic>

#include <QCoreApplication>

#include "common/module_util.h"
#include "timer_manager.h"

namespace {

std::atomic<services::TimerManager*> g_manager{nullptr};

// The manager lives until the exit list runs; a later call makes a new one. Without an
// application object this is Common unloading at process exit, when the window layer's own
// state may already be gone; the manager is then left to the end of the process.
void DestroyManager() {
  if (!QCoreApplication::instance()) return;
  delete g_manager.exchange(nullptr);
}

services::TimerManager& Manager() {
  if (services::TimerManager* existing = g_manager.load()) return *existing;
  auto* created = new services::TimerManager();
  g_manager.store(created);
  ModuleUtil::RegisterExitCallback(1, &DestroyManager);
  // Also when the application object goes away first (programs that never run the exit
  // list): its window is taken down while that is still possible.
  if (QCoreApplication::instance()) qAddPostRoutine(&DestroyManager);
  return *created;
}

}  // namespace

namespace Timer {

BOOL SetTimer(UINT intervalMs, ITimerSink* sink, UINT id) { return Manager().SetTimer(intervalMs, sink, id, false); }

BOOL SetOnceTimer(UINT intervalMs, ITimerSink* sink, UINT id) { return Manager().SetTimer(intervalMs, sink, id, true); }

BOOL KillTimer(ITimerSink* sink, UINT id) { return Manager().KillTimer(sink, id); }

BOOL AddIdleHandler(ITimerSink* sink, UINT id) { return Manager().AddIdleHandler(sink, id); }

BOOL RemoveIdleHandler(ITimerSink* sink, UINT id) { return Manager().RemoveIdleHandler(sink, id); }

LONG RunIdleHandlers() { return Manager().RunIdleHandlers(); }

BOOL PostCall(ITimerSink* sink, UINT id) { return Manager().PostCall(sink, id); }

BOOL CancelPostCall(ITimerSink* sink, UINT id) { return Manager().CancelPostCall(sink, id); }

BOOL PostToMainThread(MainThreadCall function, std::uintptr_t argument) {
  // Worker threads never create the manager: without it there is no window to post to.
  const services::TimerManager* existing = g_manager.load();
  return existing ? existing->PostToMainThread(function, argument) : FALSE;
}

}  // namespace Timer
