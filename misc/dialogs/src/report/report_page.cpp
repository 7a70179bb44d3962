#include "report/report_page.h"

#include <QDateTime>

#include "lookkit/record_markup.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {

QString Prefix() { return QString::fromUtf16(lookkit::records::kClickPrefix); }
QString IdKey() { return QString::fromUtf16(lookkit::records::kRecordIdKey); }

QString Item(LONG id, const QString& name, const QString& time, const ReportRecord& record) {
  return u"<li class=\"others\"> \r\n <div><a class=\"record\" href=\"%1\"><span>%2</span><span>%3</span></a></div> "
         u"\r\n<div class=\"content\" %4>%5</div></li> \r\n"_s.arg(RecordAnchor(u"cg"_s, id).toHtmlEscaped(),
                                                                   name.toHtmlEscaped(), time.toHtmlEscaped(),
                                                                   record.style, record.markup);
}

}  // namespace

QString RecordAnchor(const QString& optype, LONG id) { return Prefix() + optype + IdKey() + QString::number(id); }

ReportPage BuildReportPage(const std::vector<LONG>& ids, DWORD reported,
                           const std::function<std::optional<ReportRecord>(LONG)>& read) {
  ReportPage page;
  QString list;
  QString day;
  int taken = 0;
  for (auto id = ids.rbegin(); id != ids.rend() && taken < kReportRecordLimit; ++id) {
    const auto record = read(*id);
    if (!record || record->sender != reported) continue;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(record->time));
    const QString recordDay = lookkit::records::DayText(when);
    if (recordDay != day) {
      if (!list.isEmpty()) page.body += list + u"</ul></div>"_s;
      list = u"<div class=\"records\"><ul>"_s;
      day = recordDay;
    }
    const QString name = u"%1(%2)"_s.arg(record->showName, QString::number(record->sender));
    const QString time = when.toString(u" yyyy-M-d hh:mm:ss"_s);
    list += Item(*id, name, time, *record);
    page.evidence[*id] = u"%1 %2\r\n     %3\r\n"_s.arg(name, time, record->text);
    ++taken;
  }
  if (!list.isEmpty()) page.body += list + u"</ul></div>"_s;
  return page;
}

ReportNavigation ReadReportNavigation(const QString& url) {
  if (!url.contains(Prefix())) return {};
  ReportNavigation navigation{true, std::nullopt};
  const qsizetype at = url.indexOf(IdKey());
  if (at < 0 || !url.contains(u"optype=dclick"_s)) return navigation;
  bool number = false;
  // An id beyond LONG's range is no record's: it fails here rather than wrapping into another's.
  const LONG id = url.mid(at + IdKey().size()).toInt(&number);
  if (number) navigation.taken = id;
  return navigation;
}

}  // namespace sundrix::dialogs
