/*
 * Writes one received message into a chat view and draws attention to the window. ShowReceivedItem
 * takes the pack out of the item and hands it to AppendItem, which works out the sender and the
 * font, then appends a header, the parts in pack order and a closing line break. The helpers keep
 * no state between items: what they need comes in through the target. A part of an unsupported
 * kind makes AppendPart return false, and that result travels up and cancels the scroll and the
 * flash as well.
 */
#include "common/received_display.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include "common/time_util.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_remark.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/char_format.h"
#include "kernel/web/contact_queries.h"
#include "shared/base_data.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {

// The taskbar flash: three blinks of 400 ms.
constexpr int kFlashMs = 3 * 400;
// The vertical offset of received text, in twips.
constexpr LONG kReceivedTextOffset = 10;

// The kinds where the session key names a conversation and not the sender. Three things hang on
// it: where the sender's number is read, whether the header has a member link, and which id a
// picture placeholder gets.
bool HasLinkedSender(LONG type) { return type == kChatSessionGroup || type == kChatSessionDiscussion; }

// In a one-to-one chat the session key is itself the sender's number. In the other kinds the
// number comes from the item, and it stays 0 when "iMsgData" or its field cannot be read.
DWORD SenderOf(const ReceivedItemTarget& target, IBaseData* item) {
  if (!HasLinkedSender(target.sessionType)) return target.sessionKey;
  ComPtr<IBaseData> data;
  DWORD sender = 0;
  if (SUCCEEDED(item->GetData(u"iMsgData", data.Put())) && data) (void)data->GetDword(u"dwSendUin", &sender);
  return sender;
}

// Empty when the service, the record or the field is missing, so the caller needs a single check.
QString RemarkOf(const ServiceSource& services, DWORD uin) {
  const ComPtr<IContactRemarkMgr> remarks = FindService<IContactRemarkMgr>(services);
  ComPtr<IBaseData> record;
  QString remark;
  if (remarks && SUCCEEDED(remarks->GetRemarkInfo(uin, record.Put())) && record)
    (void)BaseData::GetStr(record.get(), u"strRemark", remark);
  return remark;
}

// A buddy's remark wins over the contact name; other session kinds never look for a remark. When
// no name is found the number itself is shown, so the header has a sender in any case.
QString SenderName(const ReceivedItemTarget& target, DWORD sender) {
  QString name = ContactUtil::GetContactNameEx(target.services, sender);
  if (target.sessionType == kChatSessionBuddy) {
    const QString remark = RemarkOf(target.services, sender);
    if (!remark.isEmpty()) name = remark;
  }
  return name.isEmpty() ? QString::number(sender) : name;
}

// The message's own font: size, colour, face, offset, character set and the effects.
CHARFORMATW MessageFormat(IIMMsgPack* pack) {
  CHARFORMATW format;
  // The mask is set before the font record is read, so a message without a font still returns with
  // the mask and the offset filled in. Below, a field that cannot be read keeps the value the
  // structure started with.
  format.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET | 0x3F;
  format.yOffset = kReceivedTextOffset;
  ComPtr<IBaseData> font;
  if (FAILED(pack->GetFont(font.Put())) || !font) return format;
  BYTE value = 0;
  if (SUCCEEDED(font->GetByte(u"cEffect", &value))) format.dwEffects = value;
  // The size is given in points and yHeight in twips, 20 to a point: a size of 9 becomes 180.
  if (SUCCEEDED(font->GetByte(u"cSize", &value))) format.yHeight = LONG(value) * 20;
  DWORD colour = 0;
  if (SUCCEEDED(font->GetDword(u"dwColor", &colour))) format.crTextColor = colour;
  if (SUCCEEDED(font->GetByte(u"cCharSet", &value))) format.bCharSet = value;
  if (SUCCEEDED(font->GetByte(u"cPitchAndFamily", &value))) format.bPitchAndFamily = value;
  QString face;
  (void)BaseData::GetStr(font.get(), u"strFontName", face);
  // The record holds 31 characters and a terminator; a longer name is cut.
  const qsizetype length = std::min<qsizetype>(face.size(), std::size(format.szFaceName) - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), length, format.szFaceName);
  return format;
}

// For sender 10001 named "Li" a group or discussion header reads "Li(10001) 09:05:07", with the
// number as a link; a one-to-one header reads "Li 09:05:07". The space before the time and the
// line break after it come from FormatHeaderTime, so none is added here.
void AppendHeader(const ReceivedItemTarget& target, CChatRichEdit& view, DWORD sender, INT64 time) {
  const QString name = SenderName(target, sender);
  if (HasLinkedSender(target.sessionType)) {
    RichEditAppendParagraph(view, name + u'(', kReceivedHeaderColour);
    // The link carries the group's number beside the member's; a discussion passes 0 in its place.
    const LONG number = target.sessionType == kChatSessionGroup ? LONG(target.sessionKey) : 0;
    RichEditAppendLink(view, QString::number(sender), LONG(sender), number, kRichLinkMember);
    RichEditAppendParagraph(view, u")"_s, kReceivedHeaderColour);
  } else {
    RichEditAppendParagraph(view, name, kReceivedHeaderColour);
  }
  RichEditAppendParagraph(view, FormatHeaderTime(time, TimeUtil::GetServerTime()), kReceivedHeaderColour);
}

