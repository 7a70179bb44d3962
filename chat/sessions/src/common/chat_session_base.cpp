/*
 * Runs a chat session's window from creation to closing and carries messages both ways. The
 * session type picks one of two window pointers, and the helpers for handle, message view and
 * input box return what the existing window gives, or null. Received items wait in the display
 * queue, whose timer calls ShowReceivedItem. Outgoing input goes from SendInput through the
 * picture checks, the kind's FilterMsgPack and SendMsgPack, and returns to the view through
 * ShowOwnMessage. SetKey must run before CreateWindow, because the type selects the window and the
 * key the entry under which its position is stored.
 */
#include "common/chat_session_base.h"

#include <utility>

#include <QTextEdit>
#include <QWidget>

#include "common/input_sender.h"
#include "common/platform_core.h"
#include "common/received_display.h"
#include "common/vec_sink.h"
#include "common/window_placement.h"
#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "interfaces/room_events.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/char_format.h"
#include "port/messages.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "talkpane/group_window.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace {

SIZE ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// MoveWindow takes a width and a height, not the far corner: a rectangle from (100, 50) to (740,
// 530) becomes 640 by 480 at (100, 50).
void MoveTo(CWnd& window, const RECT& rect) {
  window.MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

HRESULT StorePosition(const ServiceSource& services, DWORD key, const RECT& rect) {
  const ComPtr<ITalkpaneSetting> settings = FindService<ITalkpaneSetting>(services);
  if (!settings || FAILED(settings->SetFramePosition(key, rect))) return E_FAIL;
  return S_OK;
}

}  // namespace

// The queue's callback keeps this session's address, which cannot go stale through a copy because
// the class forbids copying.
CChatSessionBase::CChatSessionBase(ServiceSource services)
    : m_services(std::move(services)), m_display([this](IBaseData* item) { ShowReceivedItem(item); }) {}

// Fires no session events; only Close does. Members are destroyed in reverse order, so m_display,
// declared last, kills and detaches its timer before the window pointers are released.
CChatSessionBase::~CChatSessionBase() = default;

bool CChatSessionBase::IsGroup() const { return m_type == kChatSessionGroup; }

// Also works with a window that already exists: it is reused, moved to a newly computed place, and
// the display timer starts again.
HRESULT CChatSessionBase::CreateWindow() { return IsGroup() ? CreateGroupWindow() : CreateChatWindow(); }

HRESULT CChatSessionBase::CreateChatWindow() {
  if (!m_chatWindow) {
    port::ui::DeferredPtr<CChatDlg> window(new CChatDlg(nullptr, m_services));
    // The member is set only after Create succeeds, so a failure leaves it null and the next call
    // tries again from the beginning.
    if (!window->Create(talkpane::kChatDlgTemplate, nullptr)) return E_FAIL;
    m_chatWindow = std::move(window);
    m_chatWindow->Init(m_type, m_key);
  }
  RECT newest{};
  const ComPtr<IChatSessionMgr> manager = FindService<IChatSessionMgr>(m_services);
  // Without a manager or a last rectangle the placement gets null instead of the zeroed `newest`,
  // which would otherwise pass for a real window position.
  const bool cascade = manager && SUCCEEDED(manager->GetLastWindowRect(&newest));
  const RECT rect = talkpane::PlaceChatWindow(ScreenSize(), cascade ? &newest : nullptr, m_type);
  MoveTo(*m_chatWindow, rect);
  // Shown and displaying also without the settings service, which only keeps the position.
  m_chatWindow->ShowWindow(SW_RESTORE);
  if (QWidget* widget = m_chatWindow->Widget()) {
    widget->raise();
    widget->activateWindow();
  }
  m_display.Start();
  return StorePosition(m_services, m_key, rect);
}

HRESULT CChatSessionBase::CreateGroupWindow() {
  if (!m_groupWindow) {
    // Ownership moves from the maker's unique_ptr to the deferred pointer, which is what lets the
    // window be closed from one of its own handlers.
    m_groupWindow.reset(talkpane::MakeGroupWindow(m_services).release());
    if (!m_groupWindow) return E_FAIL;
    m_groupWindow->Init(m_type, m_key);
  }
  const RECT rect = talkpane::PlaceGroupWindow(ScreenSize());
  // A handle without a CWnd only skips the move; the computed rectangle is stored all the same.
  if (CWnd* window = CWnd::FromHandle(m_groupWindow->Hwnd())) MoveTo(*window, rect);
  m_display.Start();  // the group window shows itself
  return StorePosition(m_services, m_key, rect);
}

