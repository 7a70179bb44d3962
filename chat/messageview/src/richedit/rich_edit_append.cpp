// Appending lines, message text and whole messages to a view.
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "kernel/messages/msg_util.h"
#include "links/address_ranges.h"
#include "richedit/rich_text.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;

namespace {

// At 15 twips to the pixel these become 4, 24 and 6 pixels; the division drops the remainder of
// 100.
constexpr int kParagraphIndentTwips = 60;
constexpr int kMessageIndentTwips = 360;
constexpr int kMessageRightIndentTwips = 100;
constexpr double kSystemTextPoints = 10.0;

// Works on its own cursor, so the view's caret stays put until AppendText hands the cursor back.
QTextCursor EndCursor(CLinkRichEdit& control) {
  QTextCursor cursor = control.Cursor();
  cursor.movePosition(QTextCursor::End);
  return cursor;
}

// Starts from the block's present format, so settings other than the margins and first-line indent
// survive.
void SetIndents(QTextCursor& cursor, int leftTwips, int rightTwips) {
  QTextBlockFormat format = cursor.blockFormat();
  format.setLeftMargin(richedit::PixelsOfTwips(leftTwips));
  format.setRightMargin(richedit::PixelsOfTwips(rightTwips));
  format.setTextIndent(0);
  cursor.setBlockFormat(format);
}

void AppendText(CLinkRichEdit& control, QTextCursor& cursor, const QString& text, const QTextCharFormat& format) {
  cursor.insertText(richedit::DocumentText(text), format);
  control.SetCursor(cursor);
}

}  // namespace

// Fills the font from the view's default format. Effects are cut down to bold, italic and
// underline so that they agree with the mask; a strikeout, for example, is not passed on.
void RichEditGetDefaultFont(CLinkRichEdit& control, CHARFORMATW* font) {
  if (!font) return;
  const CHARFORMATW read = richedit::FontOfTextFormat(control.GetDefaultCharFormat());
  *font = CHARFORMATW{};
  font->dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_BOLD_ITALIC_UNDERLINE;
  font->dwEffects = read.dwEffects & CFM_BOLD_ITALIC_UNDERLINE;
  font->yHeight = read.yHeight;
  font->yOffset = read.yOffset;
  font->crTextColor = read.crTextColor;
  font->bCharSet = read.bCharSet;
  font->bPitchAndFamily = read.bPitchAndFamily;
  std::copy(std::begin(read.szFaceName), std::end(read.szFaceName), font->szFaceName);
}

// The indent is set on the block already at the end, and further blocks made by breaks in the text
// take it over. Unlike RichEditAppendFormattedText, it is not undone afterwards.
void RichEditAppendParagraph(CLinkRichEdit& control, const QString& text, COLORREF colour) {
  if (!control.GetTextEdit()) return;
  QTextCursor cursor = EndCursor(control);
  SetIndents(cursor, kParagraphIndentTwips, 0);
  QTextCharFormat format;
  format.setFontFamilies(QStringList{u"宋体"_s});
  format.setFontPointSize(kSystemTextPoints);
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  format.setFontStrikeOut(false);
  format.setForeground(richedit::ColourOf(colour));
  AppendText(control, cursor, text, format);
}

void RichEditAppendColoredText(const ColoredText& line, CLinkRichEdit& control) {
  RichEditAppendParagraph(control, line.text, line.colour);
}

void RichEditAppendNoticeText(const QString& text, CLinkRichEdit& control) {
  RichEditAppendParagraph(control, text, kRichEditNoticeColour);
}

// Appends message text in the given font. With keepParagraph the block format stays as it is and
// the address search is skipped.
void RichEditAppendFormattedText(CLinkRichEdit& control, const QString& text, const CHARFORMATW& format,
                                 BOOL keepParagraph) {
  if (!control.GetTextEdit()) return;
  QTextCursor cursor = EndCursor(control);
  // Taken before the insertion to turn address offsets into view positions: with start 100, a
  // range of 5 to 12 marks 105 to 112. The search runs on DocumentText's result, where "\r\n" is
  // one character as in the document.
  const LONG start = LONG(cursor.position());
  const QTextBlockFormat saved = cursor.blockFormat();
  if (!keepParagraph) SetIndents(cursor, kMessageIndentTwips, kMessageRightIndentTwips);
  AppendText(control, cursor, text, richedit::TextFormatOfFont(format));
  if (keepParagraph) return;
  // This reaches the block where the text ended. After "hello\n", "hello" keeps its 24-pixel
  // margin and the empty block behind it gets the saved format back.
  cursor.setBlockFormat(saved);
  control.SetCursor(cursor);
  // Only the addresses themselves become links, never the text around them.
  for (const AddressRange& range : FindAddressRanges(richedit::DocumentText(text)))
    RichEditMarkUrlLink(control, start + range.start, start + range.end);
  control.SetSel(-1, -1);
}
