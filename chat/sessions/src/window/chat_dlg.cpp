/*
 * Runs one chat window: builds its controls, docks them in frames, and turns window messages into
 * local actions or into events for the session, which is addressed by key and kind. The
 * constructor registers the sinks, OnInitDialog makes the controls, and Init then sets the session
 * and builds the frames, so Init needs the dialog to exist. Input enters through WindowProc, which
 * passes commands, quickbar notes and pointer messages to their handlers. The methods share the
 * state kept in Parts. Dialogs and menus run nested loops in which the window can go, so code
 * after them has to allow for that.
 */
#include "window/chat_dlg.h"

#include <utility>

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include "interfaces/chat_session.h"
#include "interfaces/contact_info.h"
#include "interfaces/custom_face.h"
#include "interfaces/file_transfer.h"
#include "interfaces/homedeck.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/char_format.h"
#include "kernel/web/display_files.h"
#include "kernel/web/web_entry.h"
#include "lookkit/dialog_frame.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "port/ui/file_open.h"
#include "port/ui/menu.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "stocktip/chat_stock_info_dlg.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "sundrix/app_util.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "toolbars/buddy_tool_bar.h"
#include "toolbars/input_quick_bar.h"
#include "toolbars/toolbar_tables.h"
#include "window/box_menus.h"
#include "window/chat_dlg_parts.h"
#include "window/chat_window_look.h"
#include "window/dock_frames.h"
#include "window/input_tools.h"
#include "window/send_mode.h"
#include "window/shared_commands.h"
#include "window/window_sinks.h"

using namespace Qt::StringLiterals;

namespace {

using talkpane::DockData;
using talkpane::kDockBottom;
using talkpane::kDockFill;
using talkpane::kDockRight;
using talkpane::kDockTop;
constexpr BYTE kTopLeft = talkpane::kPointTopLeft;
constexpr BYTE kBottomRight = talkpane::kPointBottomRight;

using talkpane::DockElement;

// The view's normal place in its frame, without a notice strip above it. BuildFrames and
// HideNoticeStrip both use it, so the view returns to exactly the layout it started with.
CIFrame ViewAlone(CWnd* view) { return DockElement(view, kTopLeft, {}, CRect(1, 1, 0, 0), true, true); }

using talkpane::kQuickCapture;
using talkpane::kQuickFace;
using talkpane::kQuickFont;
using talkpane::kQuickPicture;
enum QuickBarItem : UINT {
  kQuickHistory = 1005,
  kQuickPutOut = 1006,
};
enum MenuItem : UINT {
  kMenuShowHistory = 2010,
  kMenuMsgRecord = 2011,
};
constexpr WORD kEnUpdate = 0x0400;
constexpr int kHistoryArrowLeft = 74;
constexpr int kHistoryArrowRight = 84;

// Session menu commands relayed as tool-button events with their control id.
struct Relay {
  UINT command;
  DWORD controlId;
};
// Several commands may stand for one control: 33297 and 33298 both reach the session as control
// 33297. Commands listed here are answered before the window's own switch, so an id added here no
// longer gets there.
constexpr Relay kRelays[] = {
    {54464, 120000}, {33299, 120000}, {33297, 33297},  {33298, 33297},  {54465, 120001}, {33287, 120001},
    {54467, 120003}, {54468, 120004}, {54470, 120006}, {54471, 120007}, {54473, 120009}, {54477, 120013},
};
// These count as handled though nothing is done, which keeps them from the later handlers and the
// base class.
constexpr UINT kSilentCommands[] = {33282, 33283, 33293};

// Kinds other than buddy and discussion have no fixed category and take the caller's text.
// HandleCommand passes an empty one, the quickbar's history menu the name for temporary sessions.
QString HistoryCategory(LONG kind, const QString& tempCategory) {
  switch (kind) {
    case kChatSessionBuddy:
      return u"我的好友"_s;
    case kChatSessionDiscussion:
      return u"讨论组"_s;
    default:
      return tempCategory;
  }
}

}  // namespace

// The header band and the window input receive a reference to Parts while it is still being built,
// so their constructors must not use members declared after them.
CChatDlg::Parts::Parts(CChatDlg& window, const ServiceSource& services)
    : boxMenus(services),
      stockPopup(window, services),
      headerBand(window, *this, services),
      windowInput(window, *this, services) {}
CChatDlg::Parts::~Parts() = default;

// The service source is moved into the base, so Parts has to take it from Services() and not from
// the emptied parameter. The sinks are registered last because their handle is stored in Parts.
CChatDlg::CChatDlg(CWnd* parent, ServiceSource services)
    : CTalkDlg(talkpane::kChatDlgTemplate, parent, talkpane::kChatHeaderHeight, std::move(services)),
      m_parts(std::make_unique<Parts>(*this, Services())) {
  m_templateSize = CSize(talkpane::kChatMinWidthBuddy, talkpane::kChatMinHeight);
  m_templateStyle = WS_POPUP | WS_CLIPCHILDREN;
  RegisterSinks();
}

// The window is destroyed while this object is still whole: messages sent during the destruction
// reach WindowProc, which uses m_parts. Left to the base destructor, they would no longer arrive
// at this class's override.
CChatDlg::~CChatDlg() {
  DestroyWindow();
  UnregisterSinks();
}

void CChatDlg::RegisterSinks() { m_parts->sinks = talkpane::WindowSinks<CChatDlg>::Register(this); }

void CChatDlg::UnregisterSinks() { talkpane::WindowSinks<CChatDlg>::Unregister(m_parts->sinks); }

