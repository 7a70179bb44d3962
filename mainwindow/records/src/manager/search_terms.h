// What the message manager's search asks the history for: the start of a time range, and the
// aspect, conversations and sender of a scope.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class QDateTime;

namespace homedeck::records {

// The time-range entries, the first selected after each reset.
inline constexpr const char16_t* kSearchRanges[] = {u"最近一周", u"最近三个月", u"最近一年", u"全部"};

// Seconds since 1970 (UTC) of the range's start before `now`: seven days, three months or one
// year earlier at the same time of day, a day the month lacks rolling over into the next month
// (31 May less three months is 3 March); 0 for "全部" or any other text.
ZV_TEST_API LONG SearchStart(const QDateTime& now, const QString& range);

struct SearchScope {
  bool valid = false;  // false: no search
  QString aspect;      // empty: every aspect
  std::vector<DWORD> keys;
  DWORD sender = 0;
};

// The scope of the chosen entry (its text and item data; entry 0's data for a group or
// discussion) for the current node kind. `folderContacts` answers a folder's contacts, false
// when they cannot be read.
ZV_TEST_API SearchScope ScopeOf(int kind, const QString& entry, DWORD data, DWORD firstData, bool firstChosen,
                                const std::function<bool(DWORD folder, std::vector<DWORD>& uins)>& folderContacts);

}  // namespace homedeck::records
