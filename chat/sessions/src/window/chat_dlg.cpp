#include "window/chat_dlg.h"

#include <utility>

#include "interfaces/chat_session.h"
#include "interfaces/contact_info.h"
#include "interfaces/custom_face.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/display_files.h"
#include "lookkit/dialog_frame.h"
#include "lookkit/drawing.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "stocktip/chat_stock_info_dlg.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "toolbars/buddy_tool_bar.h"
#include "toolbars/input_quick_bar.h"
#include "window/chat_dlg_parts.h"
#include "window/chat_window_look.h"
#include "window/send_mode.h"
#include "window/shared_commands.h"
#include "window/window_sinks.h"

using namespace Qt::StringLiterals;

CChatDlg::Parts::Parts(CWnd& window, const ServiceSource& services)
    : boxMenus(services), stockPopup(window, services) {}
CChatDlg::Parts::~Parts() = default;

CChatDlg::CChatDlg(CWnd* parent, ServiceSource services)
    : CTalkDlg(talkpane::kChatDlgTemplate, parent, talkpane::kChatHeaderHeight, std::move(services)),
      m_parts(std::make_unique<Parts>(*this, Services())) {
  m_templateSize = CSize(talkpane::kChatMinWidthBuddy, talkpane::kChatMinHeight);
  m_templateStyle = WS_POPUP | WS_CLIPCHILDREN;
  registerSinks();
}

CChatDlg::~CChatDlg() {
  DestroyWindow();
  unregisterSinks();
}

void CChatDlg::registerSinks() { m_parts->sinks = talkpane::WindowSinks<CChatDlg>::Register(this); }

void CChatDlg::unregisterSinks() { talkpane::WindowSinks<CChatDlg>::Unregister(m_parts->sinks); }

BOOL CChatDlg::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  Parts& p = *m_parts;
  (void)p.infoTip.Create(this);
  createControls();
  installDropTarget();
  talkpane::ShowSendTip(Services(), m_parts->send);
  talkpane::ApplyOwnCharFormat(Services(), p.input.get());
  talkpane::LoadQuickbarPieces(*this, p.quickbarLeft, p.quickbarMiddle, p.quickbarRight);
  talkpane::StyleTopicLabel(p.topicLabel);
  (void)p.toolTip.Create(this, TTS_ALWAYSTIP);
  p.toolTip.Activate(TRUE);
  return TRUE;
}

void CChatDlg::createControls() {
  Parts& p = *m_parts;
  const CRect none;
  p.view = std::make_unique<CChatRichEdit>(Services());
  p.input = std::make_unique<CChatRichEdit>(Services());
  (void)p.view->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, none, this, talkpane::kChatViewId);
  (void)p.input->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, none, this, talkpane::kChatInputId);
  const auto button = [this](CButtonEx& b, UINT id, const QString& n, const QString& h, const QString& d) {
    (void)b.Create(QString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(), this, id);
    b.SetBitmaps(lookkit::SkinPath(n), lookkit::SkinPath(h), lookkit::SkinPath(d));
  };
  button(p.send, talkpane::kChatSendId, u"Chat\\send_l_n.bmp"_s, u"Chat\\send_l_h.bmp"_s, u"Chat\\send_l_d.bmp"_s);
  button(p.sendMode, talkpane::kChatSendModeId, u"Chat\\send_r_n.bmp"_s, u"Chat\\send_r_h.bmp"_s,
         u"Chat\\send_r_d.bmp"_s);
  button(p.close, talkpane::kChatCloseId, u"public\\button\\btn-u.bmp"_s, u"public\\button\\btn-h.bmp"_s,
         u"public\\button\\btn-d.bmp"_s);
  button(p.history, talkpane::kChatHistoryId, u"Chat\\history1.bmp"_s, u"Chat\\history2.bmp"_s,
         u"Chat\\history3.bmp"_s);
  button(p.sideToggle, talkpane::kChatSideToggleId, u"Chat\\hide_h.bmp"_s, u"Chat\\hide_h.bmp"_s,
         u"Chat\\hide_d.bmp"_s);
  p.close.SetWindowText(u"关闭"_s);
  p.close.SetToolTip(u"关闭"_s);
  p.history.SetToolTip(u"消息记录"_s);
  // Send and close have rounded corners at their laid-out sizes.
  p.send.SetWindowRgn(lookkit::smallCornerRegion(60, 24), FALSE);
  p.close.SetWindowRgn(lookkit::smallCornerRegion(71, 24), FALSE);
  // The topic editor shows only while the session lets the user edit the topic.
  (void)p.topicEdit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(), this, talkpane::kChatTopicEditId);
  p.topicEdit.ShowWindow(SW_HIDE);
  (void)p.topicLabel.Create(QString(), WS_CHILD, CRect(), this, talkpane::kChatTopicLabelId);
}

