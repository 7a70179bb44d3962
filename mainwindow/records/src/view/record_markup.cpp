/*
 * Works out which records fall on a page and builds HTML for headings and records. PageRangeOf
 * counts back from the last record using PageCount. SectionStart leaves its div and list open, so
 * record lines can follow.
 */
#include "view/record_markup.h"

using namespace Qt::StringLiterals;

namespace homedeck::records {

int PageCount(int total, int perPage) { return total <= 0 ? 0 : (total + perPage - 1) / perPage; }

PageRange PageRangeOf(int total, int page, int perPage) {
  const int pages = PageCount(total, perPage);
  PageRange range;
  range.page = pages < page ? pages : page;
  if (total < perPage) {
    range.count = total;
  } else if (range.page == 1) {
    range.count = total - perPage * pages + perPage;
  } else {
    // With 130 records, 60 to a page, page 2 of 3 starts at 130 - 60 - 60 = 10.
    range.start = total - perPage * (pages - range.page) - perPage;
    range.count = perPage;
  }
  return range;
}

QString SectionStart(const QString& heading) {
  return u"<div class=\"records\"><ul><h2>%1</h2>\r\n"_s.arg(heading.toHtmlEscaped());
}

QString RecordFragment(const RecordLine& line) {
  const QString anchor =
      QString::fromUtf16(kClickPrefix) + u"click"_s + QString::fromUtf16(kRecordIdKey) + QString::number(line.id);
  // One arg call fills all places at once, so a "%1" inside a sender's name is not replaced.
  return u"<li class=\"%1\"> \r\n <div><a class=\"record\" href=\"%2\"><span>%3</span><span>%4</span></a></div> "
         u"\r\n<div class=\"content\" %5>%6</div></li> \r\n"_s.arg(line.own ? u"host"_s : u"others"_s, anchor,
                                                                   line.sender.toHtmlEscaped(),
                                                                   line.time.toHtmlEscaped(), line.style, line.content);
}

}  // namespace homedeck::records
