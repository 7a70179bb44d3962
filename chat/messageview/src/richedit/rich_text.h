// Small conversions between the document of a view and the text the chat code handles.
#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>

#include "port/types.h"

class CLinkRichEdit;
class QPoint;
struct CHARFORMATW;

namespace richedit {

// Document text as the views hand it out: paragraph and line breaks as "\r".
QString ViewText(const QString& documentText);
// Text to insert: any "\r\n", "\r" or "\n" is one paragraph break.
QString DocumentText(const QString& text);
// The format without the object type and the object's properties.
QTextCharFormat TextFormatOf(const QTextCharFormat& format);
// The Qt format of a rich-edit character format, and the rich-edit form of a Qt format.
QTextCharFormat TextFormatOfFont(const CHARFORMATW& font);
CHARFORMATW FontOfTextFormat(const QTextCharFormat& format);
// Twips (1/1440 inch) as pixels at 96 dots per inch.
int PixelsOfTwips(int twips);
// What the selection holds (SEL_* bits).
LRESULT SelectionType(const CLinkRichEdit& view);
QColor ColourOf(COLORREF colour);
COLORREF ColorRefOf(const QColor& colour);
// Pictures of the view: a file in the skin folder, the failed and arriving pictures, and the
// picture shown while a message's picture is still missing.
QString SkinPicture(const QString& name);
QString FailedPicture();
QString ArrivingPicture();
QString SendingPicture();
// The character under a point of the text widget's viewport, -1 for none.
LONG CharAt(const CLinkRichEdit& view, const QPoint& point);

}  // namespace richedit