// On failure after the argument check the caller's pointer is null. On success Detach hands over
// the reference, which the caller must release.
HRESULT CChatSessionBase::GetFramePosition(IBaseData** position) {
  if (!position) return E_INVALIDARG;
  *position = nullptr;
  const ComPtr<ITalkpaneSetting> settings = FindService<ITalkpaneSetting>(m_services);
  RECT rect{};
  if (!settings || FAILED(settings->GetFramePosition(m_key, &rect))) return E_FAIL;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return E_OUTOFMEMORY;
  (void)data->SetInt(u"nTop", rect.top);
  (void)data->SetInt(u"nBottom", rect.bottom);
  (void)data->SetInt(u"nRight", rect.right);
  (void)data->SetInt(u"nLeft", rect.left);
  *position = data.Detach();
  return S_OK;
}

void CChatSessionBase::FireSessionEvent(int event) {
  for (IChatSessionEvt* sink : CVecSink<IChatSessionEvt>()) (void)sink->OnChatSessionEvt(m_key, event, nullptr);
}

// The order matters: sinks told of closing can still reach the window, while those told of closed
// find GetWindowHandle null. Stopping the queue in between also keeps a tick that is just showing
// an item from setting the timer again.
HRESULT CChatSessionBase::Close() {
  FireSessionEvent(kChatSessionEvtClosing);
  // No queued item may reach a window that is gone.
  m_display.Stop();
  if (m_chatWindow) {
    // The handle may already be destroyed while the object is still held; then only the object is
    // let go.
    if (IsWindow(m_chatWindow->GetSafeHwnd())) (void)m_chatWindow->DestroyWindow();
    m_chatWindow.reset();
  }
  m_groupWindow.reset();
  FireSessionEvent(kChatSessionEvtClosed);
  return S_OK;
}

// Answers S_OK for a null item too, which Push ignores.
HRESULT CChatSessionBase::QueueReceivedItem(IBaseData* item) {
  m_display.Push(item);
  return S_OK;
}

// Goes through the manager's session for this key and type, not directly through this object, so
// it fails when the manager does not know the session.
HRESULT CChatSessionBase::ShowOwnMessage(IBaseData* sendData) {
  const ComPtr<IChatSessionMgr> manager = FindService<IChatSessionMgr>(m_services);
  ComPtr<IChatSession> own;
  if (!manager || FAILED(manager->FindSession(m_key, m_type, own.Put())) || !own) return E_FAIL;
  return own->DoAction(kChatActionShowSent, sendData);
}

// The target is built anew for each item, so it names the window that exists now. The lambdas hold
// a plain window pointer and rely on the target being used for this one call.
void CChatSessionBase::ShowReceivedItem(IBaseData* item) {
  talkpane::ReceivedItemTarget target;
  target.sessionType = m_type;
  target.sessionKey = m_key;
  target.view = MessageView();
  target.window = WindowWidget();
  target.services = m_services;
  if (m_groupWindow) {
    target.appendText = [window = m_groupWindow.get()](const QString& text, const CHARFORMATW& format) {
      window->AppendTextWithStockCodes(text, format);
    };
  } else if (m_chatWindow) {
    target.appendText = [window = m_chatWindow.get()](const QString& text, const CHARFORMATW& format) {
      window->AppendTextWithStockCodes(text, format);
    };
  } else {
    // With no window there is nowhere to show the item, and it is dropped, since the queue has
    // already removed it.
    return;
  }
  talkpane::ShowReceivedItem(target, item);
}

HWND CChatSessionBase::GetWindowHandle() const {
  if (m_chatWindow) return m_chatWindow->GetSafeHwnd();
  if (m_groupWindow) return m_groupWindow->Hwnd();
  return nullptr;
}

CChatRichEdit* CChatSessionBase::MessageView() const {
  if (m_chatWindow) return m_chatWindow->MessageView();
  if (m_groupWindow) return m_groupWindow->MessageView();
  return nullptr;
}

CChatRichEdit* CChatSessionBase::InputBox() const {
  if (m_chatWindow) return m_chatWindow->InputBox();
  if (m_groupWindow) return m_groupWindow->InputBox();
  return nullptr;
}

QWidget* CChatSessionBase::WindowWidget() const {
  CWnd* window = CWnd::FromHandle(GetWindowHandle());
  return window ? window->Widget() : nullptr;
}

namespace talkpane {
namespace {

constexpr UINT kSendButton = 540;
constexpr int kTipArrow = 1;
constexpr char16_t kFailPromptKey[] = u"@CallbackResult_strFailPrompt";
// The group window's own text for a single picture over the limit.
constexpr char16_t kGroupPictureTooLarge[] = u"提示:您发送的图片大小超过限制，请选择较小的图片发送";

// The input box's font as the pack's font: mask, effects, height, colour and face; the rest 0.
CHARFORMATW SendFormatOf(CChatRichEdit& input) {
  // Only the members copied below reach the pack; offset, character set and pitch of the input's
  // font are left behind.
  const CHARFORMAT2W current = MsgUtil::FromTextCharFormat(input.GetDefaultCharFormat());
  CHARFORMAT2W format;
  format.dwMask = current.dwMask;
  format.dwEffects = current.dwEffects;
  format.yHeight = current.yHeight;
  format.crTextColor = current.crTextColor;
  // The last element of the face name is not copied, so it stays 0 and ends even a name that fills
  // the array.
  std::copy(std::begin(current.szFaceName), std::end(current.szFaceName) - 1, format.szFaceName);
  return MsgUtil::NarrowCharFormat(format);
}

}  // namespace
}  // namespace talkpane

