// The sink lists of connectors, listeners and UDP objects. Sinks are notified on a snapshot,
// so a sink may add or remove sinks (itself included) during its call.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

namespace netsock {

// Main-thread lists of sinks without reference counts.
template <typename Sink>
class PlainSinks {
 public:
  void Add(Sink* sink) {
    if (sink && std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end()) m_sinks.push_back(sink);
  }
  void Remove(Sink* sink) { std::erase(m_sinks, sink); }
  void Clear() { m_sinks.clear(); }

  template <typename Call>
  void Notify(Call&& call) {
    const std::vector<Sink*> snapshot = m_sinks;
    for (Sink* sink : snapshot)
      if (std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end()) call(sink);
  }

 private:
  std::vector<Sink*> m_sinks;
};

// Locked lists of reference-counted sinks; each sink of the snapshot holds a reference
// during its call. `call` returns true to stop the walk (the sink handled the event).
template <typename Sink>
class LockedSinks {
 public:
  void Add(Sink* sink) {
    std::lock_guard lock(m_lock);
    if (sink && std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end()) m_sinks.push_back(sink);
  }
  void Remove(Sink* sink) {
    std::lock_guard lock(m_lock);
    std::erase(m_sinks, sink);
  }
  void Clear() {
    std::lock_guard lock(m_lock);
    m_sinks.clear();
  }

  template <typename Call>
  void Notify(Call&& call) {
    std::vector<Sink*> snapshot;
    {
      std::lock_guard lock(m_lock);
      snapshot = m_sinks;
      for (Sink* sink : snapshot) sink->AddRef();
    }
    bool stopped = false;
    for (Sink* sink : snapshot) {
      if (!stopped) stopped = call(sink);
    }
    for (Sink* sink : snapshot) sink->Release();
  }

 private:
  std::mutex m_lock;
  std::vector<Sink*> m_sinks;
};

}  // namespace netsock
