// The lines the lecture writes into the group window's message view.
#include "window/lecture_lines.h"

#include <QDateTime>
#include <QScrollBar>
#include <QTextEdit>

#include "common/time_util.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/misc_util_kernel.h"
#include "lookkit/drawing.h"
#include "model/lecture_texts.h"
#include "shared/base_data.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "window/channel_lecture.h"

using namespace Qt::StringLiterals;

namespace {

// Lecture lines are put together from coloured text pieces and pictures, always added at the end
// of the message view, which is then scrolled down. Prompts and own gifts carry the server's
// present time, while a gift event carries its own. Both kinds of gift line share AppendGiftCount
// for the count, the picture and the line end. A COLORREF holds blue, green and red from high to
// low byte, so this value is a blue without any red.
constexpr COLORREF kNoticeColour = 0x8F6F00;
constexpr COLORREF kRed = 0x0000FF;
// The first count shown in red: 9 keeps the notice colour, 10 does not.
constexpr LONG kRedCountFrom = 10;

// The leading space separates the time from the prompt text before it.
QString ClockText(const QDateTime& time) { return time.toString(u" hh:mm:ss"_s); }

QString ServerClockText() { return ClockText(QDateTime::fromSecsSinceEpoch(TimeUtil::GetServerTime())); }

void ScrollToEnd(CChatRichEdit& view) {
  // The maximum is read after the text has gone in, since each added line can raise it.
  if (QTextEdit* edit = view.GetTextEdit()) edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

void InsertPictureAtEnd(CChatRichEdit& view, const QString& path) {
  const LONG end = view.GetTextLength();
  // An empty selection at the end puts the picture behind the existing text and replaces nothing
  // the user had selected.
  view.SetSel(end, end);
  (void)RichEditInsertPicture(view, path);
}

void AppendGiftCount(const ServiceSource& services, CChatRichEdit& view, const QString& line, LONG count,
                     DWORD giftId) {
  // `line` has to end with the open bracket that is closed below. The count is a piece of its own
  // only because its colour may differ.
  RichEditAppendParagraph(view, line, kNoticeColour);
  RichEditAppendParagraph(view, QString::number(count), count < kRedCountFrom ? kNoticeColour : kRed);
  RichEditAppendParagraph(view, u")"_s, kNoticeColour);
  InsertPictureAtEnd(view, MiscUtilKernel::GetGiftPicFilePath(services, giftId));
  RichEditAppendParagraph(view, u"\n"_s, kNoticeColour);
  ScrollToEnd(view);
}

}  // namespace

namespace talkpane {

void AppendPromptLine(CChatRichEdit& view, const QString& text) {
  InsertPictureAtEnd(view, lookkit::SkinPath(u"Chat\\Teach\\infoflag.png"_s));
  RichEditAppendParagraph(view, text + ServerClockText() + u"\r\n"_s, kNoticeColour);
  ScrollToEnd(view);
}

void AppendGiftLine(const ServiceSource& services, CChatRichEdit& view, IBaseData* data) {
  if (!data) return;
  // Everything starts at 0, so a key the event lacks leaves a defined value.
  DWORD giver = 0, receiver = 0, gift = 0, time = 0;
  WORD count = 0;
  (void)data->GetDword(u"dwOperatorId", &giver);
  (void)data->GetDword(u"dwAcceptorUin", &receiver);
  (void)data->GetDword(u"dwGiftId", &gift);
  (void)data->GetWord(u"wGiftCount", &count);
  (void)data->GetDword(u"dwTime", &time);
  // The user's own number is shown as "you" instead of a contact name.
  const QString receiverName =
      receiver == ContactUtil::GetSelfUin(services) ? u"您"_s : ContactUtil::GetContactName(services, receiver);
  const QString text = lecture::GiftLineText(ContactUtil::GetContactName(services, giver), giver, receiverName,
                                             receiver, MiscUtilKernel::GetGiftName(services, gift));
  AppendGiftCount(services, view, ClockText(QDateTime::fromSecsSinceEpoch(time)) + text, count, gift);
}

void AppendGiftNotice(const ServiceSource& services, CChatRichEdit& view, const QString& text) {
  const GiftNotice notice = ParseGiftNotice(text);
  // The three values are filled in by one arg call, so a "%2" inside a contact's name is not taken
  // for a placeholder.
  const QString line =
      u"%1 您送给%2%3(数量:"_s.arg(ServerClockText(), ContactUtil::GetContactNameEx(services, notice.sendTo),
                                   MiscUtilKernel::GetGiftName(services, notice.giftId));
  AppendGiftCount(services, view, line, notice.count, notice.giftId);
}

}  // namespace talkpane