using talkpane::PictureCheck;

// Builds a pack only to see whether it can be built, then drops it; SendInput builds its own. An
// empty input gives a tip at the send button, the other two named cases a line in the message
// view, and further codes fail silently.
BOOL CChatSessionBase::CheckInput() {
  CChatRichEdit* input = InputBox();
  if (!input) return FALSE;
  ComPtr<IIMMsgPack> pack;
  const SHORT code = RichEditGetMsgPack(*input, pack.Put(), talkpane::SendFormatOf(*input));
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

// CheckInput runs first because it tells the user why an input gives no message; the second build
// then supplies the pack that is sent. Every E_FAIL return comes before ClearInput, so a refused
// message stays in the box.
HRESULT CChatSessionBase::SendInput() {
  CChatRichEdit* input = InputBox();
  if (!input || !CheckInput()) return E_FAIL;
  ComPtr<IIMMsgPack> pack;
  if (RichEditGetMsgPack(*input, pack.Put(), talkpane::SendFormatOf(*input)) != kRichEditPackBuilt || !pack)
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
    // Missing pictures alone do not stop the send: the user gets a tip and the rest of the message
    // goes on.
    case PictureCheck::kSomeMissing:
      ShowSendTip(DOR::LoadStringW(u"PictrueNotExist"_s));
      break;
    case PictureCheck::kFine:
      break;
  }

  const ComPtr<IBaseData> sendData =
      talkpane::BuildSendData(m_type, m_key, ContactUtil::GetSelfUin(m_services), pack.get());
  // The filter runs after the picture checks, so what it changes in the pack is not checked
  // against the limits again.
  if (!sendData || !FilterMsgPack(pack.get())) return E_FAIL;
  const talkpane::SendOutcome outcome = SendMsgPack(pack.get(), sendData.get());
  if (outcome == talkpane::SendOutcome::kNotSent) return E_FAIL;
  ClearInput();
  // With kShownNotSent the message is already in the view, and showing it here would put it there
  // twice. The result is ignored because the message has been sent by now.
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
  // The rectangle starts zeroed, so without the button control the tip is placed at (0, 0).
  if (CWnd* control = m_chatWindow->FindChildById(talkpane::kSendButton)) control->GetWindowRect(&button);
  m_chatWindow->ShowInfoTip(POINT{button.left, button.top}, text, talkpane::kTipArrow);
}

void CChatSessionBase::AppendNoticeLine(const QString& text) {
  if (CChatRichEdit* view = MessageView(); view && view->GetSafeHwnd()) RichEditAppendNoticeText(text, *view);
}

void CChatSessionBase::ClearInput() {
  CChatRichEdit* input = InputBox();
  if (!input) return;
  if (QTextEdit* edit = input->GetTextEdit()) edit->selectAll();
  RichEditClearObjects(*input);
}

// Takes one of three ways: other kinds show a strip in their chat window, a group's single large
// picture goes straight to its own window, and a group's total or count limit goes to the
// room-event sinks.
void CChatSessionBase::ShowPictureLimit(const QString& text, bool oneTooLarge) {
  if (!IsGroup()) {
    if (m_chatWindow) (void)m_chatWindow->ShowNoticeStrip(talkpane::BuildNoticeTip(text).get(), TRUE);
    return;
  }
  // This case shows the group window's fixed text, so `text` is not used.
  if (oneTooLarge) {
    ComPtr<IBaseData> prompt;
    if (!m_groupWindow || !BaseData::CreateData(prompt.Put())) return;
    (void)prompt->SetStr(talkpane::kFailPromptKey, talkpane::kGroupPictureTooLarge);
    m_groupWindow->OnRoomEvent(RoomEvent::kPrompt, m_key, prompt.get());
    return;
  }
  const ComPtr<IBaseData> notice = talkpane::BuildNoticeTip(text);
  if (!notice) return;
  (void)notice->SetStr(talkpane::kFailPromptKey, BaseData::Wide(text));
  // Each registered sink gets the event, not just this session's window; m_key tells them which
  // group it concerns.
  for (IGroupRoomEventSink* sink : CVecSink<IGroupRoomEventSink>())
    (void)sink->OnGroupRoomEvent(RoomEvent::kPrompt, m_key, notice.get());
}
