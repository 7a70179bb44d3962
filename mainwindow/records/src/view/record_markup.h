// The markup of a page of stored messages: day texts, paging ranges, record lines, headings and
// message parts. Every stored text is HTML-escaped; a link's target is the address found in the
// text, percent-encoded; styles carry only numbers and a cleaned font family.
#pragma once

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

class QDateTime;

namespace homedeck::records {

// The address the page's record anchors carry: a click-protocol URL ending in the record id.
inline constexpr char16_t kClickPrefix[] = u"http://records.zorvik.example/chatrecords.html?optype=";
inline constexpr char16_t kRecordIdKey[] = u"&recordid=";

// "日期：%d-%d-%d" of a local time, without zero padding.
ZV_TEST_API QString DayText(const QDateTime& time);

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

// The style attribute of a message: colour (red in the low byte), family, effects (bit 0 bold,
// 1 italic, 2 underline, 3 strike-through) and size in points.
ZV_TEST_API QString FontStyle(DWORD color, BYTE effects, const QString& family, BYTE size);

// A text part: escaped, every occurrence of a nonempty keyword highlighted, and wrapped in a
// link when it holds an "http://", "ftp://" or "www." address.
ZV_TEST_API QString TextMarkup(const QString& text, const QString& keyword);
// The link target of a text: its first address token (by "http://", "ftp://", then "www.",
// the last getting "http://" before it), percent-encoded; empty without one.
ZV_TEST_API QString LinkTarget(const QString& text);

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
