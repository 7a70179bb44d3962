#include "common/input_sender.h"

#include <QFileInfo>
#include <QTextEdit>

#include "common/chat_session_base.h"
#include "common/vec_sink.h"
#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "interfaces/room_events.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/char_format.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "talkpane/group_window.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {

constexpr UINT kSendButton = 540;
constexpr int kTipArrow = 1;
constexpr int kNoticeIcon = 1000;
constexpr int kNoticeLifetimeMs = 5000;
constexpr char16_t kFailPromptKey[] = u"@CallbackResult_strFailPrompt";
// The group window's own text for a single picture over the limit.
constexpr char16_t kGroupPictureTooLarge[] = u"提示:您发送的图片大小超过限制，请选择较小的图片发送";

// The input box's font as the pack's font: mask, effects, height, colour and face; the rest 0.
CHARFORMATW sendFormatOf(CChatRichEdit& input) {
  const CHARFORMAT2W current = MsgUtil::FromTextCharFormat(input.GetDefaultCharFormat());
  CHARFORMAT2W format;
  format.dwMask = current.dwMask;
  format.dwEffects = current.dwEffects;
  format.yHeight = current.yHeight;
  format.crTextColor = current.crTextColor;
  std::copy(std::begin(current.szFaceName), std::end(current.szFaceName) - 1, format.szFaceName);
  return MsgUtil::NarrowCharFormat(format);
}

struct Kind {
  const char16_t* mainType;
  const char16_t* subType;
  bool withSender;
};

Kind kindOf(LONG sessionType) {
  switch (sessionType) {
    case kChatSessionGroup:
      return {u"group", u"groupmsg", true};
    case kChatSessionTemp:
      return {u"buddy", u"tempmsg", false};
    case kChatSessionDiscussion:
      return {u"discuss", u"discussmsg", true};
    default:
      return {u"buddy", u"ccmsg", false};
  }
}

}  // namespace

PictureCheck CheckPictures(IIMMsgPack* pack, LONG sessionType) {
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  UINT64 total = 0;
  int pictures = 0;
  bool missing = false;
  for (LONG index = 0; index < count; ++index) {
    BYTE type = 0;
    if (FAILED(pack->GetElemType(index, &type))) continue;
    if (type == MSG_ELEM_TEXT || type == MSG_ELEM_SYSFACE) continue;
    if (type != MSG_ELEM_IMAGE) return PictureCheck::kUnknownPart;
    ComPtr<IIMMsgImage> picture;
    BStr path;
    if (FAILED(pack->GetElem(index, picture.put())) || !picture || FAILED(picture->GetPath(path.put()))) continue;
    // Aliased paths stand for plain ones; pictures of the input box have plain paths.
    const QFileInfo info(StorageBase::File::ConvertToPureFile(path.toQString()));
    if (!info.exists()) {
      missing = true;
      continue;
    }
    if (!info.isFile() || !info.isReadable()) return PictureCheck::kStatusUnreadable;
    const UINT64 size = UINT64(info.size());
    if (size >= kPictureSizeLimit) return PictureCheck::kOneTooLarge;
    total += size;
    ++pictures;
  }
  if (total >= kPictureSizeLimit) return PictureCheck::kTotalTooLarge;
  if (pictures > (sessionType == kChatSessionBuddy ? kBuddyPictureLimit : kOtherPictureLimit))
    return PictureCheck::kTooMany;
  return missing ? PictureCheck::kSomeMissing : PictureCheck::kFine;
}

ComPtr<IBaseData> BuildSendData(LONG sessionType, DWORD key, DWORD selfUin, IIMMsgPack* pack) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) return {};
  const Kind kind = kindOf(sessionType);
  (void)data->SetStr(u"maintype", kind.mainType);
  (void)data->SetStr(u"subtype", kind.subType);
  // Uins and numbers from 2^31 stay positive.
  const DWORD keyValue = kind.withSender ? key : selfUin;
  (void)data->SetStr(u"key", BaseData::Wide(QString::number(keyValue)));
  if (kind.withSender) {
    ComPtr<IBaseData> message;
    (void)data->CreateData(u"iMsgData", message.put());
    if (message) (void)message->SetDword(u"dwSendUin", selfUin);
  }
  (void)data->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack);
  return data;
}

ComPtr<IBaseData> BuildNoticeTip(const QString& text) {
  ComPtr<IBaseData> notice;
  if (!BaseData::CreateData(notice.put())) return {};
  (void)notice->SetInt(u"nIconIndex", kNoticeIcon);
  (void)notice->SetStr(u"bsText", BaseData::Wide(text));
  (void)notice->SetInt(u"nLifetime", kNoticeLifetimeMs);
  return notice;
}

}  // namespace talkpane

using talkpane::PictureCheck;