BOOL CChatDlg::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  Parts& p = *m_parts;
  (void)p.infoTip.Create(this);
  // The controls come before the steps below, which use them: ShowSendTip takes the send button,
  // and ApplyOwnCharFormat takes the input box, whose pointer is null until CreateControls has
  // run.
  CreateControls();
  p.windowInput.Install();
  talkpane::ShowSendTip(Services(), m_parts->send);
  talkpane::ApplyOwnCharFormat(Services(), p.input.get());
  talkpane::LoadQuickbarPieces(*this, p.quickbarLeft, p.quickbarMiddle, p.quickbarRight);
  talkpane::StyleTopicLabel(p.topicLabel);
  (void)p.toolTip.Create(this, TTS_ALWAYSTIP);
  p.toolTip.Activate(TRUE);
  return TRUE;
}

void CChatDlg::CreateControls() {
  Parts& p = *m_parts;
  // The controls start with empty rectangles; most get their place later, when BuildFrames docks
  // them and the panel is laid out.
  const CRect none;
  p.view = std::make_unique<CChatRichEdit>(Services());
  p.input = std::make_unique<CChatRichEdit>(Services());
  (void)p.view->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, none, this, talkpane::kChatViewId);
  (void)p.input->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, none, this, talkpane::kChatInputId);
  // Creates an owner-drawn button and loads its three pictures, which the callers pass in the
  // order normal, hot, pressed.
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
  // The toggle uses one picture for both its normal and its hot state; SetSideToggleImages keeps
  // to the same pattern.
  button(p.sideToggle, talkpane::kChatSideToggleId, u"Chat\\hide_h.bmp"_s, u"Chat\\hide_h.bmp"_s,
         u"Chat\\hide_d.bmp"_s);
  p.close.SetWindowText(u"关闭"_s);
  p.close.SetToolTip(u"关闭"_s);
  p.history.SetToolTip(u"消息记录"_s);
  // Send and close have rounded corners at their laid-out sizes.
  p.send.SetWindowRgn(lookkit::SmallCornerRegion(60, 24), FALSE);
  p.close.SetWindowRgn(lookkit::SmallCornerRegion(71, 24), FALSE);
  // The topic editor shows only while the session lets the user edit the topic.
  (void)p.topicEdit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(), this, talkpane::kChatTopicEditId);
  p.topicEdit.ShowWindow(SW_HIDE);
  (void)p.topicLabel.Create(QString(), WS_CHILD, CRect(), this, talkpane::kChatTopicLabelId);
}

// The second stage of construction, run once the dialog exists, since it uses the view and the
// input box. Kind and key are stored first because the quickbar, the frames and the size limit
// depend on them.
void CChatDlg::Init(LONG kind, DWORD key) {
  Parts& p = *m_parts;
  p.kind = kind;
  p.key = key;
  // The quickbar must have its window before BuildFrames runs, which docks it only if it has one.
  p.quickBar = std::make_unique<CInputQuickBar>(Services());
  (void)p.quickBar->Create(int(kind), key, this, CRect(0, 0, 250, 25));
  BuildFrames();
  p.sideToggle.ShowWindow(SW_HIDE);
  for (CChatRichEdit* box : {p.view.get(), p.input.get()}) {
    box->SetOwnerWindow(m_hWnd);
    box->SetBackgroundColor(0x00FFFFFF);
  }
  p.view->SetNotifyMessage(talkpane::kMsgViewMenu);
  p.input->SetNotifyMessage(talkpane::kMsgInputMenu);
  SetBitMapPath(lookkit::SkinPath(u"chat\\"_s));
  ApplyMinTrackSize();
  if (kind == kChatSessionDiscussion) {
    p.headPicture = lookkit::SkinPath(u"Main\\discuss-s.bmp"_s);
  } else {
    const auto info = Service<IContactInfoCore>();
    if (!info) return;
    ComPtr<IBaseData> record;
    // Stays 0 when the contact record cannot be had, and the picture is then looked up with that
    // index.
    WORD head = 0;
    if (SUCCEEDED(info->GetContactInfo(key, 1, record.Put())) && record) (void)record->GetWord(u"wHeadIndex", &head);
    p.headPicture = StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(Services(), key, head));
  }
  (void)CLayoutPanel::Layout();
  if (p.input->Widget()) p.input->SetFocus();
}

LONG CChatDlg::GetKind() const { return m_parts->kind; }
DWORD CChatDlg::GetKey() const { return m_parts->key; }

bool CChatDlg::SendToSession(int event, IBaseData* data) {
  return SUCCEEDED(talkpane::SendWindowEvent(Services(), m_parts->key, m_parts->kind, event, data));
}

// The control id travels in a data object made for the event. The drop-down key is set only for a
// drop-down press; for a plain press it is absent rather than FALSE. False means the data could
// not be made or the session could not be reached.
bool CChatDlg::SendControl(int event, DWORD controlId, bool dropDown) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return false;
  (void)data->SetDword(kChatControlIdKey, controlId);
  if (dropDown) (void)data->SetBool(kChatDropDownKey, TRUE);
  return SendToSession(event, data.get());
}

// The window does not close itself here. CloseSessionWhenAllowed gets both boxes and a callback,
// and what it decides goes to the session as an event.
void CChatDlg::RequestClose() {
  const Parts& p = *m_parts;
  CloseSessionWhenAllowed([this](int code, IBaseData* data) { (void)SendToSession(code, data); }, p.view.get(),
                          p.input.get(), p.key, p.kind);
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
  // A strip that was hidden still has its window and is returned, so a result other than null does
  // not mean that a notice is showing.
  CBlueBar* strip = m_parts->noticeStrip.get();
  return strip && strip->m_hWnd ? strip : nullptr;
}
RECT CChatDlg::QuickbarRow() const { return talkpane::FrameRect(m_parts->quickbarRow); }
QString CChatDlg::HeaderName() const { return m_parts->header.name; }
QString CChatDlg::HeaderSecondLine() const { return m_parts->header.secondLine; }

