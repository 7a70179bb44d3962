/*
 * Translates between what Qt's document holds and what the chat code expects: line breaks,
 * character formats, picture paths, colours, lengths, selection bits and hit positions. The
 * functions keep no state of their own; those that take a view only read it. Text goes in through
 * DocumentText and comes out through ViewText, and TextFormatOf keeps an object's properties from
 * spreading to the text beside it.
 */
#include "richedit/rich_text.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include "kernel/messages/char_format.h"
#include "shared/path_util.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"

using namespace Qt::StringLiterals;

namespace richedit {

// Swaps one character for one, so positions in the result match those in the document.
QString ViewText(const QString& documentText) {
  QString text = documentText;
  text.replace(QChar::ParagraphSeparator, u'\r');
  text.replace(QChar::LineSeparator, u'\r');
  return text;
}

QString DocumentText(const QString& text) {
  QString result = text;
  // The pair must go first; otherwise "a\r\nb" would become "a\n\nb", two breaks instead of one.
  result.replace(u"\r\n"_s, u"\n"_s);
  result.replace(u'\r', u'\n');
  return result;
}

QTextCharFormat TextFormatOf(const QTextCharFormat& format) {
  QTextCharFormat text = format;
  text.setObjectType(QTextFormat::NoObject);
  text.clearProperty(QTextFormat::ObjectType);
  for (const int property :
       {kRichObjectIdProperty, kRichObjectKindProperty, kRichObjectFaceProperty, kRichObjectPathProperty})
    text.clearProperty(property);
  // InsertObject aligns objects to the bottom of the line; text must not inherit that.
  text.clearProperty(QTextFormat::TextVerticalAlignment);
  return text;
}

QTextCharFormat TextFormatOfFont(const CHARFORMATW& font) {
  return MsgUtil::ToTextCharFormat(MsgUtil::WidenCharFormat(font));
}

CHARFORMATW FontOfTextFormat(const QTextCharFormat& format) {
  CHARFORMAT2W base;
  // An empty mask marks no field of the base as set, so the result rests on the Qt format.
  base.dwMask = 0;
  return MsgUtil::NarrowCharFormat(MsgUtil::FromTextCharFormat(format, base));
}

QString PlainPath(const QString& path) {
  static const QString kRoot = u"OSRoot:"_s;
  if (path.startsWith(kRoot, Qt::CaseInsensitive)) {
    const QString rest = path.mid(kRoot.size());
    // "OSRoot:tmp/a.png" and "osroot:/tmp/a.png" both give "/tmp/a.png".
    return rest.startsWith(u'/') ? rest : u'/' + rest;
  }
  return StorageBase::File::ConvertToPureFile(path);
}

QString SkinPicture(const QString& name) { return PathUtil::GetSkinDir() + name; }
QString FailedPicture() { return SkinPicture(u"chat/Image_fail.bmp"_s); }
QString ArrivingPicture() { return SkinPicture(u"chat/Image_recv.bmp"_s); }
QString SendingPicture() { return u"platformsys:Misc/sendingBmp.gif"_s; }

int PixelsOfTwips(int twips) { return twips / 15; }

LRESULT SelectionType(const CLinkRichEdit& view) {
  CHARRANGE range;
  view.GetSel(range);
  if (range.cpMin == range.cpMax) return SEL_EMPTY;
  LRESULT type = 0;
  int objects = 0;
  // Counts objects and notes text character by character. One object among three selected
  // characters gives SEL_TEXT, SEL_OBJECT and SEL_MULTICHAR; two objects alone give SEL_OBJECT and
  // SEL_MULTIOBJECT.
  for (LONG p = range.cpMin; p < range.cpMax; ++p) {
    if (view.ObjectAt(p))
      ++objects;
    else
      type |= SEL_TEXT;
  }
  if (objects == 1) type |= SEL_OBJECT;
  if (objects > 1) type |= SEL_MULTIOBJECT | SEL_OBJECT;
  if (range.cpMax - range.cpMin > 1 && (type & SEL_TEXT)) type |= SEL_MULTICHAR;
  return type;
}

QColor ColourOf(COLORREF colour) {
  // COLORREF keeps red in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

COLORREF ColorRefOf(const QColor& colour) {
  return COLORREF(colour.red()) | (COLORREF(colour.green()) << 8) | (COLORREF(colour.blue()) << 16);
}

LONG CharAt(const CLinkRichEdit& view, const QPoint& point) {
  QTextEdit* area = view.GetTextEdit();
  if (!area) return -1;
  // The layout is asked in document coordinates, so the scroll offsets are added. cursorRect below
  // answers in viewport coordinates, which is why it is compared with the unshifted point.
  const QPointF documentPoint(point.x() + area->horizontalScrollBar()->value(),
                              point.y() + area->verticalScrollBar()->value());
  const int position = area->document()->documentLayout()->hitTest(documentPoint, Qt::ExactHit);
  if (position < 0) return -1;
  // The hit gives the nearer cursor position: left of it lies the character before.
  QTextCursor cursor(area->document());
  cursor.setPosition(position);
  if (position > 0 && point.x() < area->cursorRect(cursor).left()) return LONG(position - 1);
  return LONG(position);
}

}  // namespace richedit
