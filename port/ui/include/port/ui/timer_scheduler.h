// Window timers run on a scheduler: Qt timers in the program, a clock that tests advance by
// hand, so hover delays, blinking and time-outs are tested without waiting.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "port/types.h"

namespace port::ui {

class TimerScheduler {
 public:
  virtual ~TimerScheduler() = default;
  // Starts or restarts timer `id` of `owner`: `fire` runs every `elapseMs` until stopped.
  // `fire` may start or stop timers, its own included.
  virtual void start(const void* owner, UINT_PTR id, UINT elapseMs, std::function<void()> fire) = 0;
  // Stopping a timer that does not run does nothing; answers whether it ran.
  virtual bool stop(const void* owner, UINT_PTR id) = 0;
  virtual void stopAll(const void* owner) = 0;
  virtual bool isRunning(const void* owner, UINT_PTR id) const = 0;
};

// The scheduler window timers use: the Qt one unless a test installed another.
TimerScheduler& timerScheduler();
// Installs `scheduler` (not owned) for window timers; null restores the Qt scheduler.
// Returns the previous installed one (null for the Qt scheduler).
TimerScheduler* setTimerScheduler(TimerScheduler* scheduler);

// A clock advanced by hand. Timers fire in due order; a periodic timer fires once per period
// passed.
class ManualTimerScheduler : public TimerScheduler {
 public:
  void start(const void* owner, UINT_PTR id, UINT elapseMs, std::function<void()> fire) override;
  bool stop(const void* owner, UINT_PTR id) override;
  void stopAll(const void* owner) override;
  bool isRunning(const void* owner, UINT_PTR id) const override;

  // Moves the clock forward by `ms`, firing every timer that falls due on the way.
  void advance(UINT ms);
  UINT64 now() const { return m_now; }
  std::size_t runningCount() const { return m_timers.size(); }

 private:
  struct Timer {
    UINT elapse;
    UINT64 due;
    UINT64 generation;
    std::shared_ptr<std::function<void()>> fire;
  };
  UINT64 m_now = 0;
  UINT64 m_generation = 0;
  std::map<std::pair<const void*, UINT_PTR>, Timer> m_timers;
};

// Installs a manual scheduler for the lifetime of the object (tests).
class ScopedManualTimers {
 public:
  ScopedManualTimers() : m_previous(setTimerScheduler(&m_scheduler)) {}
  ~ScopedManualTimers() { setTimerScheduler(m_previous); }
  ScopedManualTimers(const ScopedManualTimers&) = delete;
  ScopedManualTimers& operator=(const ScopedManualTimers&) = delete;
  ManualTimerScheduler& operator*() { return m_scheduler; }
  ManualTimerScheduler* operator->() { return &m_scheduler; }

 private:
  ManualTimerScheduler m_scheduler;
  TimerScheduler* m_previous;
};

}  // namespace port::ui
