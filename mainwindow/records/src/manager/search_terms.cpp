/*
 * Turns the choices in the search controls into query values. SearchStart makes a timestamp from a
 * range's text, and ScopeOf narrows the search by node kind and chosen entry; both match the
 * entries by their exact text, so the controls must use the same strings.
 */
#include "manager/search_terms.h"

#include <functional>

#include <QDateTime>
#include <QTimeZone>

#include "interfaces/msg_storage.h"
#include "manager/node_kind.h"

using namespace Qt::StringLiterals;

namespace homedeck::records {

namespace {

// The same day `months` earlier, rolling a day the month lacks over into the next month.
QDate MonthsEarlier(const QDate& day, int months) {
  // Counting days from the first of the target month gives the rollover: 29 February 2024 less 12
  // months is 1 February 2023 plus 28 days, so 1 March 2023. January less 3 gives month -2, which
  // becomes October of the year before.
  int year = day.year();
  int month = day.month() - months;
  while (month < 1) {
    month += 12;
    --year;
  }
  return QDate(year, month, 1).addDays(day.day() - 1);
}

}  // namespace

LONG SearchStart(const QDateTime& now, const QString& range) {
  QDate start;
  if (range == QString::fromUtf16(kSearchRanges[0]))
    start = now.date().addDays(-7);
  else if (range == QString::fromUtf16(kSearchRanges[1]))
    start = MonthsEarlier(now.date(), 3);
  else if (range == QString::fromUtf16(kSearchRanges[2]))
    start = MonthsEarlier(now.date(), 12);
  else
    return 0;
  return LONG(QDateTime(start, now.time(), now.timeZone()).toSecsSinceEpoch());
}

SearchScope ScopeOf(int kind, const QString& entry, DWORD data, DWORD firstData, bool firstChosen,
                    const std::function<bool(DWORD folder, std::vector<DWORD>& uins)>& folderContacts) {
  SearchScope scope;
  if (kind == kKindGroup || kind == kKindDiscussion) {
    scope.valid = true;
    scope.aspect = AspectOfKind(kind);
    scope.keys = {firstData};
    // Entry 0 stands for the whole conversation and leaves the sender at 0; for other entries the
    // data is the sender's number.
    scope.sender = firstChosen ? 0 : data;
    return scope;
  }
  const QString buddies = QString::fromUtf16(MsgAspect::kBuddy);
  scope.valid = true;
  if (entry == u"全部"_s) return scope;
  if (entry == u"当前分组"_s) {
    scope.aspect = buddies;
    // Without a callback, or when it fails, the scope is invalid, so an unreadable folder does not
    // widen the search to all friends.
    scope.valid = folderContacts && folderContacts(data, scope.keys);
    return scope;
  }
  if (entry == u"当前联系人"_s) {
    scope.aspect = buddies;
    scope.keys = {data};
    return scope;
  }
  for (const QString& name : {buddies, QString::fromUtf16(MsgAspect::kGroup), QString::fromUtf16(MsgAspect::kDiscuss),
                              QString::fromUtf16(MsgAspect::kTempSession), u"系统消息"_s})
    if (entry == name) {
      scope.aspect = name;
      return scope;
    }
  scope.valid = false;
  return scope;
}

}  // namespace homedeck::records
