// Every window timer, of message-only windows and of the user-interface layer's windows alike,
// runs on a scheduler: Qt timers in the program; in tests, a clock advanced by hand
// (testing/manual_clock.h) that also holds the tick count.
#pragma once

#include <functional>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace port {

class ZV_API TimerScheduler {
 public:
  // A running timer, as handed from one scheduler to another.
  struct Timer {
    const void* owner;
    UINT_PTR id;
    UINT elapseMs;
    std::function<void()> fire;
  };

  virtual ~TimerScheduler() = default;
  // Starts or restarts timer `id` of `owner`: `fire` runs every `elapseMs` on the calling
  // thread until stopped. `fire` may start or stop timers, its own included.
  virtual void Start(const void* owner, UINT_PTR id, UINT elapseMs, std::function<void()> fire) = 0;
  // Stopping a timer that does not run does nothing; answers whether it ran.
  virtual bool Stop(const void* owner, UINT_PTR id) = 0;
  virtual void StopAll(const void* owner) = 0;
  virtual bool IsRunning(const void* owner, UINT_PTR id) const = 0;
  // Stops the calling thread's timers and hands them over, for another scheduler to run.
  virtual std::vector<Timer> TakeAll() = 0;
};

// The scheduler of the calling thread's timers.
ZV_API TimerScheduler& InstalledTimerScheduler();

// Puts the calling thread's timers on `scheduler` (not owned; null: back on Qt timers),
// moving the running ones across, each with its period started afresh. Timers of other
// threads stay on Qt timers.
ZV_API void SetTimerScheduler(TimerScheduler* scheduler);

}  // namespace port
