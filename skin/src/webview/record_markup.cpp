/*
 * Turns a stored chat message into HTML for the record page. ContentMarkup walks the message's
 * elements in order and appends markup for text, built-in faces and pictures. Text passes through
 * TextMarkup, which escapes it, highlights a search keyword and adds a link when LinkTarget finds
 * an address. The other functions supply the day line, the inline font style and the page files
 * from the skin folder.
 */
#include "lookkit/record_markup.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "interfaces/msg_pack.h"
#include "port/bstr.h"
#include "shared/path_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace lookkit::records {

namespace {
QString Str(const BStr& text) { return text.ToQString(); }
}  // namespace

QString DayText(const QDateTime& time) {
  const QDate day = time.date();
  return u"日期：%1-%2-%3"_s.arg(day.year()).arg(day.month()).arg(day.day());
}

// Red is in the lowest byte of the colour, so 0x0000FF gives rgb(255, 0, 0). The line height is
// the font size plus 4: 10pt text gets 14pt lines.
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
  // Markers are tried in this order, not by position in the text, so an http address wins over a
  // www one that stands before it.
  for (const QString& marker : {u"http://"_s, u"ftp://"_s, u"www."_s}) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) continue;
    qsizetype end = at;
    while (end < text.size() && !text.at(end).isSpace()) ++end;
    const QString token = (marker == u"www."_s ? u"http://"_s : QString()) + text.mid(at, end - at);
    // The percent sign is left alone so that parts already encoded are not encoded twice; quotes
    // and angle brackets do get encoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(token, "/:?=&#%.~-_+,;@!$*[]"));
  }
  return {};
}

QString TextMarkup(const QString& text, const QString& keyword) {
  QString marked;
  if (keyword.isEmpty()) {
    marked = text.toHtmlEscaped();
  } else {
    // Splitting the raw text first means a keyword such as "amp" cannot match inside an escaped
    // ampersand.
    const QString light = u"<span class=\"text_light\">%1</span>"_s.arg(keyword.toHtmlEscaped());
    // Escape each piece between keywords, then put the highlighted keyword between them.
    QStringList pieces = text.split(keyword);
    for (QString& piece : pieces) piece = piece.toHtmlEscaped();
    marked = pieces.join(light);
  }
  // One address anywhere makes the whole text a single link to it.
  const QString target = LinkTarget(text);
  if (target.isEmpty()) return marked;
  return u"<a href=\"%1\" target=\"_blank\">"_s.arg(target.toHtmlEscaped()) + marked + u"</a>"_s;
}

QString ContentMarkup(IIMMsgPack* pack, const QString& keyword) {
  QString content;
  LONG count = 0;
  if (!pack || FAILED(pack->GetElemCount(&count))) return content;
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    // An element that cannot be read is skipped, and the rest still appear.
    if (FAILED(pack->GetElemType(i, &type))) continue;
    if (type == MSG_ELEM_TEXT) {
      ComPtr<IIMMsgText> text;
      BStr value;
      if (SUCCEEDED(pack->GetElem(i, text.Put())) && text && SUCCEEDED(text->GetText(value.Put())))
        content += TextMarkup(Str(value), keyword);
    } else if (type == MSG_ELEM_SYSFACE) {
      ComPtr<IIMMsgSysFace> face;
      BYTE index = 0;
      if (SUCCEEDED(pack->GetElem(i, face.Put())) && face && SUCCEEDED(face->GetIndex(&index))) {
        const QString path = PathUtil::GetSkinDir() + u"Face/%1.gif"_s.arg(int(index));
        content += u"<img src=\"%1\" />"_s.arg(QUrl::fromLocalFile(path).toString().toHtmlEscaped());
      }
    } else if (type == MSG_ELEM_IMAGE) {
      ComPtr<IIMMsgImage> image;
      BStr value;
      if (SUCCEEDED(pack->GetElem(i, image.Put())) && image && SUCCEEDED(image->GetPath(value.Put()))) {
        // Stored pictures are named by aliased paths ("UserDataImage:...").
        const QFileInfo file(StorageBase::File::ConvertToPureFile(Str(value)));
        // Only a picture whose file exists gets an image tag.
        if (!Str(value).isEmpty() && file.isFile())
          content +=
              u"<img src=\"%1\" />"_s.arg(QUrl::fromLocalFile(file.absoluteFilePath()).toString().toHtmlEscaped());
      }
    }
  }
  // Runs last, after escaping, so the inserted break tags stay real tags.
  return content.replace(u"\r"_s, u"<BR>"_s);
}

QString RecordTemplate() {
  QFile file(PathUtil::GetSkinDir() + u"msgmgr/chatrecords.html"_s);
  // A template that cannot be opened gives an empty string, which callers must expect.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString EmptyRecordPage() { return PathUtil::GetSkinDir() + u"msgmgr/empty.html"_s; }

}  // namespace lookkit::records