void CChatDlg::OnCaptureDone(LONG flag) {
  // Only the window holding the focus, itself or through a child, takes the picture; with several
  // chats open the capture would otherwise land in each of them that is told. A flag other than 0
  // pastes nothing.
  CWnd* active = GetFocus();
  const bool isActive = active && (active == this || IsChild(active));
  if (flag == 0 && isActive && m_parts->input) (void)RichEditPasteBitmap(*m_parts->input);
}

// --- Header ---------------------------------------------------------------------------------

void CChatDlg::SetTitle(const QString& name, const QString& secondText) {
  m_parts->headerBand.SetTitle(name, secondText);
}

void CChatDlg::ShowInfoTip(POINT point, const QString& text, int arrowDirection) {
  CXInfoTip& tip = m_parts->infoTip;
  if (!tip.m_hWnd) return;
  tip.SetIcon(nullptr);
  tip.SetAorrowDirection(arrowDirection);
  tip.Show(text, 1, &point);
}

// --- Frame: layout, side panel, notice strip, size limits, skin and background --------------

void CChatDlg::BuildFrames() {
  Parts& p = *m_parts;
  // A discussion has its own panel size and margins. The panel starts hidden in either case and is
  // opened by ShowSidePanel.
  const bool discussion = p.kind == kChatSessionDiscussion;
  p.topRow.put_size({531, 20});
  p.topRow.AddElement(DockElement(&p.topicLabel, kTopLeft, {0, 20}, {}, true));
  p.headerFrame.put_size({120, 63});
  p.sidePanel.put_size(discussion ? SIZE{260, 380} : SIZE{146, 376});
  p.sidePanel.put_margin(discussion ? CRect(1, 1, 2, 0) : CRect(0, 0, 1, 1));
  p.sidePanel.put_hidden(TRUE);
  talkpane::BuildToggleStrip(p.toggleStrip, &p.sideToggle);
  talkpane::BuildButtonRow(p.buttonRow, &p.sendMode, &p.send, &p.close);
  p.inputFrame.put_size({392, 90});
  p.inputFrame.AddElement(DockElement(p.input.get(), kTopLeft, {}, CRect(2, 0, 0, 0), true, true));
  p.quickbarRow.put_size({392, 30});
  p.quickbarRow.put_margin(CRect(2, 0, 0, 0));
  // A bar without a window is left out of the row. Temporary chats get 180 pixels instead of 140,
  // as their bar has the put-out button as a fifth one.
  if (p.quickBar && p.quickBar->m_hWnd)
    p.quickbarRow.AddElement(
        DockElement(p.quickBar.get(), kTopLeft, {p.kind == kChatSessionTemp ? 180 : 140, 28}, CRect(1, 0, 0, 1)));
  p.quickbarRow.AddElement(DockElement(&p.history, kBottomRight, {79, 24}, CRect(0, 0, 3, 3)));
  p.viewFrame.put_size({372, 185});
  p.viewFrame.AddElement(ViewAlone(p.view.get()));

  // The host window is set before the frames are added. Frames docked to an edge go in first and
  // the filling one last, so the message view takes what the others leave; the order among the
  // bottom frames decides how they stack.
  SetHostWindow(m_hWnd);
  (void)AddFrame(&p.topRow, DockData(kDockTop).get());
  (void)AddFrame(&p.headerFrame, DockData(kDockTop).get());
  (void)AddFrame(&p.sidePanel, DockData(kDockRight).get());
  (void)AddFrame(&p.toggleStrip, DockData(kDockRight).get());
  (void)AddFrame(&p.buttonRow, DockData(kDockBottom).get());
  (void)AddFrame(&p.inputFrame, DockData(kDockBottom).get());
  (void)AddFrame(&p.quickbarRow, DockData(kDockBottom).get());
  (void)AddFrame(&p.viewFrame, DockData(kDockFill).get());
}

// Brings the newest messages into view, lays out the window, and then checks the height the view
// really got. That check needs the finished layout, so it cannot move up.
void CChatDlg::OnResized() {
  Parts& p = *m_parts;
  if (QTextEdit* view = p.view ? p.view->GetTextEdit() : nullptr)
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  (void)CLayoutPanel::Layout();
  // A view squeezed below 20 pixels gets its room back from the input box.
  if (const auto restored = talkpane::InputSplitter::RestoreInput(talkpane::FrameRect(p.viewFrame).Height())) {
    SIZE input;
    p.inputFrame.get_size(input);
    // A second layout is made only if the input height really changes.
    if (input.cy != *restored) {
      input.cy = *restored;
      p.inputFrame.put_size(input);
      (void)CLayoutPanel::Layout();
    }
  }
}

// Painting is held back while the controls move, so the user sees the finished layout and not the
// steps. Switching updates on again makes Qt repaint the widget.
void CChatDlg::LayoutLocked() {
  QWidget* w = Widget();
  if (w) w->setUpdatesEnabled(false);
  (void)CLayoutPanel::Layout();
  if (w) w->setUpdatesEnabled(true);
}

bool CChatDlg::SidePanelHidden() const {
  // Counts as hidden unless the frame says otherwise.
  BOOL hidden = TRUE;
  m_parts->sidePanel.get_hidden(hidden);
  return hidden;
}

SIZE CChatDlg::MinTrackSize() const {
  const CChatSideBar* bar = m_parts->sideBar.get();
  // The record page is the one page that needs the wide window.
  const CWnd* records = bar && bar->m_hWnd ? bar->Page(talkpane::kSidePageRecords) : nullptr;
  if (records && records->m_hWnd) return {talkpane::kChatMinWidthWithRecords, talkpane::kChatMinHeight};
  // Without the record page the limit depends on the kind of chat alone; the height is the same in
  // each case.
  return {m_parts->kind == kChatSessionDiscussion ? talkpane::kChatMinWidthDiscussion : talkpane::kChatMinWidthBuddy,
          talkpane::kChatMinHeight};
}

