// One worker per speaking member, keyed by Uin: the map counts references to each worker and a
// clean-up thread forgets a member one second after his last data. Destroying a worker stops
// it, so a worker's destructor may wait for its own threads; workers never take the map's lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "port/messages.h"
#include "port/types.h"

namespace audio {

template <typename Worker>
class CSpeakerMap {
 public:
  using Clock = std::function<DWORD()>;
  static constexpr std::size_t kMaxEntries = 11;
  static constexpr DWORD kExpiryMs = 1000;
  static constexpr DWORD kCleanUpPeriodMs = 25;

  // Starts the clean-up thread; `now` gives the millisecond tick count.
  explicit CSpeakerMap(Clock now = [] { return GetTickCount(); })
      : m_now(std::move(now)), m_cleanUp([this] { RunCleanUp(); }) {}
  ~CSpeakerMap() { Stop(); }
  CSpeakerMap(const CSpeakerMap&) = delete;
  CSpeakerMap& operator=(const CSpeakerMap&) = delete;

  // Adds a worker with the map's own reference; refused (false) when the map is full, the Uin
  // has an entry or no worker is given.
  bool Insert(DWORD uin, std::unique_ptr<Worker> worker, DWORD time) {
    std::lock_guard lock(m_lock);
    if (!worker || m_entries.size() >= kMaxEntries || m_entries.count(uin)) return false;
    m_entries.emplace(uin, Entry{time, false, std::move(worker), 1});
    return true;
  }

  // The member's worker with a reference for the caller, his time refreshed; null when absent
  // or already forgotten.
  Worker* Find(DWORD uin) {
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(uin);
    if (it == m_entries.end() || it->second.removed) return nullptr;
    it->second.time = m_now();
    ++it->second.references;
    return it->second.worker.get();
  }

  // The worker at `index` in ascending Uin order with a reference for the caller.
  Worker* EntryAt(std::size_t index, DWORD* uin = nullptr, DWORD* time = nullptr) {
    std::lock_guard lock(m_lock);
    if (index >= m_entries.size()) return nullptr;
    auto it = std::next(m_entries.begin(), std::ptrdiff_t(index));
    ++it->second.references;
    if (uin) *uin = it->first;
    if (time) *time = it->second.time;
    return it->second.worker.get();
  }

  // Gives back a reference taken by Find or EntryAt.
  void Release(DWORD uin) {
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(uin);
    if (it != m_entries.end()) Drop(it);
  }

  // Hands data to the member's worker, making one (`make`) for a new member while the map has
  // room: `hand(worker)` runs outside the map's lock. False when the data was dropped.
  template <typename Make, typename Hand>
  bool Deliver(DWORD uin, Make make, Hand hand) {
    if (Worker* worker = Find(uin)) {
      hand(*worker);
      Release(uin);
      return true;
    }
    if (Size() >= kMaxEntries) return false;
    std::unique_ptr<Worker> made = make();
    if (!made) return false;
    hand(*made);
    return Insert(uin, std::move(made), m_now());
  }

  // Forgets every member; workers still referenced go when their last reference does.
  void Clear() {
    std::lock_guard lock(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end();) it = Forget(it);
  }

  std::size_t Size() {
    std::lock_guard lock(m_lock);
    return m_entries.size();
  }

  // Ends the clean-up thread and forgets every member; idempotent.
  void Stop() {
    {
      std::lock_guard lock(m_stopLock);
      m_stopping = true;
    }
    m_stopSignal.notify_all();
    if (m_cleanUp.joinable()) m_cleanUp.join();
    Clear();
  }

 private:
  struct Entry {
    DWORD time = 0;
    bool removed = false;
    std::unique_ptr<Worker> worker;
    int references = 0;
  };
  using Iterator = typename std::map<DWORD, Entry>::iterator;

  // Lowers the count; at 0 the worker is destroyed and the entry erased.
  Iterator Drop(Iterator it) {
    if (--it->second.references > 0) return std::next(it);
    return m_entries.erase(it);
  }
  Iterator Forget(Iterator it) {
    if (it->second.removed) return std::next(it);
    it->second.removed = true;
    return Drop(it);
  }

  void RunCleanUp() {
    std::unique_lock stop(m_stopLock);
    while (!m_stopSignal.wait_for(stop, std::chrono::milliseconds(kCleanUpPeriodMs), [this] { return m_stopping; })) {
      std::lock_guard lock(m_lock);
      const DWORD now = m_now();
      for (auto it = m_entries.begin(); it != m_entries.end();)
        it = DWORD(now - it->second.time) > kExpiryMs ? Forget(it) : std::next(it);
    }
  }

  Clock m_now;
  std::mutex m_lock;
  std::map<DWORD, Entry> m_entries;
  std::mutex m_stopLock;
  std::condition_variable m_stopSignal;
  bool m_stopping = false;
  std::thread m_cleanUp;
};

}  // namespace audio