// Appends one part; false for a part of a kind that ends the item.
bool AppendPart(const ReceivedItemTarget& target, CChatRichEdit& view, IIMMsgPack* pack, LONG index,
                const CHARFORMATW& format) {
  BYTE type = 0;
  // A part whose type cannot be read is skipped and the item goes on; a known type outside the
  // three cases ends it.
  if (FAILED(pack->GetElemType(index, &type))) return true;
  switch (type) {
    case MSG_ELEM_TEXT: {
      ComPtr<IIMMsgText> part;
      BStr text;
      // Text goes through the window's own append function, not straight to the view, so that
      // stock codes become links. The target must have appendText set before a pack with text is
      // shown, since calling an empty std::function throws.
      if (SUCCEEDED(pack->GetElem(index, part.Put())) && part && SUCCEEDED(part->GetText(text.Put())))
        target.appendText(text.ToQString(), format);
      return true;
    }
    case MSG_ELEM_SYSFACE: {
      ComPtr<IIMMsgSysFace> part;
      BYTE face = 0;
      if (SUCCEEDED(pack->GetElem(index, part.Put())) && part && SUCCEEDED(part->GetIndex(&face)))
        (void)RichEditInsertSysFace(view, face);
      return true;
    }
    case MSG_ELEM_IMAGE: {
      ComPtr<IIMMsgImage> part;
      if (FAILED(pack->GetElem(index, part.Put())) || !part) return true;
      BStr path;
      GUID id{};
      (void)part->GetPath(path.Put());
      (void)part->GetGuid(&id);
      // The picture is inserted under the path as the pack gives it, while the check for its
      // presence needs the path converted to a plain file name first.
      const QString file = path.ToQString();
      (void)RichEditInsertPicture(view, file);
      // A picture not there yet: still arriving in groups and discussions, failed elsewhere.
      if (!QFileInfo::exists(StorageBase::File::ConvertToPureFile(file)))
        (void)RichEditInsertPicturePlaceholder(view, file, HasLinkedSender(target.sessionType) ? id : GUID_NULL);
      return true;
    }
    default:
      return false;
  }
}

// The header, the parts and the line end; false when a part of a kind that ends the item
// stopped it before its line end.
bool AppendItem(const ReceivedItemTarget& target, IBaseData* item, IIMMsgPack* pack) {
  CChatRichEdit& view = *target.view;
  // The whole message goes into the document as one edit.
  const CLinkRichEdit::OneEdit edit(view);
  // Read once for the pack: the text parts share this one format.
  const CHARFORMATW format = MessageFormat(pack);
  AppendHeader(target, view, SenderOf(target, item), MsgUtil::GetMsgTime(pack));
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG index = 0; index < count; ++index)
    if (!AppendPart(target, view, pack, index, format)) return false;
  // The closing line break takes the view's default format instead of the sender's font.
  const CHARFORMAT2W lineFormat = MsgUtil::FromTextCharFormat(view.GetDefaultCharFormat());
  RichEditAppendFormattedText(view, u"\r\n"_s, MsgUtil::NarrowCharFormat(lineFormat), FALSE);
  return true;
}

// A null window is accepted and simply does not flash.
void FlashUnlessActive(QWidget* window) {
  if (window && !window->isActiveWindow()) QApplication::alert(window, kFlashMs);
}

}  // namespace

// The result starts with a space and ends with a line break, ready to follow the sender's name. A
// message time that cannot be converted gives " 0000-00-00 -1:-1:-1" and the line break, because
// it takes the dated form with the fallback values.
QString FormatHeaderTime(INT64 messageTime, INT64 now) {
  const QDateTime message = QDateTime::fromSecsSinceEpoch(messageTime).toLocalTime();
  const QDateTime current = QDateTime::fromSecsSinceEpoch(now).toLocalTime();
  const bool valid = message.isValid();
  const int hour = valid ? message.time().hour() : -1;
  const int minute = valid ? message.time().minute() : -1;
  const int second = valid ? message.time().second() : -1;
  // Pads to two places: 7 becomes "07", while the fallback -1 stays "-1".
  const auto two = [](int value) { return QString::asprintf("%02d", value); };
  const QString clock = two(hour) + u':' + two(minute) + u':' + two(second);
  if (current.isValid() && valid && current.date().day() == message.date().day()) return u' ' + clock + u"\r\n"_s;
  const int year = valid ? message.date().year() : 0;
  const int month = valid ? message.date().month() : 0;
  const int day = valid ? message.date().day() : 0;
  return QString::asprintf(" %04d-%02d-%02d ", year, month, day) + clock + u"\r\n"_s;
}

void ShowReceivedItem(const ReceivedItemTarget& target, IBaseData* item) {
  // Without an item or a view there is nothing to do; the helpers below use both without checking
  // again.
  if (!item || !target.view) return;
  ComPtr<IIMMsgPack> pack;
  if (FAILED(item->GetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), reinterpret_cast<void**>(pack.Put()))) || !pack)
    return;
  // An item that was stopped early neither scrolls the view nor flashes the window.
  if (!AppendItem(target, item, pack.get())) return;
  if (QTextEdit* edit = target.view->GetTextEdit())
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
  FlashUnlessActive(target.window);
}

}  // namespace talkpane