void CChatDlg::ApplyMinTrackSize() {
  // The limit is the user's: it holds from the first press on a frame edge, so that the
  // sessions still place windows smaller than it.
  if (!m_parts->userResizes) return;
  if (QWidget* w = Widget()) {
    const SIZE size = MinTrackSize();
    w->setMinimumSize(int(size.cx), int(size.cy));
  }
}

// The picture shows what a click will do, not the present state: an open panel gets the "hide"
// pictures, a closed one the "show" pictures.
void CChatDlg::SetSideToggleImages(bool shown) {
  CButtonEx& toggle = m_parts->sideToggle;
  if (shown)
    toggle.SetBitmaps(lookkit::SkinPath(u"Chat\\hide_h.bmp"_s), lookkit::SkinPath(u"Chat\\hide_h.bmp"_s),
                      lookkit::SkinPath(u"Chat\\hide_d.bmp"_s));
  else
    toggle.SetBitmaps(lookkit::SkinPath(u"Chat\\show_h.bmp"_s), lookkit::SkinPath(u"Chat\\show_h.bmp"_s),
                      lookkit::SkinPath(u"Chat\\show_d.bmp"_s));
}

// Opening and closing go through the same button. The sidePanelShown flag is kept beside the
// frame's hidden state because DrawBackImage places the split strip by it.
void CChatDlg::OnToggleSidePanel() {
  Parts& p = *m_parts;
  if (SidePanelHidden()) {
    p.sidePanelShown = true;
    SetSideToggleImages(true);
    ShowSidePanel();
  } else {
    p.sidePanelShown = false;
    SetSideToggleImages(false);
    // Two steps are needed: this hides the bar's window, and put_hidden takes the panel's frame
    // out of the layout. With the first alone, an empty area would remain.
    HideSidePanel();
    p.sidePanel.put_hidden(TRUE);
  }
  LayoutLocked();
  Invalidate();
}

// Can be called again without harm: a bar that still has its window is kept. SetSession runs
// before the bar is docked, so it knows its chat when it is first laid out.
void CChatDlg::CreateSideBar() {
  Parts& p = *m_parts;
  if (p.sideBar && p.sideBar->m_hWnd) return;
  p.sideBar = std::make_unique<CChatSideBar>();
  if (!p.sideBar->Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(), this, talkpane::kChatSideBarId)) return;
  p.sideBar->SetWindowText(u"SideBar"_s);
  p.sideBar->SetSession(p.key, p.kind);
  p.sideBar->PrepareBackground();
  p.sidePanel.AddElement(DockElement(p.sideBar.get(), kTopLeft, {146, 376}, CRect(0, 0, 0, 1), true, true));
}

void CChatDlg::ShowSidePanel() {
  Parts& p = *m_parts;
  if (!p.sideBar || !p.sideBar->m_hWnd) {
    (void)SendControl(kChatEventControl, 2005, false);
    // The session answers by creating the bar; without it the panel stays hidden.
    if (!p.sideBar || !p.sideBar->m_hWnd) return;
  } else {
    // Undoes HideSidePanel, which leaves the bar and its pages alive.
    p.sideBar->ShowWindow(SW_SHOW);
  }
  p.sidePanel.put_hidden(FALSE);
  LayoutLocked();
}

void CChatDlg::HideSidePanel() {
  if (m_parts->sideBar && m_parts->sideBar->m_hWnd) m_parts->sideBar->ShowWindow(SW_HIDE);
}

// Gives the panel the bar's new width and changes the window by the same amount, so the message
// view keeps its width: a panel going from 146 to 346 widens the window by 200, and going back
// narrows it by 200. The bar must exist; both callers check that.
void CChatDlg::ResizeForSideBar(int oldWidth) {
  Parts& p = *m_parts;
  const int width = p.sideBar->Width();
  SIZE size;
  p.sidePanel.get_size(size);
  size.cx = width;
  p.sidePanel.put_size(size);
  // The limit depends on the open page, so it is renewed before the move. After the record page
  // closes, the old, larger minimum would keep Qt from making the window narrower.
  ApplyMinTrackSize();
  CRect window;
  GetWindowRect(&window);
  MoveWindow(window.left, window.top, window.Width() + (width - oldWidth), window.Height());
  (void)CLayoutPanel::Layout();
}

void CChatDlg::OpenSidePage(UINT pageId) {
  Parts& p = *m_parts;
  if (SidePanelHidden()) {
    SetSideToggleImages(true);
    ShowSidePanel();
  }
  if (!p.sideBar || !p.sideBar->m_hWnd) return;
  SIZE before;
  // The old width is read before the page opens, because ResizeForSideBar needs the difference.
  p.sidePanel.get_size(before);
  p.sideBar->OpenPage(pageId);
  p.sideBar->ShowWindow(SW_SHOW);
  ResizeForSideBar(int(before.cx));
}

void CChatDlg::CloseSidePage(UINT pageId) {
  Parts& p = *m_parts;
  if (!p.sideBar || !p.sideBar->m_hWnd) return;
  SIZE before;
  p.sidePanel.get_size(before);
  // Only the page goes; the panel stays open at the width the bar then reports.
  p.sideBar->ClosePage(pageId);
  ResizeForSideBar(int(before.cx));
}

