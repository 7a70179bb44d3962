// Lists of event listeners that socket objects fire. A listener names its target object and
// carries the target's alive token: a listener whose target has gone is skipped and dropped
// instead of being called. Listeners run in reverse order of registration, outside the list's
// lock, on a snapshot, so that any listener (the last one included) may remove listeners or
// destroy the object that owns the list.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace netsock {

// Owned by every object that registers listeners; its weak form tells whether the object lives.
class AliveToken {
 public:
  std::weak_ptr<void> Weak() const { return m_token; }

 private:
  std::shared_ptr<int> m_token = std::make_shared<int>(0);
};

template <typename... Args>
class ListenerList {
 public:
  using Fn = std::function<void(Args...)>;

  void Add(const void* target, std::weak_ptr<void> alive, Fn fn) {
    auto record = std::make_shared<Record>();
    record->target = target;
    record->alive = std::move(alive);
    record->fn = std::move(fn);
    std::lock_guard lock(m_lock);
    m_records.insert(m_records.begin(), std::move(record));
  }

  // Marks every listener of `target` removed; it is dropped at the next firing.
  void Remove(const void* target) {
    std::lock_guard lock(m_lock);
    for (auto& r : m_records)
      if (r->target == target) r->removed = true;
  }

  bool Empty() {
    std::lock_guard lock(m_lock);
    Prune();
    return m_records.empty();
  }

  // May destroy `this` through a listener: touches no member after the calls begin.
  void Fire(Args... args) {
    std::vector<std::shared_ptr<Record>> snapshot;
    {
      std::lock_guard lock(m_lock);
      Prune();
      snapshot = m_records;
    }
    for (const auto& r : snapshot) {
      if (r->removed || r->alive.expired()) continue;
      r->fn(args...);
    }
  }

 private:
  struct Record {
    const void* target = nullptr;
    std::weak_ptr<void> alive;
    Fn fn;
    std::atomic<bool> removed{false};
  };

  void Prune() {
    std::erase_if(m_records, [](const auto& r) { return r->removed || r->alive.expired(); });
  }

  std::mutex m_lock;
  std::vector<std::shared_ptr<Record>> m_records;  // head first
};

}  // namespace netsock
