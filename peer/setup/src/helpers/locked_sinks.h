// The sinks of an object that other threads may advise and unadvise while it notifies: the
// object notifies a copy, and a removed sink is released outside the lock, as its last
// release may call back into the object. Adding and removing answer as Advise and Unadvise
// do: E_INVALIDARG for a null sink, else S_OK.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "port/com.h"

namespace peerway {

template <typename Sink>
class LockedSinks {
 public:
  HRESULT Add(Sink* sink) {
    if (!sink) return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    m_sinks.emplace_back(sink);
    return S_OK;
  }
  // Adds `sink` unless it is already there.
  HRESULT AddOnce(Sink* sink) {
    if (!sink) return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    if (std::ranges::none_of(m_sinks, [sink](const ComPtr<Sink>& held) { return held.get() == sink; }))
      m_sinks.emplace_back(sink);
    return S_OK;
  }
  // Drops the first entry of `sink`, if any.
  HRESULT Remove(Sink* sink) {
    if (!sink) return E_INVALIDARG;
    ComPtr<Sink> removed;
    std::lock_guard lock(m_lock);
    const auto found = std::ranges::find_if(m_sinks, [sink](const ComPtr<Sink>& held) { return held.get() == sink; });
    if (found == m_sinks.end()) return S_OK;
    removed = std::move(*found);
    m_sinks.erase(found);
    return S_OK;
  }
  [[nodiscard]] std::vector<ComPtr<Sink>> Copy() const {
    std::lock_guard lock(m_lock);
    return m_sinks;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<ComPtr<Sink>> m_sinks;
};

}  // namespace peerway