// Answers the strip's id, 100, when a notice is showing, and 0 when it was asked to hide, got no
// notice or could not make the strip.
int CChatDlg::ShowNoticeStrip(IBaseData* notice, BOOL show) {
  Parts& p = *m_parts;
  if (!show) {
    // Hiding takes the same road as a notice that ends by itself, so there is one place that puts
    // the view back.
    SendMessage(talkpane::kMsgNoticeStripEnded, 0, 0);
    return 0;
  }
  if (!notice) return 0;
  // Each notice gets a fresh strip, so a pending lifetime goes with the old one.
  if (p.noticeStrip) p.viewFrame.DelElement(p.noticeStrip->m_hWnd);
  p.noticeStrip = std::make_unique<CBlueBar>();
  CRect view;
  if (p.view && p.view->m_hWnd) {
    p.view->GetWindowRect(&view);
    ScreenToClient(&view);
  }
  if (!p.noticeStrip->Create(CRect(view.left, view.top, view.right, view.top + talkpane::kNoticeStripHeight), this))
    return 0;
  p.noticeStrip->ShowNotice(notice);
  // The view is taken out and docked again below the strip. Its top margin of 22 covers the
  // strip's own margin of 2 and its height of 18, and leaves a gap of 2.
  p.viewFrame.DelElement(p.view->m_hWnd);
  p.viewFrame.AddElement(
      DockElement(p.noticeStrip.get(), kTopLeft, {371, talkpane::kNoticeStripHeight}, CRect(3, 2, 0, 0), true));
  p.viewFrame.AddElement(DockElement(p.view.get(), kTopLeft, {}, CRect(3, 22, 0, 0), true, true));
  (void)CLayoutPanel::Layout();
  return int(talkpane::kNoticeStripId);
}

// The strip is hidden but not destroyed, because this runs inside the message it sends from its
// own WindowProc; deleting it here would pull the object from under that call. It lives on until
// the next notice replaces it.
void CChatDlg::HideNoticeStrip() {
  Parts& p = *m_parts;
  if (!p.noticeStrip || !p.noticeStrip->m_hWnd || !p.noticeStrip->IsWindowVisible()) return;
  p.viewFrame.DelElement(p.noticeStrip->m_hWnd);
  p.viewFrame.DelElement(p.view->m_hWnd);
  p.noticeStrip->ShowWindow(SW_HIDE);
  p.viewFrame.AddElement(ViewAlone(p.view.get()));
  (void)CLayoutPanel::Layout();
}

// File names are appended directly, so the folder must end with a separator, as the "chat\" passed
// by Init does.
void CChatDlg::SetBitMapPath(QString folder) {
  CBaseDlg::SetBitMapPath(folder);
  Parts& p = *m_parts;
  SetImage(p.rightTopShort, folder + u"righttop_short.bmp"_s);
  SetImage(p.rightBottomShort, folder + u"rightbottom_short.bmp"_s);
  SetImage(p.rightShort, folder + u"right_short.bmp"_s);
  SetImage(p.splitStrip, folder + u"Split_Bk.bmp"_s);
}

void CChatDlg::DrawBackImage(CDC* dc, CRect rect) {
  CBaseDlg::DrawBackImage(dc, rect);
  Parts& p = *m_parts;
  const bool panel = !SidePanelHidden();
  if (!panel && !p.rightShort.IsNull()) {
    // The collapsed right edge replaces the panel's.
    const int top = p.rightTopShort.IsNull() ? 0 : p.rightTopShort.Height();
    const int bottom = p.rightBottomShort.IsNull() ? 0 : p.rightBottomShort.Height();
    const auto draw = [dc](const CBitmap& b, LONG x, LONG y, LONG w, LONG h) {
      // A picture that did not load, or a space with no height or width left, is skipped.
      if (!b.IsNull() && w > 0 && h > 0) dc->DrawBitmap(RECT{x, y, x + w, y + h}, b);
    };
    draw(p.rightTopShort, rect.right - p.rightTopShort.Width(), rect.top, p.rightTopShort.Width(), top);
    // The middle piece is stretched over what the corners leave: with a height of 500 and corners
    // of 40 and 30 it covers 430.
    draw(p.rightShort, rect.right - p.rightShort.Width(), rect.top + top, p.rightShort.Width(),
         rect.Height() - top - bottom);
    draw(p.rightBottomShort, rect.right - p.rightBottomShort.Width(), rect.bottom - bottom, p.rightBottomShort.Width(),
         bottom);
  }
  if (p.splitStrip.IsNull()) return;
  const int top = talkpane::kChatHeaderHeight;
  const int height = rect.Height() - 84;
  // A window 84 pixels high or less has no room for the strip.
  if (height <= 0) return;
  // With the panel open the strip follows the view's right edge, so it must be worked out from the
  // view's place after the layout. Otherwise it sits 7 pixels from the right edge, or 9 if the
  // frame is still visible.
  if (p.sidePanelShown && p.view && p.view->m_hWnd) {
    CRect view;
    p.view->GetWindowRect(&view);
    ScreenToClient(&view);
    dc->DrawBitmap(RECT{view.right, top, view.right + 7, top + height}, p.splitStrip);
  } else {
    const LONG x = rect.right - (panel ? 9 : 7);
    // Five picture columns are stretched to the strip's seven pixels.
    dc->DrawBitmap(RECT{x, top, x + 7, top + height}, p.splitStrip, RECT{0, 0, 5, p.splitStrip.Height()});
  }
}

// The background goes first, since it covers the whole client area; the header and the quickbar
// row are painted over it. While the application is exiting, nothing is drawn.
void CChatDlg::DrawWindow(CDC* dc) {
  if (AppUtil::QueryExitState()) return;
  CRect client;
  GetClientRect(&client);
  DrawBackImage(dc, client);
  m_parts->headerBand.Draw(dc);
  talkpane::DrawQuickbarRow(*dc, talkpane::FrameRect(m_parts->quickbarRow), m_parts->quickbarMiddle);
}

// The splitter may change the heights of the three frames it is given. True means it used the
// message and the caller must stop there; a non-client press it does not want closes the stock
// popup.
bool CChatDlg::OnSplitterMouse(UINT message, CPoint point) {
  Parts& p = *m_parts;
  if (talkpane::SplitterMouse(p.splitter, message, point, {p.quickbarRow, p.inputFrame, p.viewFrame}, *this, *this))
    return true;
  if (message == WM_NCLBUTTONDOWN) ClearStockPopup();
  return false;
}

// --- Keys -----------------------------------------------------------------------------------

