// The page of the abuse report's record view: the newest messages of the reported person, one
// anchor each, and the evidence text each record gives when it is taken.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

inline constexpr int kReportRecordLimit = 10;

// One stored message as the page shows it.
struct ReportRecord {
  DWORD sender = 0;
  QString showName;
  DWORD time = 0;  // seconds since 1970
  QString style;   // a style attribute from the message's font
  QString markup;  // the message's parts as escaped markup
  QString text;    // the message's texts, as the evidence takes them
};

struct ReportPage {
  QString body;                      // for the template's place holder
  std::map<LONG, QString> evidence;  // record id -> evidence text
};

// Walks `ids` (oldest first) from the newest and takes the first `kReportRecordLimit` records
// that `reported` sent, grouped by day; `read` gives a record, none when it cannot be read.
ZV_TEST_API ReportPage BuildReportPage(const std::vector<LONG>& ids, DWORD reported,
                                       const std::function<std::optional<ReportRecord>(LONG)>& read);

// A navigation of the record page: record anchors are handled by the view and never
// navigated; a double-click names the record it takes.
struct ReportNavigation {
  bool cancel = false;
  std::optional<LONG> taken;
};
ZV_TEST_API ReportNavigation ReadReportNavigation(const QString& url);

// The anchor of record `id` on the page, and the same anchor as a double-click reports it.
ZV_TEST_API QString RecordAnchor(const QString& optype, LONG id);

}  // namespace sundrix::dialogs
