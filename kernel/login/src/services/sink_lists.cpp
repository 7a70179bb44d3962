/*
 * Keeps the callers that wait for an asynchronous answer, either in one flat list with a busy flag
 * or grouped by key with a separate set of pending keys. A sink is held once per list, and sinks
 * are taken out before they are called, so a sink may register again from inside its callback.
 * Destroying either container answers the remaining sinks with Cancelled.
 */
#include "kernel/sink_lists.h"

#include <algorithm>

template <typename Sink>
static bool Contains(const std::vector<ComPtr<Sink>>& list, Sink* sink) {
  return std::any_of(list.begin(), list.end(), [sink](const ComPtr<Sink>& held) { return held.get() == sink; });
}

template <typename Sink>
static void EraseSink(std::vector<ComPtr<Sink>>& list, Sink* sink) {
  list.erase(std::remove_if(list.begin(), list.end(), [sink](const ComPtr<Sink>& held) { return held.get() == sink; }),
             list.end());
}

CCallbackSinkList::CCallbackSinkList() = default;

CCallbackSinkList::~CCallbackSinkList() { Cancel(); }

void CCallbackSinkList::Add(ISinkHelper* sink) {
  // Set for a null sink too: a request can be under way with nobody waiting for it.
  m_busy = true;
  if (sink && !Contains(m_sinks, sink)) m_sinks.emplace_back(sink);
}

// Leaves the busy flag alone, even when the last sink goes.
void CCallbackSinkList::Remove(ISinkHelper* sink) { EraseSink(m_sinks, sink); }

void CCallbackSinkList::Complete(LONG code, IBaseData* data) {
  // Taken out first: the taken references keep each sink alive through its call.
  std::vector<ComPtr<ISinkHelper>> waiting;
  waiting.swap(m_sinks);
  // Cleared before the calls, so that a sink which starts the next request from its callback does
  // not have its busy flag wiped afterwards.
  m_busy = false;
  for (const ComPtr<ISinkHelper>& sink : waiting) (void)sink->OnResult(code, data);
}

// Drops the sinks without telling them, unlike Cancel.
void CCallbackSinkList::Reset() {
  std::vector<ComPtr<ISinkHelper>> released;
  released.swap(m_sinks);
  m_busy = false;
}

void CCallbackSinkList::Cancel() { Complete(CallbackResult::Cancelled, nullptr); }

CKeyedSinkMap::CKeyedSinkMap() = default;

CKeyedSinkMap::~CKeyedSinkMap() { Clear(); }

void CKeyedSinkMap::AddSink(DWORD key, IKeyedSinkBase* sink) {
  m_pending.insert(key);
  if (!sink) return;
  auto& list = m_sinks[key];
  if (!Contains(list, sink)) list.emplace_back(sink);
}

// Empties a key completely, sinks and pending mark; an unknown key gives an empty list.
std::vector<ComPtr<IKeyedSinkBase>> CKeyedSinkMap::TakeKey(DWORD key) {
  std::vector<ComPtr<IKeyedSinkBase>> taken;
  if (const auto it = m_sinks.find(key); it != m_sinks.end()) {
    taken.swap(it->second);
    m_sinks.erase(it);
  }
  m_pending.erase(key);
  return taken;
}

void CKeyedSinkMap::CompleteKey(LONG code, DWORD key, IBaseData* data) {
  for (const ComPtr<IKeyedSinkBase>& sink : TakeKey(key)) (void)sink->OnResult(code, key, data);
}

void CKeyedSinkMap::RemoveKey(DWORD key) { (void)TakeKey(key); }

// Returns 1 if the key was pending, else 0. Its sinks stay and can still be answered by
// CompleteKey.
int CKeyedSinkMap::ErasePending(DWORD key) { return int(m_pending.erase(key)); }

void CKeyedSinkMap::RemoveSink(DWORD key, IKeyedSinkBase* sink) {
  const auto it = m_sinks.find(key);
  if (it == m_sinks.end()) return;
  EraseSink(it->second, sink);
  // A key without sinks is not kept in the map; its pending mark stays.
  if (it->second.empty()) m_sinks.erase(it);
}

void CKeyedSinkMap::RemoveSinkEverywhere(IKeyedSinkBase* sink) {
  for (auto it = m_sinks.begin(); it != m_sinks.end();) {
    EraseSink(it->second, sink);
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    it = it->second.empty() ? m_sinks.erase(it) : std::next(it);
  }
}

void CKeyedSinkMap::Clear() {
  // Emptied first, so a sink that calls back into the map during its call finds it empty.
  std::map<DWORD, std::vector<ComPtr<IKeyedSinkBase>>> waiting;
  waiting.swap(m_sinks);
  m_pending.clear();
  for (const auto& [key, list] : waiting)
    for (const ComPtr<IKeyedSinkBase>& sink : list) (void)sink->OnResult(CallbackResult::Cancelled, key, nullptr);
}
