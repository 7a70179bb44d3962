/*
 * Carries out the session operations that are alike for the kinds and leaves the differences to
 * virtual hooks. Window events enter at OnWindowEvent, which unpacks their data and calls the
 * header, toolbar, control or close routine. A send goes out with the m_sendReply forwarder, and
 * both its later reply and an immediate refusal end in OnSendResult, which writes failures into
 * the message view. The window is either a chat window or a group window and may be missing, so
 * the helpers look it up at the moment of use.
 */
#include "kinds/session_kind_base.h"

#include <utility>

#include "common/vec_sink.h"
#include "interfaces/abuse_report.h"
#include "interfaces/msg_pack.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/msg_util.h"
#include "kernel/web/contact_queries.h"
#include "lookkit/dor_toolbar_ctrl.h"
#include "port/ui/menu.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "talkpane/group_window.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace talkpane {

QString Text(const char16_t* key) { return DOR::LoadStringW(QString::fromUtf16(key)); }

CChatSessionKind::CChatSessionKind(ServiceSource services) : CChatSessionBase(std::move(services)), m_sendReply(this) {
  m_sendReply.Bind(&CChatSessionKind::OnSendResult);
}

CChatSessionKind::~CChatSessionKind() = default;

HRESULT CChatSessionKind::GetKey(DWORD* key, int* type) {
  if (!key || !type) return E_INVALIDARG;
  *key = CChatSessionBase::GetKey();
  *type = GetSessionType();
  return S_OK;
}

HRESULT CChatSessionKind::GetFramePosition(IBaseData** position) {
  if (!position) return E_INVALIDARG;
  return CChatSessionBase::GetFramePosition(position);
}

HRESULT CChatSessionKind::GetWindowHandle(HWND* window) {
  if (!window) return E_INVALIDARG;
  *window = CChatSessionBase::GetWindowHandle();
  return S_OK;
}

// The base's result is dropped, so the caller gets S_OK even when the base close reports a
// failure.
HRESULT CChatSessionKind::Close() {
  (void)CChatSessionBase::Close();
  return S_OK;
}

HRESULT CChatSessionKind::SendInput() { return CChatSessionBase::SendInput(); }

HRESULT CChatSessionKind::OnNotify(IBaseData*) { return S_OK; }

// The pointer is untyped and its real class depends on the session: the group window if there is
// one, otherwise the chat window. S_OK can therefore come with a null pointer, and a caller must
// know the kind before casting.
HRESULT CChatSessionKind::GetWindow(void** window) {
  if (!window) return E_INVALIDARG;
  if (GroupWindow())
    *window = GroupWindow();
  else
    *window = ChatWindow();
  return S_OK;
}

CWnd* CChatSessionKind::HostWindow() const {
  if (ChatWindow()) return ChatWindow();
  if (GroupWindow()) return CWnd::FromHandle(GroupWindow()->Hwnd());
  return nullptr;
}

CChatRichEdit* CChatSessionKind::MessageView() const {
  if (ChatWindow()) return ChatWindow()->MessageView();
  if (GroupWindow()) return GroupWindow()->MessageView();
  return nullptr;
}

