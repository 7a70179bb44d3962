// The list of call-back objects (sinks) that an object notifies. Each entry holds one
// reference. Firing works on a snapshot, so a sink may add or remove sinks of the same list
// while it is being called; the owner holds a reference to itself while it fires.
#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

#include "port/com.h"

template <typename Sink>
class CCallbackSinkList {
 public:
  CCallbackSinkList() = default;
  // A snapshot: the same entries in the same order, each with a reference of its own.
  CCallbackSinkList(const CCallbackSinkList&) = default;
  CCallbackSinkList& operator=(const CCallbackSinkList&) = default;
  ~CCallbackSinkList() = default;

  // Appends `sink` with one added reference; a null sink or one already present is ignored.
  void Add(Sink* sink) {
    m_busy = true;
    if (!sink || Contains(sink)) return;
    m_sinks.emplace_back(sink);
  }

  // Takes the first equal entry out and releases it; an absent sink changes nothing.
  void Remove(Sink* sink) {
    auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const ComPtr<Sink>& s) { return s.get() == sink; });
    if (it == m_sinks.end()) return;
    ComPtr<Sink> released = std::move(*it);  // released after the list is consistent again
    m_sinks.erase(it);
  }

  // Releases every entry and clears the busy flag.
  void Clear() {
    std::vector<ComPtr<Sink>> released;
    released.swap(m_sinks);
    m_busy = false;
  }

  CCallbackSinkList Snapshot() const { return *this; }

  // Calls `call(sink)` for every sink of a snapshot, in order. When `call` returns bool,
  // true stops the walk (a sink handled the event).
  template <typename Call>
  void Fire(Call&& call) const {
    const CCallbackSinkList snapshot = Snapshot();
    for (const ComPtr<Sink>& sink : snapshot.m_sinks) {
      if constexpr (std::is_same_v<std::invoke_result_t<Call&, Sink*>, bool>) {
        if (call(sink.get())) break;
      } else {
        call(sink.get());
      }
    }
  }

  bool Contains(Sink* sink) const {
    return std::any_of(m_sinks.begin(), m_sinks.end(), [&](const ComPtr<Sink>& s) { return s.get() == sink; });
  }
  std::size_t Count() const { return m_sinks.size(); }
  bool IsEmpty() const { return m_sinks.empty(); }
  bool IsBusy() const { return m_busy; }

 private:
  std::vector<ComPtr<Sink>> m_sinks;
  bool m_busy = false;
};
