/*
 * Keeps the counts in an ordered map. An index counted out to 0 stays in it, so readers must test
 * the count and not mere presence.
 */
#include "interest_counts.h"

#include <algorithm>

namespace stock {

LONG InterestCounts::Count(DWORD index, bool in) {
  LONG& count = m_counts[index];
  const LONG before = count;
  count = in ? count + 1 : std::max<LONG>(0, count - 1);
  return before;
}

bool InterestCounts::IsWanted(DWORD index) const {
  const auto it = m_counts.find(index);
  return it != m_counts.end() && it->second > 0;
}

std::vector<DWORD> InterestCounts::Wanted() const {
  std::vector<DWORD> wanted;
  for (const auto& [index, count] : m_counts)
    if (count > 0) wanted.push_back(index);
  return wanted;
}

}  // namespace stock
