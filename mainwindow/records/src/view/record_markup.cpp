#include "view/record_markup.h"

#include <QDateTime>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace homedeck::records {

QString DayText(const QDateTime& time) {
  const QDate day = time.date();
  return u"日期：%1-%2-%3"_s.arg(day.year()).arg(day.month()).arg(day.day());
}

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
    range.start = total - perPage * (pages - range.page) - perPage;
    range.count = perPage;
  }
  return range;
}

QString FontStyle(DWORD color, BYTE effects, const QString& family, BYTE size) {
  QString effectText;
  if (effects & 1) effectText += u"font-weight:bold;"_s;
  if (effects & 2) effectText += u"font-style:italic;"_s;
  if (effects & 4) effectText += u"text-decoration:underline;"_s;
  if (effects & 8) effectText += u"text-decoration:line-through;"_s;
  // A family name keeps letters, digits, spaces and a few name marks: nothing that ends the
  // quoted value, the attribute or the declaration.
  QString cleaned;
  for (const QChar c : family)
    if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.') cleaned += c;
  return u"style=\"color:rgb(%1, %2, %3);font-family:'%4';%5 font-size:%6pt; line-height:%7pt;\""_s.arg(color & 0xFF)
      .arg((color >> 8) & 0xFF)
      .arg((color >> 16) & 0xFF)
      .arg(cleaned, effectText)
      .arg(int(size))
      .arg(int(size) + 4);
}

QString LinkTarget(const QString& text) {
  for (const QString& marker : {u"http://"_s, u"ftp://"_s, u"www."_s}) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) continue;
    qsizetype end = at;
    while (end < text.size() && !text.at(end).isSpace()) ++end;
    const QString token = (marker == u"www."_s ? u"http://"_s : QString()) + text.mid(at, end - at);
    return QString::fromLatin1(QUrl::toPercentEncoding(token, "/:?=&#%.~-_+,;@!$*[]"));
  }
  return {};
}

QString TextMarkup(const QString& text, const QString& keyword) {
  QString marked;
  if (keyword.isEmpty()) {
    marked = text.toHtmlEscaped();
  } else {
    const QString light = u"<span class=\"text_light\">%1</span>"_s.arg(keyword.toHtmlEscaped());
    // Escape each piece between keywords, then put the highlighted keyword between them.
    QStringList pieces = text.split(keyword);
    for (QString& piece : pieces) piece = piece.toHtmlEscaped();
    marked = pieces.join(light);
  }
  const QString target = LinkTarget(text);
  if (target.isEmpty()) return marked;
  return u"<a href=\"%1\" target=\"_blank\">"_s.arg(target.toHtmlEscaped()) + marked + u"</a>"_s;
}

QString SectionStart(const QString& heading) {
  return u"<div class=\"records\"><ul><h2>%1</h2>\r\n"_s.arg(heading.toHtmlEscaped());
}

QString RecordFragment(const RecordLine& line) {
  const QString anchor =
      QString::fromUtf16(kClickPrefix) + u"click"_s + QString::fromUtf16(kRecordIdKey) + QString::number(line.id);
  return u"<li class=\"%1\"> \r\n <div><a class=\"record\" href=\"%2\"><span>%3</span><span>%4</span></a></div> "
         u"\r\n<div class=\"content\" %5>%6</div></li> \r\n"_s.arg(line.own ? u"host"_s : u"others"_s, anchor,
                                                                   line.sender.toHtmlEscaped(),
                                                                   line.time.toHtmlEscaped(), line.style, line.content);
}

}  // namespace homedeck::records
