// Interest counts per stock and the changes they make between two commits: a stock whose count
// rises from 0 is to be added, one whose count falls to 0 to be removed, and a stock that did
// both since the last commit is neither.
#pragma once

#include <set>
#include <vector>

#include "interest_counts.h"
#include "port/types.h"

namespace stock {

class SubscriptionBook {
 public:
  struct Changes {
    std::vector<DWORD> removed;  // ascending
    std::vector<DWORD> added;    // ascending
  };

  // Counts one caller in or out; a count never goes below 0.
  void Count(DWORD index, bool subscribe);
  // The changes since the last call, which start afresh.
  Changes TakeChanges();
  // Every stock whose count is above 0, ascending.
  std::vector<DWORD> Active() const;
  bool IsActive(DWORD index) const;

 private:
  InterestCounts m_interest;
  std::set<DWORD> m_toAdd;
  std::set<DWORD> m_toRemove;
};

}  // namespace stock