void CChatDlg::Init(LONG kind, DWORD key) {
  Parts& p = *m_parts;
  p.kind = kind;
  p.key = key;
  p.quickBar = std::make_unique<CInputQuickBar>(Services());
  (void)p.quickBar->Create(int(kind), key, this, CRect(0, 0, 250, 25));
  buildFrames();
  p.sideToggle.ShowWindow(SW_HIDE);
  for (CChatRichEdit* box : {p.view.get(), p.input.get()}) {
    box->SetOwnerWindow(m_hWnd);
    box->SetBackgroundColor(0x00FFFFFF);
  }
  p.view->SetNotifyMessage(talkpane::kMsgViewMenu);
  p.input->SetNotifyMessage(talkpane::kMsgInputMenu);
  SetBitMapPath(lookkit::SkinPath(u"chat\\"_s));
  applyMinTrackSize();
  if (kind == kChatSessionDiscussion) {
    p.headPicture = lookkit::SkinPath(u"Main\\discuss-s.bmp"_s);
  } else {
    const auto info = Service<IContactInfoCore>();
    if (!info) return;
    ComPtr<IBaseData> record;
    WORD head = 0;
    if (SUCCEEDED(info->GetContactInfo(key, 1, record.put())) && record) (void)record->GetWord(u"wHeadIndex", &head);
    p.headPicture = StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(key, head));
  }
  (void)CLayoutPanel::Layout();
  if (p.input->widget()) p.input->SetFocus();
}

LONG CChatDlg::GetKind() const { return m_parts->kind; }
DWORD CChatDlg::GetKey() const { return m_parts->key; }

bool CChatDlg::sendToSession(int event, IBaseData* data) {
  return SUCCEEDED(talkpane::SendWindowEvent(Services(), m_parts->key, m_parts->kind, event, data));
}

bool CChatDlg::sendControl(int event, DWORD controlId, bool dropDown) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) return false;
  (void)data->SetDword(kChatControlIdKey, controlId);
  if (dropDown) (void)data->SetBool(kChatDropDownKey, TRUE);
  return sendToSession(event, data.get());
}

void CChatDlg::RequestClose() {
  Parts& p = *m_parts;
  // The close query may ask the user (files still moving), and the window may go meanwhile.
  const auto allows = port::ui::RunNested(this, [this, &p] {
    return talkpane::CloseQueryAllows([this](int code, IBaseData* data) { (void)sendToSession(code, data); },
                                      p.view.get(), p.input.get());
  });
  if (allows.OwnerGone() || !*allows) return;
  closeFacePicker();
  if (const auto sessions = Service<IChatSessionMgr>()) (void)sessions->RemoveSession(p.key, p.kind);
}

void CChatDlg::OnCancel() {
  // Escape hides the window; its session stays open.
  ShowWindow(SW_HIDE);
}

