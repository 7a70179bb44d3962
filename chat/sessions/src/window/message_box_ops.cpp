/*
 * Moves messages between the session, the storage and the two rich edit boxes of a chat window.
 * AppendOwnMessage and QuoteStoredMessage both write a heading and then the pack's parts through
 * the same helper, but the view gets stock links and the message's own font, while the input box
 * gets plain text in its default font. Sending goes through the session, which is looked up by key
 * and kind. The rest serves the window while it is open and when it closes: face shortcuts, the
 * modifier keys and the close query.
 */
#include "window/message_box_ops.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/char_format.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {

constexpr COLORREF kHeaderColour = 0x616161;
constexpr int kStockCodeLength = 6;

// The format of a message's properties record.
CHARFORMATW FormatOfPack(IIMMsgPack* pack) {
  // A null pack, or one without a font record, leaves the format as it was constructed.
  CHARFORMATW format;
  ComPtr<IBaseData> font;
  if (pack && SUCCEEDED(pack->GetFont(font.Put())) && font) (void)MsgUtil::DataToFont(font.get(), format);
  return format;
}

QString TimeOfPack(IIMMsgPack* pack) {
  const QDateTime time = QDateTime::fromSecsSinceEpoch(MsgUtil::GetMsgTime(pack));
  return time.toString(u"HH:mm:ss"_s);
}

// The pack's parts in order: texts (with stock links into the view when asked), system faces
// and the pictures whose files exist.
void AppendPackParts(const ServiceSource& services, CChatRichEdit& box, IIMMsgPack* pack, const CHARFORMATW& format,
                     bool withStockLinks) {
  // The count stays 0 if the call fails, so nothing is appended.
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    (void)pack->GetElemType(i, &type);
    if (type == MSG_ELEM_TEXT) {
      ComPtr<IIMMsgText> part;
      BStr text;
      // An element that can't be read is skipped, and the remaining ones are still appended.
      if (FAILED(pack->GetElem(i, uuidof<IIMMsgText>(), reinterpret_cast<void**>(part.Put()))) || !part ||
          FAILED(part->GetText(text.Put())))
        continue;
      if (withStockLinks)
        AppendTextWithStockLinks(services, box, text.ToQString(), format);
      else
        RichEditAppendFormattedText(box, text.ToQString(), format, TRUE);
    } else if (type == MSG_ELEM_SYSFACE) {
      ComPtr<IIMMsgSysFace> part;
      BYTE index = 0;
      if (SUCCEEDED(pack->GetElem(i, uuidof<IIMMsgSysFace>(), reinterpret_cast<void**>(part.Put()))) && part &&
          SUCCEEDED(part->GetIndex(&index)))
        (void)RichEditInsertSysFace(box, index);
    } else if (type == MSG_ELEM_IMAGE) {
      ComPtr<IIMMsgImage> part;
      BStr path;
      // The converted path serves the existence test alone; the box is given the path as the
      // message stores it. A picture whose file is missing leaves no trace in the text.
      if (SUCCEEDED(pack->GetElem(i, uuidof<IIMMsgImage>(), reinterpret_cast<void**>(part.Put()))) && part &&
          SUCCEEDED(part->GetPath(path.Put())) &&
          QFileInfo::exists(StorageBase::File::ConvertToPureFile(path.ToQString())))
        (void)RichEditInsertPicture(box, path.ToQString());
    }
  }
}

}  // namespace

void SendInputOrTellOffline(const ServiceSource& services, CChatRichEdit* view, CChatRichEdit* input, DWORD key,
                            LONG kind) {
  WORD status = 0;
  // An unreadable status counts as offline, so the notice appears instead of an attempt to send.
  if (!ContactUtil::GetContactStatus(services, ContactUtil::GetSelfUin(services), status)) status = 0;
  if (status == 0) {
    if (view) RichEditAppendNoticeText(DOR::LoadStringW(u"SendNotOnline"_s) + u"\r\n"_s, *view);
    return;
  }
  const auto sessions = FindService<IChatSessionMgr>(services);
  ComPtr<IChatSession> session;
  // The text is not passed along: SendInput takes no arguments. The focus returns to the input box
  // even if no session was found.
  if (sessions && SUCCEEDED(sessions->FindSession(key, kind, session.Put())) && session) (void)session->SendInput();
  if (input && input->m_hWnd) input->SetFocus();
}

void AppendOwnMessage(const ServiceSource& services, CChatRichEdit& view, IIMMsgPack* pack, const QString& senderName) {
  {
    // The whole message goes into the document as one edit.
    const CLinkRichEdit::OneEdit edit(view);
    const CHARFORMATW format = FormatOfPack(pack);
    RichEditAppendParagraph(view, senderName + u" "_s + TimeOfPack(pack) + u"\r\n"_s, kHeaderColour);
    AppendPackParts(services, view, pack, format, true);
    // The closing line break uses the view's default font, not the message's.
    CHARFORMATW plain;
    RichEditGetDefaultFont(view, &plain);
    RichEditAppendFormattedText(view, u"\r\n"_s, plain, TRUE);
  }
  if (QTextEdit* edit = view.GetTextEdit()) edit->moveCursor(QTextCursor::End);
}

