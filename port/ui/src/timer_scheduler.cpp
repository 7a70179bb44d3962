/*
 * Runs repeating window timers, keyed by owner and id, through a replaceable scheduler. The
 * default one uses Qt timers; ManualTimerScheduler keeps a clock of its own that moves only in
 * advance, which fires the due callbacks in order.
 */
#include "port/ui/timer_scheduler.h"

#include <QObject>
#include <QTimer>

namespace port::ui {
namespace {

// Window timers on Qt timers of the main thread.
class QtTimerScheduler : public TimerScheduler {
 public:
  void start(const void* owner, UINT_PTR id, UINT elapseMs, std::function<void()> fire) override {
    // Starting an id that is already running replaces its timer.
    stop(owner, id);
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(int(elapseMs));
    auto callback = std::make_shared<std::function<void()>>(std::move(fire));
    QObject::connect(timer.get(), &QTimer::timeout, [callback] { (*callback)(); });
    timer->start();
    m_timers[{owner, id}] = std::move(timer);
  }

  bool stop(const void* owner, UINT_PTR id) override {
    const auto it = m_timers.find({owner, id});
    if (it == m_timers.end()) return false;
    // The timer may be stopping itself from its own timeout: delete it later.
    it->second->stop();
    // Released first, or erasing the entry would delete the timer at once.
    it->second.release()->deleteLater();
    m_timers.erase(it);
    return true;
  }

  void stopAll(const void* owner) override {
    // Keys sort by owner and then id, so an owner's timers lie together, beginning at id 0 or
    // after it.
    for (auto it = m_timers.lower_bound({owner, 0}); it != m_timers.end() && it->first.first == owner;) {
      it->second->stop();
      it->second.release()->deleteLater();
      it = m_timers.erase(it);
    }
  }

  bool isRunning(const void* owner, UINT_PTR id) const override { return m_timers.count({owner, id}) != 0; }

 private:
  std::map<std::pair<const void*, UINT_PTR>, std::unique_ptr<QTimer>> m_timers;
};

TimerScheduler* g_installed = nullptr;

}  // namespace

// The Qt scheduler serves while none is installed.
TimerScheduler& timerScheduler() {
  static QtTimerScheduler qtScheduler;
  return g_installed ? *g_installed : qtScheduler;
}

TimerScheduler* setTimerScheduler(TimerScheduler* scheduler) {
  TimerScheduler* previous = g_installed;
  g_installed = scheduler;
  return previous;
}

void ManualTimerScheduler::start(const void* owner, UINT_PTR id, UINT elapseMs, std::function<void()> fire) {
  // A period of 0 counts as 1; otherwise the timer would stay due at the same moment and advance
  // would not end.
  m_timers[{owner, id}] = Timer{elapseMs, m_now + std::max<UINT>(elapseMs, 1), ++m_generation,
                                std::make_shared<std::function<void()>>(std::move(fire))};
}

bool ManualTimerScheduler::stop(const void* owner, UINT_PTR id) { return m_timers.erase({owner, id}) != 0; }

void ManualTimerScheduler::stopAll(const void* owner) {
  for (auto it = m_timers.lower_bound({owner, 0}); it != m_timers.end() && it->first.first == owner;)
    it = m_timers.erase(it);
}

bool ManualTimerScheduler::isRunning(const void* owner, UINT_PTR id) const { return m_timers.count({owner, id}) != 0; }

// From time 0 with A every 10 and B every 15, started in that order, advance(30) fires A at 10, B
// at 15, A at 20, then A and B at 30. The search begins anew after each callback, which may have
// changed the map.
void ManualTimerScheduler::advance(UINT ms) {
  const UINT64 target = m_now + ms;
  for (;;) {
    // The earliest due timer within the step (ties: the one started first).
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
      if (it->second.due > target) continue;
      if (next == m_timers.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.generation < next->second.generation))
        next = it;
    }
    if (next == m_timers.end()) break;
    // The callback sees the clock at its own due time, not at the end of the step.
    m_now = next->second.due;
    // Set before the callback runs, as the entry may be gone or replaced afterwards.
    next->second.due += std::max<UINT>(next->second.elapse, 1);
    const auto fire = next->second.fire;  // kept alive while it runs
    // A timer stopped or restarted from its own callback keeps that change.
    (*fire)();
  }
  // The clock covers the whole step even when nothing was due.
  m_now = target;
}

}  // namespace port::ui
