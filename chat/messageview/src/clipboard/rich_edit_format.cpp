// The chat's own rich format: an XML text of text runs, pictures and faces.
#include <QFileInfo>
#include <QTextEdit>
#include <QXmlStreamReader>

#include "richedit/content_walk.h"
#include "richedit/rich_text.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;

namespace {

// Turns a range of a view into XML and puts such XML back in at the selection. The writer walks
// the range in order and gives each text run, face or picture an element of its own. The reader
// goes through its text twice, once only to see that it parses and once to insert, so malformed
// text leaves the view untouched.
constexpr int kMaxElements = 50000;
constexpr int kTypeText = 0;
constexpr int kTypePicture = 1;
constexpr int kTypeFace = 2;
constexpr int kTypePictureAlso = 3;

QString Escaped(const QString& value) { return value.toHtmlEscaped().replace(u'\'', u"&#39;"_s); }

// A CDATA section never ends inside the text: "]]>" is split over two sections.
QString Cdata(const QString& text) {
  QString body = text;
  // "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which a parser joins back to "a]]>b".
  body.replace(u"]]>"_s, u"]]]]><![CDATA[>"_s);
  return u"<![CDATA["_s + body + u"]]>"_s;
}

// The leading decimal digits of a value; 0 without any.
int LeadingNumber(QStringView value) {
  // "12px" gives 12 and "-3" gives -3; a missing attribute gives 0, so an element without a type
  // reads as text.
  int n = 0;
  qsizetype i = 0;
  const bool negative = !value.isEmpty() && value[0] == u'-';
  if (negative) ++i;
  for (; i < value.size() && value[i].isDigit(); ++i) n = n * 10 + value[i].digitValue();
  return negative ? -n : n;
}

}  // namespace

bool WriteRichEditFormat(QString& text, LONG start, LONG end, CLinkRichEdit& control, bool& hasObjects) {
  hasObjects = false;
  text.clear();
  // Only start 0 takes -1 as the end; with a later start the range counts as empty below.
  if (start == 0 && end == -1) end = control.GetTextLength();
  if (start >= end || start < 0) return false;
  text = u"<STOCKRichEditFormat><Info version=\"1001\"></Info>"_s;
  for (const richedit::ContentItem& item : richedit::ContentOf(control, start, end)) {
    if (!item.object) {
      QString run = item.text;
      run.replace(u'\r', u"\r\n"_s);
      text += u"<EditElement type=\"%1\">"_s.arg(kTypeText) + Cdata(run) + u"</EditElement>"_s;
      continue;
    }
    const richedit::ObjectIdentity identity = richedit::IdentityOf(item.object);
    // An object with neither a face index nor a path leaves nothing in the text.
    if (identity.face >= 0) {
      text +=
          u"<EditElement type=\"%1\" sysfaceindex=\"%2\" filepath=\"\" shortcut=\"\"></EditElement>"_s.arg(kTypeFace)
              .arg(identity.face);
      hasObjects = true;
    }
    if (!identity.path.isEmpty()) {
      text += u"<EditElement type=\"%1\" filepath=\"%2\" shortcut=\"\"></EditElement>"_s.arg(kTypePicture)
                  .arg(Escaped(identity.path));
      hasObjects = true;
    }
  }
  text += u"</STOCKRichEditFormat>"_s;
  return true;
}

bool ReadRichEditFormat(CLinkRichEdit& control, const QString& text) {
  // The whole document must parse before anything is inserted.
  QXmlStreamReader check(text);
  while (!check.atEnd()) check.readNext();
  if (check.hasError()) return false;
  QXmlStreamReader xml(text);
  if (!xml.readNextStartElement() || xml.name() != u"STOCKRichEditFormat"_s) return false;
  int elements = 0;
  while (xml.readNextStartElement()) {
    if (xml.name() != u"EditElement"_s) {
      xml.skipCurrentElement();
      continue;
    }
    // Elements past the limit are dropped, what went in before stays, and the result is still
    // true.
    if (++elements > kMaxElements) break;
    const QXmlStreamAttributes attributes = xml.attributes();
    const int type = LeadingNumber(attributes.value(u"type"_s));
    const QString path = attributes.value(u"filepath"_s).toString();
    const int face = LeadingNumber(attributes.value(u"sysfaceindex"_s));
    // Reading the body moves the reader past the element, so the attributes are taken first.
    const QString body = xml.readElementText(QXmlStreamReader::SkipChildElements);
    switch (type) {
      case kTypeText:
        // Paragraph breaks written as "\r\n" arrive here as "\n", as XML parsers normalise line
        // ends.
        control.ReplaceSel(body);
        break;
      case kTypePicture:
      case kTypePictureAlso:
        // A picture whose file is gone is skipped without failing the rest.
        if (QFileInfo(richedit::PlainPath(path)).isFile()) (void)RichEditInsertPicture(control, path);
        break;
      case kTypeFace:
        (void)RichEditInsertSysFace(control, face);
        break;
      default:
        break;
    }
  }
  return true;
}