void AppendTextWithStockLinks(const ServiceSource& services, CChatRichEdit& view, const QString& text,
                              const CHARFORMATW& format) {
  ComPtr<IBaseArray> codes;
  UINT count = 0;
  if (const auto sessions = FindService<IChatSessionMgr>(services))
    (void)sessions->ParseStockCodes(BStr(text).get(), codes.Put());
  if (codes) (void)codes->GetCount(&count);
  // A missing session service, a failed parse and a text without codes all end here, with the text
  // appended whole.
  if (count == 0) {
    RichEditAppendFormattedText(view, text, format, TRUE);
    return;
  }
  // `current` is the first character not yet written. For "x600000y" with a code at position 1,
  // "x" is appended, the link is added, `current` becomes 7, and "y" follows after the loop.
  qsizetype current = 0;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    // `current` does not move for a skipped entry, so its characters are still written as ordinary
    // text.
    if (FAILED(codes->GetData(i, entry.Put())) || !entry) continue;
    DWORD position = 0;
    DWORD index = 0;
    QString code;
    (void)entry->GetDword(u"dwStockPos", &position);
    (void)entry->GetDword(u"dwStockIndex", &index);
    (void)BaseData::GetStr(entry.get(), u"bsStockCode", code);
    // Positions must ascend without overlap and stay within the text. After a link at 1, `current`
    // is 7, so an entry at 4 is dropped; without this test characters would be written twice.
    if (qsizetype(position) < current || qsizetype(position) > text.size()) continue;
    if (qsizetype(position) > current)
      RichEditAppendFormattedText(view, text.mid(current, qsizetype(position) - current), format, TRUE);
    // The link is keyed by the stock's index: the tip, its buttons and a click look the stock up by it.
    RichEditAppendLink(view, code, LONG(index), 0, kRichLinkStock);
    // The step is a fixed six characters whatever the length of `code`. It may pass the end of the
    // text, in which case the tail test below fails and nothing more is added.
    current = qsizetype(position) + kStockCodeLength;
  }
  if (current < text.size()) RichEditAppendFormattedText(view, text.mid(current), format, TRUE);
}

void QuoteStoredMessage(const ServiceSource& services, CChatRichEdit& input, LONG id) {
  const auto storage = FindService<IMsgStorage>(services);
  if (!storage) return;
  BStr aspect, listName;
  LONG key = 0;
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseData> attributes;
  // An unknown id returns before anything is written, so the input box stays as it was.
  if (FAILED(storage->GetRecordById(id, aspect.Put(), &key, listName.Put(), pack.Put(), attributes.Put())) || !pack)
    return;
  QString sender;
  // Without attributes the sender stays empty, and the heading starts with the space before the
  // time.
  if (attributes) (void)BaseData::GetStr(attributes.get(), u"strSenderShowName", sender);
  CHARFORMATW plain;
  RichEditGetDefaultFont(input, &plain);
  RichEditAppendFormattedText(input, sender + u" "_s + TimeOfPack(pack.get()) + u"\r\n"_s, plain, TRUE);
  AppendPackParts(services, input, pack.get(), plain, false);
  CHARFORMATW notice = plain;
  notice.dwMask |= CFM_COLOR;
  // The automatic colour would override crTextColor, so its flag has to be cleared for the notice
  // colour to show.
  notice.dwEffects &= ~DWORD(CFE_AUTOCOLOR);
  notice.crTextColor = kRichEditNoticeColour;
  RichEditAppendFormattedText(input, u"\r\n"_s, notice, TRUE);
}

void ReplaceFaceShortcutsOnChange(const ServiceSource& services, CChatRichEdit& input, QString& lastText) {
  const auto settings = FindService<ITalkpaneSetting>(services);
  BOOL faces = FALSE;
  QTextEdit* edit = input.GetTextEdit();
  if (!settings || FAILED(settings->GetFaceCfg(&faces)) || !faces || !edit) return;
  const QString text = edit->toPlainText();
  // An unchanged text is not scanned again, which makes repeated calls cheap.
  if (text == lastText) return;
  // This remembers the text from before the replacement. If the replacement changes it, the next
  // call sees a difference and scans the result as well.
  lastText = text;
  RichEditReplaceFaceShortcuts(services, input, text, edit->textCursor().position());
}

KeyModifierWatch::KeyModifierWatch(QWidget* window) : m_window(window) {
  // Key presses go to the focused child and not to the window, so the filter sits on the
  // application. QObject's destructor removes it again.
  QCoreApplication::instance()->installEventFilter(this);
}

KeyModifierWatch::~KeyModifierWatch() = default;

// Sees every object of the application, Qt's internal ones too, whose type information the
// sanitizer's dynamic type check cannot follow.
__attribute__((no_sanitize("vptr"))) bool KeyModifierWatch::eventFilter(QObject* object, QEvent* event) {
  // The widget test makes the cast below valid. Key releases are not looked at, so the stored
  // modifiers are those of the last key press.
  if (event->type() != QEvent::KeyPress || !object->isWidgetType()) return false;
  // window() yields the top-level widget, so presses in other windows are ignored, and m_window
  // must itself be top-level to match.
  if (static_cast<QWidget*>(object)->window() == m_window) m_modifiers = static_cast<QKeyEvent*>(event)->modifiers();
  return false;
}

bool CloseQueryAllows(const std::function<void(int, IBaseData*)>& send, CChatRichEdit* view, CChatRichEdit* input) {
  ComPtr<IBaseData> query;
  // Without a query object nobody can be asked, and the close is refused.
  if (!BaseData::CreateData(query.Put())) return false;
  (void)query->SetDword(kChatEventIdKey, 1);
  send(kChatEventCloseQuery, query.get());
  BOOL allow = TRUE;
  // The listeners answer by writing into the query during `send`. If none set the key, the close
  // is allowed.
  if (FAILED(query->GetBool(kChatCancelCloseKey, &allow))) allow = TRUE;
  if (!allow) return false;
  // The boxes are cleared after the decision, so a refused close leaves their contents intact.
  for (CChatRichEdit* box : {view, input})
    if (box) RichEditClearObjects(*box);
  return true;
}

}  // namespace talkpane
