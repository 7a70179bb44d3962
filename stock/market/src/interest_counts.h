// Interest in stocks counted per index: each caller counts itself in or out, and a count never
// goes below 0.
#pragma once

#include <map>
#include <vector>

#include "port/types.h"

namespace stock {

class InterestCounts {
 public:
  // Counts one caller in or out; the count before.
  LONG Count(DWORD index, bool in);
  bool IsWanted(DWORD index) const;
  // Every index whose count is above 0, ascending.
  std::vector<DWORD> Wanted() const;

 private:
  std::map<DWORD, LONG> m_counts;
};

}  // namespace stock