CChatRichEdit* CChatDlg::MessageView() { return m_parts->view.get(); }
CChatRichEdit* CChatDlg::InputBox() { return m_parts->input.get(); }
CInputQuickBar* CChatDlg::QuickBar() { return m_parts->quickBar.get(); }
CChatSideBar* CChatDlg::SideBar() { return m_parts->sideBar.get(); }
RECT CChatDlg::TopicRect() const { return m_parts->topicRect; }
CEdit* CChatDlg::TopicEdit() { return &m_parts->topicEdit; }
CWnd* CChatDlg::NoticeStrip() {
  CBlueBar* strip = m_parts->noticeStrip.get();
  return strip && strip->m_hWnd ? strip : nullptr;
}
RECT CChatDlg::QuickbarRow() const { return talkpane::FrameRect(m_parts->quickbarRow); }
QString CChatDlg::HeaderName() const { return m_parts->header.name; }
QString CChatDlg::HeaderSecondLine() const { return m_parts->header.secondLine; }

void CChatDlg::onCaptureDone(LONG flag) {
  CWnd* active = GetFocus();
  const bool isActive = active && (active == this || IsChild(active));
  if (flag == 0 && isActive && m_parts->input) (void)RichEditPasteBitmap(*m_parts->input);
}

LRESULT CChatDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_SYSCOMMAND:
      if (m_parts->sideBar) m_parts->sideBar->OnHostSysCommand(UINT(wParam));
      break;
    case WM_COMMAND:
      if (onCommand(LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)))) return 0;
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->idFrom == talkpane::kChatViewId && header->code == EN_LINK) {
        if (m_parts->view) m_parts->view->OnLinkNotify(*reinterpret_cast<const ENLINK*>(lParam));
        return 0;
      }
      const auto* note = reinterpret_cast<const tagToolBarNotify*>(lParam);
      if (note && note->hdr.code == DTBN_DROPDOWN && note->hdr.idFrom == talkpane::kInputQuickBarId) {
        (void)onQuickBarItem(UINT(note->nCommand));
        return 0;
      }
      if (note && note->hdr.code == DTBN_DROPDOWN && note->hdr.idFrom == talkpane::kSessionToolBarId) {
        (void)sendControl(kChatEventToolButton, DWORD(note->nCommand), true);
        return 0;
      }
      break;
    }
    case WM_MOVE:
      closeFacePicker();
      break;
    case WM_TIMER:
      onStockTimer(wParam);
      break;
    case talkpane::kMsgNoticeStripEnded:
      hideNoticeStrip();
      return 0;
    case talkpane::kMsgViewLinkEvent:
      if (wParam == talkpane::kLinkEventStockHover) {
        onStockHover(DWORD(lParam));
      } else {
        talkpane::NotifyViewLink(Services(), m_parts->key, m_parts->kind, wParam, lParam);
      }
      return 0;
    case talkpane::kMsgFacePicked:
      onFacePicked(wParam, lParam);
      return 0;
    case talkpane::kMsgFileDropped:
      if (const auto* path = reinterpret_cast<const char16_t*>(wParam)) sendFile(QString::fromUtf16(path));
      return 0;
    case talkpane::kMsgPutStoredMessage:
      putStoredMessage(LONG(wParam));
      return 0;
    case talkpane::kMsgInputMenu:
    case talkpane::kMsgViewMenu:
      onBoxMenu(message, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
      if (LRESULT(wParam) >= HTLEFT && LRESULT(wParam) <= HTBOTTOMRIGHT) {
        m_parts->userResizes = true;
        applyMinTrackSize();
        break;
      }
      [[fallthrough]];
    case WM_NCRBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP: {
      CPoint point = client;
      ScreenToClient(&point);
      if (onSplitterMouse(message, point) || onHeaderMouse(message, point)) return 0;
      break;
    }
    case WM_MOUSEMOVE:
      if (onSplitterMouse(message, client)) return 0;
      (void)onHeaderMouse(message, client);
      break;
    case WM_LBUTTONUP:
      if (onSplitterMouse(message, client)) return 0;
      break;
    default:
      break;
  }
  return CTalkDlg::WindowProc(message, wParam, lParam);
}