BOOL CChatDlg::PreTranslateMessage(MSG* msg) {
  using KeyRoute = talkpane::ChatWindowInput::KeyRoute;
  switch (m_parts->windowInput.TranslateKey(msg)) {
    case KeyRoute::kConsumed:
      return TRUE;
    // FALSE without asking the base class lets the key go on to normal dispatch, so the dialog's
    // own key handling does not take it.
    case KeyRoute::kDispatch:
      return FALSE;
    case KeyRoute::kBase:
      break;
  }
  return CBaseDlg::PreTranslateMessage(msg);
}

// --- Sending --------------------------------------------------------------------------------

void CChatDlg::Send() {
  talkpane::SendInputOrTellOffline(Services(), m_parts->view.get(), m_parts->input.get(), m_parts->key, m_parts->kind);
}

// --- Files, faces, face shortcuts -----------------------------------------------------------

void CChatDlg::SendFile(const QString& path) {
  // Other kinds of chat ignore the file, also when it was dropped on the window.
  if (m_parts->kind != kChatSessionBuddy && m_parts->kind != kChatSessionTemp) return;
  if (const auto transfer = Service<IFileTransferFrameMgr>()) (void)transfer->SendFile(m_parts->key, BStr(path).get());
}

// A path wins over the number, and face 1 inserts system face 0. Face 0 without a path inserts
// nothing, but the focus still returns to the input box.
void CChatDlg::OnFacePicked(WPARAM face, LPARAM path) {
  Parts& p = *m_parts;
  if (!p.input) return;
  // A custom face comes with its picture; system face number n is face n - 1.
  if (const auto* file = reinterpret_cast<const char16_t*>(path))
    (void)RichEditInsertPicture(*p.input, QString::fromUtf16(file));
  else if (face >= 1)
    (void)RichEditInsertSysFace(*p.input, LONG(face) - 1);
  if (p.input->m_hWnd) p.input->SetFocus();
}

void CChatDlg::OnInputUpdated() {
  if (m_parts->input) talkpane::ReplaceFaceShortcutsOnChange(Services(), *m_parts->input, m_parts->rememberedInput);
}

// --- Appending ------------------------------------------------------------------------------

void CChatDlg::AppendSentMessage(IIMMsgPack* pack, const QString& senderName) {
  ClearStockPopup();
  if (pack && m_parts->view) talkpane::AppendOwnMessage(Services(), *m_parts->view, pack, senderName);
}

void CChatDlg::AppendTextWithStockCodes(const QString& text, const CHARFORMATW& format) {
  if (m_parts->view) talkpane::AppendTextWithStockLinks(Services(), *m_parts->view, text, format);
}

void CChatDlg::PutStoredMessage(LONG id) {
  if (m_parts->input) talkpane::QuoteStoredMessage(Services(), *m_parts->input, id);
}

// --- Stock popup ----------------------------------------------------------------------------

void CChatDlg::ClearStockPopup() { m_parts->stockPopup.Cancel(); }

void CChatDlg::OnStockHover(DWORD stockId) {
  if (m_parts->view) m_parts->stockPopup.Hover(*m_parts->view, stockId);
}

void CChatDlg::OnStockTimer(UINT_PTR id) { (void)m_parts->stockPopup.OnTimer(id, m_parts->view.get()); }

// --- Commands -------------------------------------------------------------------------------

bool CChatDlg::HandleCommand(UINT id, UINT code) {
  Parts& p = *m_parts;
  if (id == talkpane::kChatInputId) {
    if (code == kEnUpdate || code == EN_CHANGE) OnInputUpdated();
    return code == kEnUpdate || code == EN_CHANGE;
  }
  if (id == talkpane::kChatTopicEditId) {
    // Leaving the topic editor is reported to the session as a press elsewhere in the header.
    if (code == EN_KILLFOCUS) talkpane::SendHeaderMouse(Services(), p.key, p.kind, talkpane::kHeaderMouseElsewhere);
    return true;
  }
  for (const Relay& relay : kRelays)
    if (relay.command == id) {
      (void)SendControl(kChatEventToolButton, relay.controlId, false);
      return true;
    }
  for (UINT silent : kSilentCommands)
    if (silent == id) return true;
  // The order counts: an id known to the shared commands or the send modes does not reach the
  // input tools or the switch below.
  if (talkpane::RunSharedCommand(Services(), id, p.key) || talkpane::RunSendModeCommand(Services(), id, p.send) ||
      RunInputTool(id))
    return true;
  switch (id) {
    case talkpane::kChatCloseId:
      RequestClose();
      return true;
    case talkpane::kChatSideToggleId:
      OnToggleSidePanel();
      return true;
    case talkpane::kChatSendId:
      Send();
      return true;
    case talkpane::kChatSendModeId:
      talkpane::TrackSendModeMenu(Services(), this, m_parts->sendMode);
      return true;
    case talkpane::kChatTopicLabelId:
      talkpane::SendHeaderMouse(Services(), p.key, p.kind, talkpane::kHeaderMousePressTopic);
      return true;
    case kQuickFace:
      OnFacePicker();
      return true;
    case kQuickHistory:
    case kMenuShowHistory:
      ToggleHistory();
      return true;
    case kMenuMsgRecord:
      if (const auto homedeck = Service<IHomedeckMgr>())
        (void)homedeck->ShowMessageManager(HistoryCategory(p.kind, QString()), LONG(p.key));
      return true;
    case talkpane::kChatHistoryId:
      OnHistoryButton();
      return true;
    // The box menu's font item has to be caught here, because BoxMenus::Command answers false for
    // it.
    case talkpane::kMenuFont:
      OpenFontDialog();
      return true;
    default:
      return p.boxMenus.Command(id, p.view.get(), p.input.get());
  }
}

