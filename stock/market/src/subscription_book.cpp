#include "subscription_book.h"

namespace stock {

void SubscriptionBook::Count(DWORD index, bool subscribe) {
  LONG& count = m_counts[index];
  if (subscribe) {
    if (count++ == 0) m_toAdd.insert(index);
  } else if (count == 1) {
    count = 0;
    m_toRemove.insert(index);
  } else if (count > 1) {
    --count;
  }
}

SubscriptionBook::Changes SubscriptionBook::TakeChanges() {
  Changes changes;
  for (DWORD index : m_toAdd)
    if (!m_toRemove.count(index)) changes.added.push_back(index);
  for (DWORD index : m_toRemove)
    if (!m_toAdd.count(index)) changes.removed.push_back(index);
  m_toAdd.clear();
  m_toRemove.clear();
  return changes;
}

std::vector<DWORD> SubscriptionBook::Active() const {
  std::vector<DWORD> active;
  for (const auto& [index, count] : m_counts)
    if (count > 0) active.push_back(index);
  return active;
}

bool SubscriptionBook::IsActive(DWORD index) const {
  const auto it = m_counts.find(index);
  return it != m_counts.end() && it->second > 0;
}

}  // namespace stock
