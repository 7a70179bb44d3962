/*
 * Named events shared between threads of one process. A table maps names to weak references, so
 * callers of the same name get the same event while somebody holds it. Once set, an event stays
 * set and lets all waiters through until it is reset.
 */
#include "port/named_event.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace port {

namespace {

class Event final : public NamedEvent {
 public:
  void Set() override {
    std::lock_guard lock(m_mutex);
    m_set = true;
    m_changed.notify_all();
  }
  void reset() override {
    std::lock_guard lock(m_mutex);
    m_set = false;
  }
  bool Wait(int timeoutMs) override {
    std::unique_lock lock(m_mutex);
    if (timeoutMs < 0) {
      m_changed.wait(lock, [this] { return m_set; });
      return true;
    }
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_set = false;
};

std::mutex g_namesMutex;
std::map<QString, std::weak_ptr<NamedEvent>>& Names() {
  static std::map<QString, std::weak_ptr<NamedEvent>> table;
  return table;
}

}  // namespace

std::shared_ptr<NamedEvent> NamedEvent::Create(const QString& name) {
  std::lock_guard lock(g_namesMutex);
  auto& entry = Names()[name];
  // A new name and an event that has died both give null here, and a fresh event takes the entry.
  if (auto existing = entry.lock()) return existing;
  auto event = std::make_shared<Event>();
  entry = event;
  return event;
}

std::shared_ptr<NamedEvent> NamedEvent::open(const QString& name) {
  std::lock_guard lock(g_namesMutex);
  const auto it = Names().find(name);
  return it == Names().end() ? nullptr : it->second.lock();
}

}  // namespace port