// Handles the quickbar buttons that report through a drop-down note. The face button is not among
// them; HandleCommand takes it.
bool CChatDlg::OnQuickBarItem(UINT id) {
  if (RunInputTool(id)) return true;
  switch (id) {
    case kQuickHistory: {
      RECT button{};
      if (CInputQuickBar* bar = m_parts->quickBar.get(); bar && bar->m_hWnd) {
        (void)bar->GetButtonRect(bar->CommandToIndex(int(kQuickHistory)), &button);
        bar->ClientToScreen(&button);
      }
      HistoryMenu({button.left, button.bottom}, u"临时会话"_s);
      return true;
    }
    case kQuickPutOut:
      OnPutOut();
      return true;
    default:
      return false;
  }
}

// Commands and quickbar notes both end here, so font, picture and capture behave the same by
// either way.
bool CChatDlg::RunInputTool(UINT id) {
  if (id == kQuickFont)
    OpenFontDialog();
  else if (id == kQuickPicture)
    OnInsertPicture();
  else if (id == kQuickCapture)
    OnCapture();
  else
    return false;
  return true;
}

void CChatDlg::UncheckQuickBar(UINT id) { talkpane::ReleaseQuickBarButton(m_parts->quickBar.get(), id); }

// --- Font, face, picture, capture -----------------------------------------------------------

void CChatDlg::OpenFontDialog() {
  // The dialog runs its own message loop, in which this window can be destroyed. In that case the
  // method returns at once, because UncheckQuickBar would use members that no longer exist. The
  // picture and capture methods follow the same rule.
  if (m_parts->input && talkpane::ChooseInputFont(Services(), *m_parts->input, m_hWnd).OwnerGone()) return;
  UncheckQuickBar(kQuickFont);
}

void CChatDlg::OnFacePicker() { OpenFacePicker(); }

void CChatDlg::OnInsertPicture() {
  if (m_parts->input && talkpane::InsertChosenPicture(*m_parts->input, m_hWnd).OwnerGone()) return;
  UncheckQuickBar(kQuickPicture);
}

void CChatDlg::OnCapture() {
  if (m_parts->input && talkpane::CaptureIntoInput(Services(), *m_parts->input, this).OwnerGone()) return;
  UncheckQuickBar(kQuickCapture);
}

QString talkpane::CaptureTip(BOOL off, DWORD modifiers, DWORD key) {
  return off ? DOR::LoadStringW(u"CatchTip"_s) : HotKeyTip(modifiers, key);
}

void CChatDlg::OnHotKeyChanged(const QString& name, BOOL off, DWORD modifiers, DWORD key) {
  // Changes to other hot keys, and those that come before Init has made the quickbar, are ignored.
  if (name != u"Camera"_s || !m_parts->quickBar || !m_parts->quickBar->m_hWnd) return;
  m_parts->quickBar->SetButtonTipById(kQuickCapture, talkpane::CaptureTip(off, modifiers, key));
}

// --- Put out (temporary chats) --------------------------------------------------------------

void CChatDlg::OnPutOut() {
  Parts& p = *m_parts;
  const auto settings = Service<ITalkpaneSetting>();
  if (!settings) return;
  const DWORD self = ContactUtil::GetSelfUin(Services());
  BOOL listed = FALSE;
  // The position from the settings is used to remove the entry; -1 means none is known, and
  // nothing is removed.
  LONG index = -1;
  (void)settings->IsInTempBlackList(p.key, &listed, &index);
  ComPtr<IBaseArray> list;
  // If no list can be had, the work goes on with an empty one.
  if (FAILED(settings->GetTempBlackList(self, list.Put())) || !list) {
    if (!BaseData::CreateArray(list.Put())) return;
  }
  QString tip;
  CInputQuickBar* bar = p.quickBar && p.quickBar->m_hWnd ? p.quickBar.get() : nullptr;
  if (listed) {
    if (index >= 0) (void)list->RemoveAt(UINT(index));
    // Button and tip name the next action, not the present state: once the partner is off the
    // list, the button offers to put them out again.
    if (bar) bar->SetForbidState(TRUE);
    tip = DOR::LoadStringW(u"ContactPutOut"_s);
  } else {
    ComPtr<IBaseData> entry;
    if (SUCCEEDED(list->CreateData(entry.Put())) && entry) (void)entry->SetDword(u"dwTempID", p.key);
    if (bar) bar->SetForbidState(FALSE);
    tip = DOR::LoadStringW(u"ContactUndoPutOut"_s);
  }
  if (SUCCEEDED(settings->SetTempBlackList(self, list.get())) && bar) bar->SetButtonTipById(kQuickPutOut, tip);
  if (const auto homedeck = Service<IHomedeckMgr>()) (void)homedeck->RepaintContactList(3);
}

// --- History --------------------------------------------------------------------------------

void CChatDlg::ToggleHistory() {
  Parts& p = *m_parts;
  if (p.historyShown) {
    CloseSidePage(talkpane::kSidePageRecords);
    p.historyShown = false;
    return;
  }
  if (SidePanelHidden()) {
    // OpenSidePage would open a hidden panel as well, but it does not set this flag, which
    // DrawBackImage needs to place the split strip.
    p.sidePanelShown = true;
    SetSideToggleImages(true);
    ShowSidePanel();
  }
  OpenSidePage(talkpane::kSidePageRecords);
  p.historyShown = true;
  Invalidate();
}

// Both ends belong to the arrow, counted in the button's own coordinates: x 73 toggles the
// history, x 74 opens the menu.
bool talkpane::IsHistoryArrow(int x) { return x >= kHistoryArrowLeft && x <= kHistoryArrowRight; }

