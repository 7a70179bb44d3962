/*
 * Runs repeating callbacks keyed by owner and id, on Qt timers of the starting thread unless a
 * scheduler installed by that thread takes over. Table changes happen under the mutex, and the
 * timers removed are retired after it is released. Retiring consults the thread's list of running
 * timeouts, because a callback may stop or replace its own timer. SetTimerScheduler carries the
 * calling thread's timers from the old scheduler to the new one.
 */
#include "port/timer_scheduler.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <QObject>
#include <QThread>
#include <QTimer>

namespace port {
namespace {

// Timers on Qt timers of the thread that starts them. Each thread touches only its own
// timers; the table is shared, so it is locked.
class QtTimerScheduler final : public TimerScheduler {
 public:
  void Start(const void* owner, UINT_PTR id, UINT elapseMs, std::function<void()> fire) override {
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    // QTimer takes a signed int, so longer intervals are capped at INT32_MAX milliseconds, about
    // 24.8 days. The entry keeps the uncapped value.
    timer->setInterval(int(std::min<UINT>(elapseMs, INT32_MAX)));
    // Shared between the connection and the table entry, so TakeAll can hand on the same callback
    // after its QTimer is gone.
    auto callback = std::make_shared<std::function<void()>>(std::move(fire));
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, [raw, callback] {
      // A callback may run an event loop in which other timers fire, so running timeouts form a
      // stack, not a single pointer.
      t_firing.push_back(raw);
      (*callback)();  // the copy keeps it alive while it runs
      t_firing.pop_back();
    });
    timer->start();
    Entry previous;
    {
      std::lock_guard lock(m_mutex);
      Entry& entry = m_timers[{owner, id}];
      // Starting a known id again replaces its timer. For a new id the table has just made an
      // empty entry, and Retire ignores the null timer.
      previous = std::move(entry);
      entry = Entry{std::move(timer), std::move(callback), elapseMs};
    }
    Retire(std::move(previous.timer));
  }

  bool Stop(const void* owner, UINT_PTR id) override {
    Entry taken;
    {
      std::lock_guard lock(m_mutex);
      const auto it = m_timers.find({owner, id});
      if (it == m_timers.end()) return false;
      taken = std::move(it->second);
      m_timers.erase(it);
    }
    Retire(std::move(taken.timer));
    return true;
  }

  void StopAll(const void* owner) override {
    for (auto& [key, entry] : Take([owner](const Key&k, const Entry&) { return k.first == owner; }))
      Retire(std::move(entry.timer));
  }

  bool IsRunning(const void* owner, UINT_PTR id) const override {
    std::lock_guard lock(m_mutex);
    return m_timers.count({owner, id}) != 0;
  }

  std::vector<Timer> TakeAll() override {
    QThread* thread = QThread::currentThread();
    std::vector<Timer> handed;
    // Takes only timers that live on the calling thread, since a QTimer must be stopped and
    // destroyed on its own thread.
    for (auto& [key, entry] : Take([thread](const Key&, const Entry& e) { return e.timer->thread() == thread; })) {
      Retire(std::move(entry.timer));
      handed.push_back(Timer{key.first, key.second, entry.elapseMs, [callback = entry.callback] { (*callback)(); }});
    }
    return handed;
  }

 private:
  using Key = std::pair<const void*, UINT_PTR>;
  struct Entry {
    std::unique_ptr<QTimer> timer;
    std::shared_ptr<std::function<void()>> callback;
    UINT elapseMs = 0;
  };

  // Removes the matching timers from the table.
  template <typename Pred>
  std::vector<std::pair<Key, Entry>> Take(Pred pred) {
    std::vector<std::pair<Key, Entry>> taken;
    std::lock_guard lock(m_mutex);
    for (auto it = m_timers.begin(); it != m_timers.end();) {
      if (!pred(it->first, it->second)) {
        ++it;
        continue;
      }
      taken.emplace_back(it->first, std::move(it->second));
      it = m_timers.erase(it);
    }
    return taken;
  }

  // A timer stopped from inside its own timeout goes once the timeout has returned.
  static void Retire(std::unique_ptr<QTimer> timer) {
    if (!timer) return;
    timer->stop();
    // Deleting a QTimer during its own timeout would destroy the object that is still emitting.
    // Ownership then passes to the event loop; otherwise the unique_ptr deletes the timer on
    // return.
    if (std::find(t_firing.begin(), t_firing.end(), timer.get()) != t_firing.end()) timer.release()->deleteLater();
  }

  // Being per thread, the list needs no lock.
  static thread_local std::vector<QTimer*> t_firing;  // timeouts running on this thread
  mutable std::mutex m_mutex;
  std::map<Key, Entry> m_timers;
};

thread_local std::vector<QTimer*> QtTimerScheduler::t_firing;

QtTimerScheduler& QtScheduler() {
  static QtTimerScheduler scheduler;
  return scheduler;
}

// The installed scheduler serves the thread that installed it.
std::atomic<TimerScheduler*> g_installed{nullptr};
std::atomic<QThread*> g_installedThread{nullptr};

}  // namespace

TimerScheduler& InstalledTimerScheduler() {
  TimerScheduler* installed = g_installed.load();
  // Threads other than the installing one keep their Qt timers.
  if (installed && g_installedThread.load() == QThread::currentThread()) return *installed;
  return QtScheduler();
}

void SetTimerScheduler(TimerScheduler* scheduler) {
  // Must come before the switch, while the lookup still finds the old scheduler.
  std::vector<TimerScheduler::Timer> running = InstalledTimerScheduler().TakeAll();
  // Stored before the scheduler, so a thread that sees the new scheduler also sees which thread it
  // serves.
  g_installedThread.store(scheduler ? QThread::currentThread() : nullptr);
  g_installed.store(scheduler);
  TimerScheduler& next = InstalledTimerScheduler();
  // The full interval is passed on, not the time that was left.
  for (TimerScheduler::Timer& timer : running) next.Start(timer.owner, timer.id, timer.elapseMs, std::move(timer.fire));
}

}  // namespace port