BOOL CChatSessionBase::CheckInput() {
  CChatRichEdit* input = InputBox();
  if (!input) return FALSE;
  ComPtr<IIMMsgPack> pack;
  const SHORT code = RichEditGetMsgPack(*input, pack.put(), talkpane::sendFormatOf(*input));
  // A pack of nothing but vanished pictures is refused like no pack.
  if (pack && code != kRichEditPictureMissing) return TRUE;
  switch (code) {
    case kRichEditEmpty:
      ShowSendTip(DOR::LoadStringW(u"SendEmptyPromote"_s));
      break;
    case kRichEditTooLong:
      AppendNoticeLine(DOR::LoadStringW(u"LargeMessage"_s) + u"\r\n"_s);
      break;
    case kRichEditPictureMissing:
      AppendNoticeLine(DOR::LoadStringW(u"DeleteImageMessage"_s) + u"\r\n"_s);
      break;
    default:
      break;
  }
  return FALSE;
}

HRESULT CChatSessionBase::SendInput() {
  CChatRichEdit* input = InputBox();
  if (!input || !CheckInput()) return E_FAIL;
  ComPtr<IIMMsgPack> pack;
  if (RichEditGetMsgPack(*input, pack.put(), talkpane::sendFormatOf(*input)) != kRichEditPackBuilt || !pack)
    return E_FAIL;

  // A limit keeps the input so that the user can take a picture out.
  switch (talkpane::CheckPictures(pack.get(), m_type)) {
    case PictureCheck::kStatusUnreadable:
    case PictureCheck::kUnknownPart:
      return E_FAIL;
    case PictureCheck::kOneTooLarge:
      ShowPictureLimit(DOR::LoadStringW(u"PictrueOverSize"_s), true);
      return E_FAIL;
    case PictureCheck::kTotalTooLarge:
      ShowPictureLimit(DOR::LoadStringW(u"PictrueOverSize"_s), false);
      return E_FAIL;
    case PictureCheck::kTooMany:
      ShowPictureLimit(DOR::LoadStringW(u"PictrueOverCount"_s), false);
      return E_FAIL;
    case PictureCheck::kSomeMissing:
      ShowSendTip(DOR::LoadStringW(u"PictrueNotExist"_s));
      break;
    case PictureCheck::kFine:
      break;
  }

  const ComPtr<IBaseData> sendData = talkpane::BuildSendData(m_type, m_key, ContactUtil::GetSelfUin(), pack.get());
  if (!sendData || !FilterMsgPack(pack.get())) return E_FAIL;
  const talkpane::SendOutcome outcome = SendMsgPack(pack.get(), sendData.get());
  if (outcome == talkpane::SendOutcome::kNotSent) return E_FAIL;
  ClearInput();
  if (outcome == talkpane::SendOutcome::kSent) (void)ShowOwnMessage(sendData.get());
  return S_OK;
}

void CChatSessionBase::ShowSendTip(const QString& text) {
  if (m_groupWindow) {
    const RECT button = m_groupWindow->SendButtonRect();
    m_groupWindow->ShowInfoTip(button.left, button.top, text);
    return;
  }
  if (!m_chatWindow) return;
  RECT button{};
  if (CWnd* control = m_chatWindow->FindChildById(talkpane::kSendButton)) control->GetWindowRect(&button);
  m_chatWindow->ShowInfoTip(POINT{button.left, button.top}, text, talkpane::kTipArrow);
}

void CChatSessionBase::AppendNoticeLine(const QString& text) {
  if (CChatRichEdit* view = MessageView(); view && view->GetSafeHwnd()) RichEditAppendNoticeText(text, *view);
}

void CChatSessionBase::ClearInput() {
  CChatRichEdit* input = InputBox();
  if (!input) return;
  if (QTextEdit* edit = input->textEdit()) edit->selectAll();
  RichEditClearObjects(*input);
}

void CChatSessionBase::ShowPictureLimit(const QString& text, bool oneTooLarge) {
  if (!IsGroup()) {
    if (m_chatWindow) (void)m_chatWindow->ShowNoticeStrip(talkpane::BuildNoticeTip(text).get(), TRUE);
    return;
  }
  if (oneTooLarge) {
    ComPtr<IBaseData> prompt;
    if (!m_groupWindow || !BaseData::CreateData(prompt.put())) return;
    (void)prompt->SetStr(talkpane::kFailPromptKey, talkpane::kGroupPictureTooLarge);
    m_groupWindow->OnRoomEvent(RoomEvent::kPrompt, m_key, prompt.get());
    return;
  }
  const ComPtr<IBaseData> notice = talkpane::BuildNoticeTip(text);
  if (!notice) return;
  (void)notice->SetStr(talkpane::kFailPromptKey, BaseData::Wide(text));
  for (IGroupRoomEventSink* sink : CVecSink<IGroupRoomEventSink>())
    (void)sink->OnGroupRoomEvent(RoomEvent::kPrompt, m_key, notice.get());
}
