// The callers waiting for a request in flight. Callers share the request: each is told once,
// and a list is emptied only by calling every waiter (a stopped manager tells them
// "cancelled"). Main thread only.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "port/com.h"

template <typename Callback>
class WaiterList {
 public:
  WaiterList() = default;
  WaiterList(const WaiterList&) = delete;
  WaiterList& operator=(const WaiterList&) = delete;

  bool IsBusy() const { return m_busy; }
  std::size_t Count() const { return m_waiters.size(); }
  // Marks the list busy (also for a null call-back) and keeps a non-null call-back once.
  void Add(Callback* callback) {
    m_busy = true;
    if (!callback) return;
    for (const ComPtr<Callback>& held : m_waiters)
      if (held.get() == callback) return;
    m_waiters.emplace_back(callback);
  }
  // Empties the list (idle again) and hands the waiters over, so that a call-back that
  // starts a new request finds the list free.
  std::vector<ComPtr<Callback>> Take() {
    m_busy = false;
    return std::exchange(m_waiters, {});
  }

 private:
  std::vector<ComPtr<Callback>> m_waiters;
  bool m_busy = false;
};

// Waiters per key (a requester's Uin, a request's id): a key with an entry has a request in
// flight, even when no caller gave a call-back.
template <typename Callback, typename Key = DWORD>
class KeyedWaiters {
 public:
  bool IsPending(Key key) const { return m_entries.count(key) != 0; }
  // Marks the key pending and keeps a non-null call-back once.
  void Add(Key key, Callback* callback) {
    std::vector<ComPtr<Callback>>& entry = m_entries[key];
    if (!callback) return;
    for (const ComPtr<Callback>& held : entry)
      if (held.get() == callback) return;
    entry.emplace_back(callback);
  }
  // Removes the key's entry and hands its waiters over.
  std::vector<ComPtr<Callback>> Take(Key key) {
    std::vector<ComPtr<Callback>> taken;
    if (const auto it = m_entries.find(key); it != m_entries.end()) {
      taken = std::move(it->second);
      m_entries.erase(it);
    }
    return taken;
  }
  // Every entry, emptied.
  std::map<Key, std::vector<ComPtr<Callback>>> TakeAll() { return std::exchange(m_entries, {}); }

 private:
  std::map<Key, std::vector<ComPtr<Callback>>> m_entries;
};
