// The markup of a page of stored messages: paging ranges, record lines and headings, over the
// skin's record markup.
#pragma once

#include <QString>

#include "lookkit/record_markup.h"
#include "port/com.h"
#include "port/visibility.h"

namespace homedeck::records {

using lookkit::records::ContentMarkup;
using lookkit::records::DayText;
using lookkit::records::EmptyRecordPage;
using lookkit::records::FontStyle;
using lookkit::records::kClickPrefix;
using lookkit::records::kRecordIdKey;
using lookkit::records::LinkTarget;
using lookkit::records::RecordTemplate;
using lookkit::records::TextMarkup;

// The records [start, start + count) of page `page` among `total` records, `perPage` to a page:
// the last page holds the last `perPage` records, page 1 the remainder. `page` is lowered to the
// page count; a page below 1 yields a range before index 0.
struct PageRange {
  int page = 0;
  int start = 0;
  int count = 0;
};
ZV_TEST_API int PageCount(int total, int perPage);
ZV_TEST_API PageRange PageRangeOf(int total, int page, int perPage);

// The start of a section under a heading.
ZV_TEST_API QString SectionStart(const QString& heading);

// One record line.
struct RecordLine {
  DWORD id = 0;
  bool own = false;
  QString sender;
  QString time;
  QString style;    // a FontStyle
  QString content;  // markup of the message parts
};
ZV_TEST_API QString RecordFragment(const RecordLine& line);

}  // namespace homedeck::records