void CChatDlg::OnHistoryButton() {
  Parts& p = *m_parts;
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  // The cursor position is in screen coordinates and must be converted before the arrow test.
  p.history.ScreenToClient(&cursor);
  if (talkpane::IsHistoryArrow(int(cursor.x))) {
    CRect button;
    p.history.GetWindowRect(&button);
    HistoryMenu({button.left, button.bottom}, QString());
    return;
  }
  ToggleHistory();
  // While the page is open, the normal and pressed pictures change places, so the button looks
  // pressed in.
  if (p.historyShown)
    p.history.SetBitmaps(lookkit::SkinPath(u"Chat\\history3.bmp"_s), lookkit::SkinPath(u"Chat\\history2.bmp"_s),
                         lookkit::SkinPath(u"Chat\\history1.bmp"_s));
  else
    p.history.SetBitmaps(lookkit::SkinPath(u"Chat\\history1.bmp"_s), lookkit::SkinPath(u"Chat\\history2.bmp"_s),
                         lookkit::SkinPath(u"Chat\\history3.bmp"_s));
}

void CChatDlg::HistoryMenu(POINT screen, const QString& tempCategory) {
  Parts& p = *m_parts;
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(MF_STRING | (p.historyShown ? MF_CHECKED : 0U),
                          new CMenuXPText(kMenuShowHistory, DOR::LoadStringW(u"Quickbar_ShowHistroy"_s)));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kMenuMsgRecord, DOR::LoadStringW(u"Quickbar_MsgRecord"_s)));
  // The answer is 0 if nothing was chosen; both branches below are then skipped and the window is
  // not used again.
  const UINT chosen = *menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, this);
  if (chosen == kMenuShowHistory) {
    ToggleHistory();
  } else if (chosen == kMenuMsgRecord) {
    if (const auto homedeck = Service<IHomedeckMgr>())
      (void)homedeck->ShowMessageManager(HistoryCategory(p.kind, tempCategory), LONG(p.key));
  }
}

// --- Context menus of the boxes -------------------------------------------------------------

void CChatDlg::OnBoxMenu(UINT message, WPARAM withObject, LPARAM object) {
  Parts& p = *m_parts;
  const UINT chosen = p.boxMenus.Show(*this, message, withObject, object, p.view.get(), p.input.get());
  // Show also answers 0 if the window went while the menu was open, so this test keeps the command
  // from running on a destroyed window.
  if (chosen) (void)HandleCommand(chosen, 0);
}

// --- Messages -------------------------------------------------------------------------------

LRESULT CChatDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Meaningful for mouse messages alone. Client messages carry client coordinates, but non-client
  // ones carry screen coordinates, which their case converts.
  const CPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_SYSCOMMAND:
      // The side bar is only informed; the message still goes on to the base class.
      if (m_parts->sideBar) m_parts->sideBar->OnHostSysCommand(UINT(wParam));
      break;
    case WM_COMMAND:
      if (HandleCommand(LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)))) return 0;
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->idFrom == talkpane::kChatViewId && header->code == EN_LINK) {
        if (m_parts->view) m_parts->view->OnLinkNotify(*reinterpret_cast<const ENLINK*>(lParam));
        return 0;
      }
      // The lParam is read as a toolbar note, but the command is used only after code and control
      // id have matched, since other controls send other structures.
      const auto* note = reinterpret_cast<const tagToolBarNotify*>(lParam);
      if (note && note->hdr.code == DTBN_DROPDOWN && note->hdr.idFrom == talkpane::kInputQuickBarId) {
        (void)OnQuickBarItem(UINT(note->nCommand));
        return 0;
      }
      if (note && note->hdr.code == DTBN_DROPDOWN && note->hdr.idFrom == talkpane::kSessionToolBarId) {
        (void)SendControl(kChatEventToolButton, DWORD(note->nCommand), true);
        return 0;
      }
      break;
    }
    case WM_MOVE:
      CloseFacePicker();
      break;
    case WM_TIMER:
      OnStockTimer(wParam);
      break;
    case talkpane::kMsgNoticeStripEnded:
      HideNoticeStrip();
      return 0;
    case talkpane::kMsgViewLinkEvent:
      // Hovering over a stock link is dealt with in the window; other link events go to the
      // session.
      if (wParam == talkpane::kLinkEventStockHover) {
        OnStockHover(DWORD(lParam));
      } else {
        talkpane::NotifyViewLink(Services(), m_parts->key, m_parts->kind, wParam, lParam);
      }
      return 0;
    case talkpane::kMsgFacePicked:
      OnFacePicked(wParam, lParam);
      return 0;
    case talkpane::kMsgFileDropped:
      if (const auto* path = reinterpret_cast<const char16_t*>(wParam)) SendFile(QString::fromUtf16(path));
      return 0;
    case talkpane::kMsgPutStoredMessage:
      PutStoredMessage(LONG(wParam));
      return 0;
    case talkpane::kMsgInputMenu:
    case talkpane::kMsgViewMenu:
      OnBoxMenu(message, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
      // These hit codes are the window's borders and corners, so this press starts a resize by the
      // user. From then on the minimum size holds, and the base class gets the message to do the
      // resizing.
      if (LRESULT(wParam) >= HTLEFT && LRESULT(wParam) <= HTBOTTOMRIGHT) {
        m_parts->userResizes = true;
        ApplyMinTrackSize();
        break;
      }
      [[fallthrough]];
    case WM_NCRBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP: {
      CPoint point = client;
      ScreenToClient(&point);
      // The splitter is asked first, and the header band sees only what it leaves.
      if (OnSplitterMouse(message, point) || m_parts->headerBand.OnMouse(message, point)) return 0;
      break;
    }
    case WM_MOUSEMOVE:
      // A drag of the splitter keeps the move to itself. The header band's answer is ignored here,
      // so the base class also sees moves over the header.
      if (OnSplitterMouse(message, client)) return 0;
      (void)m_parts->headerBand.OnMouse(message, client);
      break;
    case WM_LBUTTONUP:
      // The release must reach the splitter too, so that a drag can end inside the client area.
      if (OnSplitterMouse(message, client)) return 0;
      break;
    default:
      break;
  }
  return CTalkDlg::WindowProc(message, wParam, lParam);
}