HRESULT CChatSessionKind::OnSendResult(LONG code, IIMMsgPack* pack, IBaseData* reply) {
  if (code == CallbackResult::Success) {
    for (IChatSessionEvt* sink : CVecSink<IChatSessionEvt>())
      (void)sink->OnChatSessionEvt(CChatSessionBase::GetKey(), kChatSessionEvtSent, nullptr);
    BOOL closeAfterSend = FALSE;
    if (const auto settings = FindService<ITalkpaneSetting>(Services()))
      (void)settings->GetCloseAfterSend(&closeAfterSend);
    // With the settings service missing the flag keeps its FALSE and the window stays open. The
    // request comes after the sinks have heard of the send.
    if (closeAfterSend) RequestWindowClose();
    return S_OK;
  }
  CChatRichEdit* view = MessageView();
  DWORD retCode = 0;
  // The fixed notice needs a reply that carries the kind's own refusal code. A null reply, as
  // ShowRefusedSend passes, or any other code falls through to the failure line with the message's
  // text.
  if (reply && SUCCEEDED(reply->GetDword(u"@CallbackResult_dwRetCode", &retCode)) && retCode == InvalidMsgCode()) {
    if (view) RichEditAppendNoticeText(Text(u"InvalidMsgPromote"), *view);
    return S_OK;
  }
  QString packText;
  if (pack) MsgUtil::MsgPackToText(packText, pack);
  QString line = Text(u"SendC2CFailed");
  // Replaces the first placeholder by position, so a "%s" typed in the message is not expanded in
  // turn: "Failed: %s" with the message "50%s" gives "Failed: 50%s". A template without a
  // placeholder is used unchanged.
  if (const qsizetype at = line.indexOf(u"%s"_s); at >= 0) line.replace(at, 2, packText);
  line += u"\r\n"_s;
  if (view) RichEditAppendNoticeText(line, *view);
  return S_OK;
}

SendOutcome CChatSessionKind::SendThrough(ISession* session, IIMMsgPack* pack, IBaseData* sendData) {
  // Success here means that the send has started; its outcome arrives later through m_sendReply.
  if (FAILED(session->SendMsg(pack, m_sendReply.get()))) return ShowRefusedSend(pack, sendData);
  return SendOutcome::kSent;
}

// The own message is shown first so that the failure line lands below it. The result tells the
// caller that the message is already in the view and must not be shown again.
SendOutcome CChatSessionKind::ShowRefusedSend(IIMMsgPack* pack, IBaseData* sendData) {
  (void)ShowOwnMessage(sendData);
  (void)OnSendResult(CallbackResult::Failed, pack, nullptr);
  return SendOutcome::kShownNotSent;
}

HRESULT CChatSessionKind::OnWindowEvent(int event, IBaseData* data) {
  // A handler may end with this session being removed from its manager, which can drop the last
  // outside reference; this one keeps the object alive until the call returns.
  const ComPtr<IChatSession> keepAlive(this);
  switch (event) {
    case kChatEventHeaderMouse:
      return OnHeaderMouse(ReadEventData(data).mouse);
    case kChatEventToolButton: {
      const EventData fields = ReadEventData(data);
      return OnToolButton(fields.control, fields.dropDown);
    }
    case kChatEventControl:
      OnControlEvent(ReadEventData(data).control);
      return S_OK;
    case kChatEventCloseQuery:
      return HandleCloseQuery(data);
    default:
      return S_OK;
  }
}

CChatSessionKind::EventData CChatSessionKind::ReadEventData(IBaseData* data) {
  EventData fields;
  BOOL dropDown = FALSE;
  if (data) {
    (void)data->GetByte(kChatMouseEventKey, &fields.mouse);
    (void)data->GetDword(kChatControlIdKey, &fields.control);
    (void)data->GetBool(kChatDropDownKey, &dropDown);
  }
  fields.dropDown = dropDown != FALSE;
  return fields;
}

HRESULT CChatSessionKind::HandleCloseQuery(IBaseData* data) {
  DWORD eventId = 0;
  // Without data, or with an id that is missing or not 1, the query is answered S_OK with the data
  // untouched and QueryClose is not asked.
  if (!data || FAILED(data->GetDword(kChatEventIdKey, &eventId)) || eventId != 1) return S_OK;
  (void)data->SetBool(kChatCancelCloseKey, QueryClose());
  return S_OK;
}

BOOL CChatSessionKind::AskSinksToClose() {
  // Starts as TRUE, so closing is allowed when there are no sinks or none objects. The first sink
  // that clears it ends the round, and those after it are not asked.
  BOOL allow = TRUE;
  for (IChatSessionEvt* sink : CVecSink<IChatSessionEvt>()) {
    (void)sink->QueryCloseSession(CChatSessionBase::GetKey(), 0, &allow);
    if (!allow) break;
  }
  return allow;
}

