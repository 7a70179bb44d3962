// Time by hand: while a ScopedManualClock lives, the calling thread's window timers (of the
// user-interface layer's windows and of message-only windows, and through these the core's
// timer service) and GetTickCount run on a clock the test advances. Nothing waits on real time.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <utility>

#include "port/timer_scheduler.h"

namespace testing_support {

class ManualClock final : public port::TimerScheduler {
 public:
  void Start(const void* owner, UINT_PTR id, UINT elapseMs, std::function<void()> fire) override;
  bool Stop(const void* owner, UINT_PTR id) override;
  void StopAll(const void* owner) override;
  bool IsRunning(const void* owner, UINT_PTR id) const override;
  std::vector<Timer> TakeAll() override;

  // Moves the clock forward by `ms` as the thread's message loop would run that long: the
  // messages posted to the thread's windows are handled first and again before each timer,
  // and every timer falling due on the way fires in due order (ties: the one started first),
  // a periodic one once per period passed. A call-back may advance the clock itself, as a
  // modal loop would.
  void advance(UINT ms);
  // The thread is busy for `ms`: the tick count moves on, nothing runs. Timers that fell due
  // meanwhile fire once each at the next advance and count their period from then.
  void block(UINT ms);

  // Milliseconds since the clock was switched on.
  UINT64 now() const { return m_now; }
  std::size_t runningCount() const { return m_timers.size(); }

 private:
  friend class ScopedManualClock;
  explicit ManualClock(DWORD startTick) : m_startTick(startTick) {}
  void moveTo(UINT64 time);

  struct Entry {
    UINT elapse;
    UINT64 due;
    UINT64 order;  // start order, for timers due at the same time
    std::shared_ptr<std::function<void()>> fire;
  };
  const DWORD m_startTick;
  UINT64 m_now = 0;
  UINT64 m_started = 0;
  std::map<std::pair<const void*, UINT_PTR>, Entry> m_timers;
};

// Switches the calling thread onto a manual clock for the object's lifetime. Timers already
// running move onto the clock, and back onto Qt timers at the end; the tick count is held at
// `startTick` (by default its present value) plus the time advanced, and afterwards runs on
// from there.
class ScopedManualClock {
 public:
  ScopedManualClock();
  explicit ScopedManualClock(DWORD startTick);
  ~ScopedManualClock();
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;

  ManualClock& operator*() { return m_clock; }
  ManualClock* operator->() { return &m_clock; }

 private:
  ManualClock m_clock;
};

}  // namespace testing_support
