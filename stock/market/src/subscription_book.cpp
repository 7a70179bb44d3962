#include "subscription_book.h"

namespace stock {

void SubscriptionBook::Count(DWORD index, bool subscribe) {
  const LONG before = m_interest.Count(index, subscribe);
  if (subscribe && before == 0)
    m_toAdd.insert(index);
  else if (!subscribe && before == 1)
    m_toRemove.insert(index);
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

std::vector<DWORD> SubscriptionBook::Active() const { return m_interest.Wanted(); }

bool SubscriptionBook::IsActive(DWORD index) const { return m_interest.IsWanted(index); }

}  // namespace stock