void CChatSessionKind::ShowTip(const QString& text, int lifetime) {
  ComPtr<IBaseData> tip;
  if (!BaseData::CreateData(tip.Put())) return;
  (void)tip->SetInt(u"nIconIndex", kSessionTipIcon);
  (void)tip->SetStr(u"bsText", BaseData::Wide(text));
  (void)tip->SetInt(u"nLifetime", lifetime);
  ShowTip(tip.get());
}

void CChatSessionKind::ShowTip(IBaseData* tip) {
  // A session without a chat window drops the tip silently, even if it has a group window.
  if (ChatWindow()) (void)ChatWindow()->ShowNoticeStrip(tip, TRUE);
}

void CChatSessionKind::HideNoticeStrip() {
  if (ChatWindow()) (void)ChatWindow()->SendMessage(kHideNoticeStripMessage);
}

void CChatSessionKind::AppendOpeningText() {
  // A line of its own: the header of the first message starts below it.
  if (CChatRichEdit* view = MessageView())
    RichEditAppendColoredText({Text(u"DefaultPromote") + u"\r\n"_s, kOpeningTextColour}, *view);
}

void CChatSessionKind::ShowHandCursor() { (void)SetCursor(LoadCursor(nullptr, IDC_HAND)); }

void CChatSessionKind::OpenSideBarPage(UINT pageId) {
  CChatDlg* window = ChatWindow();
  if (!window) return;
  window->CreateSideBar();
  window->OpenSidePage(pageId);
}

void CChatSessionKind::ShowWindowRestored() {
  CWnd* window = HostWindow();
  if (!window) return;
  window->ShowWindow(SW_SHOW);
  // SW_RESTORE would shrink a maximised window to its normal size, so it is kept for the others,
  // where it brings a minimised window back.
  if (!window->IsZoomed()) window->ShowWindow(SW_RESTORE);
}

void CChatSessionKind::RedrawNow() {
  if (CWnd* window = HostWindow())
    (void)window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

HRESULT CChatSessionKind::Report(BYTE kind) {
  const auto reports = FindService<ISpitefulReport>(Services());
  if (!reports) return E_FAIL;
  return reports->Report(kind, CChatSessionBase::GetKey(), CChatSessionBase::GetWindowHandle());
}

UINT CChatSessionKind::TrackToolMenu(CMenu& menu, UINT buttonId, UINT flags) {
  CDORToolBarCtrl* bar = ToolBar();
  // Stays zeroed without a toolbar, which puts the menu at the screen's origin. Otherwise the
  // rectangle is turned from the bar's coordinates into screen ones: a bar at (200, 300) and a
  // button with left 40 and bottom 24 open the menu at (240, 324).
  RECT button{};
  if (bar) {
    (void)bar->GetButtonRect(bar->CommandToIndex(int(buttonId)), &button);
    bar->ClientToScreen(&button);
  }
  return *menu.TrackPopupMenu(flags, button.left, button.bottom, HostWindow());
}

QString CChatSessionKind::OwnName() const {
  const DWORD self = ContactUtil::GetSelfUin(Services());
  const QString name = ContactUtil::GetContactName(Services(), self);
  return name.isEmpty() ? QString::number(self) : name;
}

// Unlike OwnName, there is no fallback for an empty name: Uin 12345 without a name gives
// "(12345)".
QString CChatSessionKind::OwnNameWithUin() const {
  const DWORD self = ContactUtil::GetSelfUin(Services());
  return ContactUtil::GetContactName(Services(), self) + u'(' + QString::number(self) + u')';
}

// The result is empty when the data is null or yields no pack, so callers must test it before use.
ComPtr<IIMMsgPack> CChatSessionKind::PackOf(IBaseData* data) {
  ComPtr<IIMMsgPack> pack;
  if (data) (void)data->GetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.PutVoid());
  return pack;
}

}  // namespace talkpane
