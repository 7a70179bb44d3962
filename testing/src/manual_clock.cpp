/*
 * Runs timers on simulated time, which moves only through advance and block, and holds the tick
 * count in step. A ScopedManualClock installs its clock as the timer scheduler and removes it when
 * destroyed.
 */
#include "testing/manual_clock.h"

#include <algorithm>

#include "port/messages.h"

namespace testing_support {

void ManualClock::Start(const void* owner, UINT_PTR id, UINT elapseMs, std::function<void()> fire) {
  // Restarting a key replaces its entry. An elapse of 0 counts as 1 ms, or advance would fire it
  // forever.
  m_timers[{owner, id}] = Entry{elapseMs, m_now + std::max<UINT>(elapseMs, 1), ++m_started,
                                std::make_shared<std::function<void()>>(std::move(fire))};
}

bool ManualClock::Stop(const void* owner, UINT_PTR id) { return m_timers.erase({owner, id}) != 0; }

void ManualClock::StopAll(const void* owner) {
  // Keys sort by owner first, so one owner's timers are adjacent.
  for (auto it = m_timers.lower_bound({owner, 0}); it != m_timers.end() && it->first.first == owner;)
    it = m_timers.erase(it);
}

bool ManualClock::IsRunning(const void* owner, UINT_PTR id) const { return m_timers.count({owner, id}) != 0; }

std::vector<port::TimerScheduler::Timer> ManualClock::TakeAll() {
  std::vector<Timer> handed;
  for (auto& [key, entry] : m_timers)
    handed.push_back(Timer{key.first, key.second, entry.elapse, [fire = entry.fire] { (*fire)(); }});
  m_timers.clear();
  return handed;
}

void ManualClock::moveTo(UINT64 time) {
  m_now = time;
  port::HoldTickCount(DWORD(m_startTick + m_now));
}

void ManualClock::advance(UINT ms) {
  const UINT64 target = m_now + ms;
  for (;;) {
    port::DeliverPostedMessages();
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
      if (it->second.due > target) continue;
      // The earliest due goes first; equal times fire in order of starting.
      if (next == m_timers.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.order < next->second.order))
        next = it;
    }
    if (next == m_timers.end()) break;
    // Later than due only after a block (or a nested advance): it fires now, once.
    moveTo(std::max(m_now, next->second.due));
    // Set before the call-back, which may erase this entry. With elapse 10, block(35) then
    // advance(0) fires once at 35 and is next due at 45.
    next->second.due = m_now + std::max<UINT>(next->second.elapse, 1);
    const auto fire = next->second.fire;  // kept alive while it runs
    // A timer stopped or restarted from its own call-back keeps that change.
    (*fire)();
  }
  // A nested advance may have passed the target; time must not run back.
  moveTo(std::max(m_now, target));
}

// Fires nothing: overdue timers wait for the next advance.
void ManualClock::block(UINT ms) { moveTo(m_now + ms); }

ScopedManualClock::ScopedManualClock() : ScopedManualClock(GetTickCount()) {}

ScopedManualClock::ScopedManualClock(DWORD startTick) : m_clock(startTick) {
  port::HoldTickCount(startTick);
  port::SetTimerScheduler(&m_clock);
}

ScopedManualClock::~ScopedManualClock() {
  port::SetTimerScheduler(nullptr);
  port::ReleaseTickCount();
}

}  // namespace testing_support
