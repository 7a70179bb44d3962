// The call-backs of post, forward and delete requests, keyed by the request's 64-bit MB id,
// and the ids pending. Main thread only.
#pragma once

#include <map>
#include <vector>

#include "interfaces/callback_sinks.h"
#include "interfaces/miniblog.h"

namespace miniblog {

class CItemWaits {
 public:
  CItemWaits() = default;
  CItemWaits(const CItemWaits&) = delete;
  CItemWaits& operator=(const CItemWaits&) = delete;

  // An id with an entry (even without call-backs) is pending.
  bool IsPending(INT64 id) const { return m_sinks.count(id) != 0; }
  // Marks the id pending and keeps a non-null call-back once.
  void AddSink(INT64 id, IMiniBlogItemSink* sink) {
    auto& sinks = m_sinks[id];
    if (!sink) return;
    for (const auto& known : sinks)
      if (known.get() == sink) return;
    sinks.emplace_back(sink);
  }
  // Ends the id's request: takes its call-backs out (the id is no longer pending), then calls
  // each with (code, low half, high half, result). One that asks again starts a new request.
  void Complete(LONG code, INT64 id, IBaseData* result) {
    const auto found = m_sinks.find(id);
    if (found == m_sinks.end()) return;
    const std::vector<ComPtr<IMiniBlogItemSink>> waiting = std::move(found->second);
    m_sinks.erase(found);
    for (const auto& sink : waiting) (void)sink->OnResult(code, DWORD(UINT64(id)), DWORD(UINT64(id) >> 32), result);
  }
  // Tells every call-back -6 ("cancelled") with its id and releases them all.
  void Cancel() {
    std::map<INT64, std::vector<ComPtr<IMiniBlogItemSink>>> waiting;
    waiting.swap(m_sinks);
    for (const auto& [id, sinks] : waiting)
      for (const auto& sink : sinks)
        (void)sink->OnResult(CallbackResult::Cancelled, DWORD(UINT64(id)), DWORD(UINT64(id) >> 32), nullptr);
  }

 private:
  std::map<INT64, std::vector<ComPtr<IMiniBlogItemSink>>> m_sinks;
};

}  // namespace miniblog
