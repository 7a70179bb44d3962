/*
 * Keeps the bytes of loaded pictures within a limit by making holders that are not shown give
 * theirs up, least recently used first. The entries stand in order of use: Reserve adds at the
 * back, Touch moves an entry there and Release takes it out. m_used is the sum of the entries'
 * bytes and must change with every entry added or removed.
 */
#include "objects/picture_budget.h"

#include <algorithm>
#include <utility>

namespace pictures {

// With a limit of 100 and hidden holders of 40, 30 and 20, a request for 30 drops the 40 and ends
// at 80. The holder's earlier reservation is given up first, even if the new one fails, and a
// failed request may already have dropped others.
bool PictureBudget::Reserve(const void* holder, qint64 bytes, Holder calls) {
  Release(holder);
  if (bytes > m_limit) return false;
  // Oldest first; a holder dropped on the way leaves the list before its call, so the walk
  // looks each one up again.
  std::vector<const void*> candidates;
  for (const Entry& entry : m_entries) candidates.push_back(entry.holder);
  for (const void* candidate : candidates) {
    if (m_used + bytes <= m_limit) break;
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.holder == candidate; });
    // A holder without a shown callback is treated like a visible one and is not dropped.
    if (it == m_entries.end() || !it->calls.shown || it->calls.shown()) continue;
    // The callback is moved out and the entry erased before the call, so drop may itself call
    // Release without harm to the list or a second subtraction.
    const std::function<void()> drop = std::move(it->calls.drop);
    m_used -= it->bytes;
    m_entries.erase(it);
    if (drop) drop();
  }
  if (m_used + bytes > m_limit) return false;
  m_entries.push_back({holder, bytes, std::move(calls)});
  m_used += bytes;
  return true;
}

void PictureBudget::Touch(const void* holder) {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.holder == holder; });
  if (it == m_entries.end() || it + 1 == m_entries.end()) return;
  // Rotating by one moves this entry to the back and keeps the order of the others.
  std::rotate(it, it + 1, m_entries.end());
}

void PictureBudget::Release(const void* holder) {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.holder == holder; });
  if (it == m_entries.end()) return;
  m_used -= it->bytes;
  m_entries.erase(it);
}

}  // namespace pictures
