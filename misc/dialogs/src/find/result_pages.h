// The found people or groups of one search, ten to a page.
#pragma once

#include <functional>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

struct FoundEntry {
  DWORD id = 0;     // Uin or group number
  WORD status = 0;  // a contact's status; 0 for groups
  bool operator==(const FoundEntry&) const = default;
};

class ZV_TEST_API ResultPages {
 public:
  static constexpr int kRowsPerPage = 10;

  void reset(std::vector<FoundEntry> all);
  int Total() const { return int(m_all.size()); }
  // At least one page, also for no results.
  int PageCount() const;
  // Makes `page` the current one and answers its entries (fewer on the last page).
  const std::vector<FoundEntry>& TurnTo(int page);
  int Page() const { return m_page; }
  const std::vector<FoundEntry>& PageEntries() const { return m_pageEntries; }
  bool HasPrevious() const { return m_page > 0; }
  bool HasNext() const { return m_page + 1 < PageCount(); }
  // Drops the entries of the page the server gave no details of; `fromAll` also from the
  // whole result (groups).
  void DropWithout(const std::function<bool(DWORD)>& hasDetails, bool fromAll);

 private:
  std::vector<FoundEntry> m_all;
  std::vector<FoundEntry> m_pageEntries;
  int m_page = 0;
};

}  // namespace sundrix::dialogs
