/*
 * Builds and runs the panel at the right of a group window: announcement, microphone buttons,
 * tabs, member search and the side bar with the room tree. Room events for the group arrive
 * through a registered sink and go into m_state, which decides captions, enabled buttons and
 * timers; ApplyState then carries that decision to the controls. Presses take the opposite way,
 * from OnCommand through m_state to requests on the room tree. The tree belongs to a side bar page
 * and may be absent, so it is looked up at each use and checked for null. LayOut, SideBarRect and
 * Paint share the same vertical offsets and have to change together.
 */
#include "rightpanel/channel_right_dlg.h"

#include <utility>

#include <QWidget>

#include "interfaces/group.h"
#include "interfaces/group_events.h"
#include "interfaces/group_mgr.h"
#include "interfaces/room_events.h"
#include "kernel/contacts/contact_util.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "model/lecture_model.h"
#include "model/room_event_sink.h"
#include "search/search_messages.h"
#include "shared/cs_cmd.h"
#include "sidebar/chat_side_bar.h"
#include "sidebar/side_member_list.h"
#include "tree/room_tree_wnd.h"

using namespace Qt::StringLiterals;
using namespace lecture;

namespace {

// The extended style that lets the Tab key move on into the controls of a child window.
constexpr DWORD kWsExControlParent = 0x00010000;
// A COLORREF holds blue in its high byte and red in its low one, so 0x6A410E is red 0x0E, green
// 0x41, blue 0x6A, a dark blue.
constexpr COLORREF kModeTextColour = 0x6A410E;
constexpr COLORREF kTabLineColour = 0xB39763;
constexpr int kAnnounceHeight = 115;
constexpr UINT kSideBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;

// The stem names three pictures: Chat\micRob gives Chat\micRob_n.bmp, Chat\micRob_h.bmp and
// Chat\micRob_d.bmp.
void SetSkin(CButtonEx& button, const QString& stem) {
  (void)button.SetBitmaps(lookkit::SkinPath(stem + u"_n.bmp"_s), lookkit::SkinPath(stem + u"_h.bmp"_s),
                          lookkit::SkinPath(stem + u"_d.bmp"_s));
}

// The pictures of one of the panel's tab strips.
struct TabSkin {
  const char16_t* normal;  // every state but the selected one
  const char16_t* selected;
  const char16_t* background;
  const char16_t* icons;
  int iconHeight;
};
constexpr int kTabWidth = 53;
constexpr COLORREF kIconKey = 0xFF00FF;

void SetTabSkin(CTabCtrlX& tabs, const TabSkin& skin) {
  const QString normal = lookkit::SkinPath(QString::fromUtf16(skin.normal));
  (void)tabs.SetBitmap(normal, normal, lookkit::SkinPath(QString::fromUtf16(skin.selected)), normal);
  (void)tabs.SetImageList(lookkit::SkinPath(QString::fromUtf16(skin.icons)), kTabWidth, skin.iconHeight, kIconKey);
  tabs.SetBkBmp(lookkit::SkinPath(QString::fromUtf16(skin.background)));
  tabs.SetButtonWidth(kTabWidth);
}

}  // namespace

CChannelRightDlg::CChannelRightDlg(DWORD group, LONG sessionType, ServiceSource services)
    : m_group(group),
      m_sessionType(sessionType),
      m_state({ContactUtil::GetSelfUin(services),
               [this] {
                 // Runs whenever m_state asks, so the teacher is the one in the model at that
                 // moment; without a tree or a model it is 0.
                 const CRoomTreeWnd* tree = RoomTree();
                 return tree && tree->Model() ? tree->Model()->Lesson().dwTeacherUin : DWORD(0);
               },
               [this] { return IsManager(); }}),
      m_services(std::move(services)) {
  (void)m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  (void)m_stripBackground.LoadFromFile(lookkit::SkinPath(u"Main\\button_bk.bmp"_s), std::nullopt);
  (void)m_tabBackground.LoadFromFile(lookkit::SkinPath(u"chat\\grouptabbk.bmp"_s), std::nullopt);
}

CChannelRightDlg::~CChannelRightDlg() {
  // The side bar goes first, after which RoomTree() returns null for whatever still runs during
  // the teardown.
  m_sideBar.reset();
  if (m_sink) {
    (void)CsCmd::UnregisterExtension(uuidof<IGroupRoomEventSink>(), m_sink.get());
    // The sink is unregistered and then detached, so that a reference held elsewhere cannot call
    // into a destroyed panel.
    m_sink->Detach();
  }
  // The window is destroyed here, while the object is still a CChannelRightDlg and its own
  // WindowProc takes the closing messages.
  if (m_hWnd) DestroyWindow();
}

// Created with an empty rectangle; the controls get their places from LayOut when WM_SIZE arrives.
BOOL CChannelRightDlg::CreatePanel(CWnd* parent) {
  return CreateEx(0, {}, u"CChannelRightDlg"_s, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{}, parent, kRightPanelId);
}

// Null while there is no side bar, no members page, or a page of another type.
CRoomTreeWnd* CChannelRightDlg::RoomTree() const {
  const auto* page = m_sideBar ? dynamic_cast<CSideMemberList*>(m_sideBar->Page(talkpane::kSidePageMembers)) : nullptr;
  return page ? page->RoomTree() : nullptr;
}

// Any id that is not listed yields the expand button, so an unknown id does not fail.
CButtonEx& CChannelRightDlg::Button(UINT id) {
  switch (id) {
    case kModeButtonId:
      return m_modeButton;
    case kRobButtonId:
      return m_robButton;
    case kForbidButtonId:
      return m_forbidButton;
    case kControlButtonId:
      return m_controlButton;
    case kSearchButtonId:
      return m_searchButton;
    default:
      return m_expandButton;
  }
}

// Administrator or owner of the group; without the group nobody is.
bool CChannelRightDlg::IsManager() const {
  // The role is asked for on each call and not stored, so a change of role shows at the next
  // LayOut. A service or query that fails counts as not being a manager.
  const ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(m_services);
  ComPtr<IGroup> group;
  if (!groups || FAILED(groups->GetGroup(m_group, group.Put())) || !group) return false;
  BOOL admin = FALSE, owner = FALSE;
  if (FAILED(group->GetMemberRole(ContactUtil::GetSelfUin(m_services), &admin, &owner))) return false;
  return admin || owner;
}

LRESULT CChannelRightDlg::OnCreate() {
  ModifyStyleEx(0, kWsExControlParent);
  m_announce.SetGroupId(m_group);
  (void)m_announce.Create(this, RECT{});
  m_announce.ShowGroupAnnouncement();
  CreateButtons();
  CreateTabs();
  (void)CreateMemberSearch(this, RECT{}, m_search, m_results);
  m_sideBar = std::make_unique<CChatSideBar>();
  m_sideBar->SetSession(m_group, m_sessionType);
  // A side bar that cannot be created is dropped, so the null checks elsewhere cover this case too
  // and the panel works without it.
  if (m_sideBar->Create(kSideBarStyle, RECT{}, this, talkpane::kSideBarId))
    m_sideBar->PrepareBackground();
  else
    m_sideBar.reset();
  CreateGiftTabs();
  (void)m_giftStrip.CreateStrip(this);
  m_modeButton.EnableWindow(FALSE);
  // The sink is registered after the controls exist, because an event may at once set captions,
  // move buttons and change the board text.
  m_sink = RoomEventSink<CChannelRightDlg>::Make(this, &CChannelRightDlg::OnRoomEvt);
  (void)CsCmd::RegisterExtension(uuidof<IGroupRoomEventSink>(), nullptr, m_sink.get());
  // Brings the new buttons in line with m_state, including the captions they were created without.
  ApplyState();
  return 0;
}

// The buttons start without text, size or position; ApplyState supplies the captions and LayOut
// the places.
void CChannelRightDlg::CreateButtons() {
  struct SkinnedButton {
    CButtonEx* button;
    UINT id;
    const char16_t* stem;
  };
  for (const SkinnedButton& s : {SkinnedButton{&m_modeButton, kModeButtonId, u"Chat\\micmodeEx"},
                                 SkinnedButton{&m_robButton, kRobButtonId, u"Chat\\micRob"},
                                 SkinnedButton{&m_forbidButton, kForbidButtonId, u"Chat\\micForbidRob"},
                                 SkinnedButton{&m_controlButton, kControlButtonId, u"Chat\\micCtrl"},
                                 SkinnedButton{&m_searchButton, kSearchButtonId, u"Chat\\SelfStockSearchBtn"},
                                 SkinnedButton{&m_expandButton, kExpandButtonId, u"Chat\\ExpendShrink"}}) {
    (void)s.button->Create(QString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(), this, s.id);
    SetSkin(*s.button, QString::fromUtf16(s.stem));
  }
  m_searchButton.SetDrawStyle(true);
}

// Runs before the side bar exists, so selecting the hall tab here opens no page: OnTabChanged
// checks for the side bar first.
void CChannelRightDlg::CreateTabs() {
  (void)m_tabs.Create(this, CRect(), kRoomTabsId);
  SetTabSkin(m_tabs, {u"chat\\tabRightgroup-n.bmp", u"chat\\tabRightgroup-d.bmp", u"chat\\tabRightgroup-bk.bmp",
                      u"Chat\\tabRight_main.bmp", 25});
  const SToolTipInfo hall{u"大厅"_s, 0, 1000};
  const SToolTipInfo queue{u"麦序"_s, 0, 1000};
  (void)m_tabs.AddItem(kHallTab, QString(), 0, &hall);
  (void)m_tabs.AddItem(kQueueTab, QString(), 1, &queue);
  (void)m_tabs.SelectItemByID(kHallTab);
}

void CChannelRightDlg::CreateGiftTabs() {
  (void)m_giftTabs.Create(this, CRect(), kGiftTabsId);
  // The gift tabs are set up like the room tabs but kept hidden.
  m_giftTabs.ShowWindow(SW_HIDE);
  SetTabSkin(m_giftTabs, {u"chat\\tabGiftgroup-n.bmp", u"chat\\tabGiftgroup-d.bmp", u"chat\\tabGiftgroup-bk.bmp",
                          u"Chat\\tabGiftgroup_main.bmp", 23});
  const SToolTipInfo hot{u"热门"_s, 0, 1000};
  (void)m_giftTabs.AddItem(kHotGiftsTab, QString(), 0, &hot);
  (void)m_giftTabs.SelectItemByID(kHotGiftsTab);
}

// With the announcement and the search box shown, the side bar starts at 117 + 89 = 206; with both
// hidden, at 2 + 47 = 49. The 42 pixels between 47 and 89 are the height LayOut gives the search
// box.
CRect CChannelRightDlg::SideBarRect() const {
  CRect client;
  GetClientRect(&client);
  const int row = client.top + (m_announceHidden ? 2 : kAnnounceHeight + 2);
  return CRect(client.left, row + (m_searchShown ? 89 : 47), client.right, client.bottom);
}

void CChannelRightDlg::LayOut() {
  if (!m_hWnd) return;
  CRect c;
  GetClientRect(&c);
  if (m_announce.m_hWnd) {
    // A hidden announcement is not moved; it gets its rectangle again when it is shown.
    if (!m_announceHidden) m_announce.MoveWindow(CRect(c.left, c.top, c.right, c.top + kAnnounceHeight), TRUE);
    m_announce.ShowWindow(m_announceHidden ? SW_HIDE : SW_SHOW);
  }
  const int row = c.top + (m_announceHidden ? 2 : kAnnounceHeight + 2);
  const auto place = [](CWnd& w, int x, int y, int width, int height) {
    if (w.m_hWnd) w.MoveWindow(CRect(x, y, x + width, y + height), TRUE);
  };
  place(m_modeButton, c.left + 58, row, 15, 17);
  // Managers get all three microphone buttons. Others see only the rob button, at the right edge,
  // while the other two shrink to nothing instead of being hidden.
  if (IsManager()) {
    place(m_robButton, c.left + 103, row, 33, 17);
    place(m_forbidButton, c.left + 143, row, 55, 17);
    place(m_controlButton, c.left + 204, row, 33, 17);
  } else {
    place(m_robButton, c.right - 33, row, 33, 17);
    place(m_forbidButton, 0, 0, 0, 0);
    place(m_controlButton, 0, 0, 0, 0);
  }
  // The tabs leave 150 pixels free at the right, where the search and expand buttons stand: a
  // panel 300 wide has tabs 150 wide.
  place(m_tabs, c.left, row + 22, c.right - 150 - c.left, 25);
  place(m_searchButton, c.right - 52, row + 24, 20, 20);
  place(m_expandButton, c.right - 22, row + 24, 17, 20);
  // The closed search box keeps its window with a height of 0.
  place(m_search, c.left, row + 47, c.Width(), m_searchShown ? 42 : 0);
  if (m_sideBar) m_sideBar->MoveWindow(SideBarRect(), TRUE);
}

void CChannelRightDlg::Paint(CDC* dc) {
  CRect c;
  GetClientRect(&c);
  // The strip begins two pixels above the button row of LayOut: at 115 against 117 with the
  // announcement, at 0 against 2 without it.
  const int y0 = c.top + (m_announceHidden ? 0 : kAnnounceHeight);
  if (!m_stripBackground.IsNull()) dc->DrawBitmap(RECT{c.left, y0, c.right, y0 + 21}, m_stripBackground);
  CFont* oldFont = dc->SelectObject(&m_font);
  const COLORREF oldColour = dc->SetTextColor(kModeTextColour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // The texts take the strip's whole height, centred: a font line taller than the skin's twelve
  // pixels would be cut at the strip's bottom.
  CRect mode(c.left, y0, c.left + 57, y0 + 21);
  dc->DrawText(m_state.ModeText(), mode, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  // The countdown has a meaning only in queue mode, so in the other mode its place stays empty.
  if (m_state.ModeText() == MicPanelState::kQueueMode) {
    CRect countdown(c.left + 77, y0, c.left + 127, y0 + 21);
    dc->DrawText(m_state.CountdownText(), countdown, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  }
  // The device context belongs to the caller and gets back its mode, colour and font.
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
  dc->SelectObject(oldFont);
  if (!m_tabBackground.IsNull()) dc->DrawBitmap(RECT{c.left, y0 + 21, c.right, y0 + 51}, m_tabBackground);
  if (m_tabs.m_hWnd) {
    CRect tabs;
    m_tabs.GetWindowRect(&tabs);
    // GetWindowRect answers in screen coordinates, while drawing needs those of the panel.
    ScreenToClient(&tabs);
    CPen pen(PS_SOLID, 1, kTabLineColour);
    CPen* oldPen = dc->SelectObject(&pen);
    // Carries the bottom line of the tabs on to the right edge of the panel.
    dc->MoveTo(tabs.right, tabs.bottom - 1);
    dc->LineTo(c.right - 1, tabs.bottom - 1);
    // The pen is local and must be out of the device context before it is destroyed.
    dc->SelectObject(oldPen);
  }
}

// Must follow each change of m_state, since buttons and timers do not watch it themselves. It may
// be called repeatedly: a timer already in the wanted state is left alone.
void CChannelRightDlg::ApplyState() {
  struct Row {
    CButtonEx* button;
    UINT id;
    QString caption;
  };
  for (const Row& r :
       {Row{&m_modeButton, kModeButtonId, QString()}, Row{&m_robButton, kRobButtonId, m_state.RobCaption()},
        Row{&m_forbidButton, kForbidButtonId, m_state.ForbidCaption()},
        Row{&m_controlButton, kControlButtonId, m_state.ControlCaption()}}) {
    if (!r.button->m_hWnd) continue;
    r.button->EnableWindow(m_state.Enabled(r.id));
    // The mode button shows only its picture; the mode's name is drawn by Paint.
    if (r.id != kModeButtonId) r.button->SetWindowText(r.caption);
    r.button->Invalidate();
  }
  const auto timer = [this](UINT_PTR id, bool wanted, bool& running, UINT ms) {
    // Setting a running timer again would restart its interval, so frequent events could keep
    // putting off the next tick.
    if (wanted == running) return;
    if (wanted)
      (void)SetTimer(id, ms, nullptr);
    else
      (void)KillTimer(id);
    running = wanted;
  };
  timer(kCountdownTimer, m_state.CountdownRunning(), m_countdownTimer, 1000);
  timer(kRobGuardTimer, m_state.RobGuardRunning(), m_robGuardTimer, 5000);
  // The mode text and the countdown are painted on the panel itself, so they need a repaint as
  // well.
  Invalidate();
}

// Returns 1 for an event of another group or one that comes without a window, and 0 once handled.
// The state takes the event first; its effects then say whether the board text or the layout
// changes.
HRESULT CChannelRightDlg::OnRoomEvt(DWORD event, DWORD group, IBaseData* data) {
  if (group != m_group || !m_hWnd) return 1;
  const MicPanelState::Effects effects = m_state.OnEvent(event, data);
  if (effects.board) m_announce.SetBoardText(*effects.board);
  if (effects.relayout) LayOut();
  ApplyState();
  return 0;
}

void CChannelRightDlg::ShowModeMenu() {
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  // Whatever is not chairman mode is shown as queue mode, so exactly one of the two entries is
  // checked.
  const bool chairman = m_state.ModeText() == MicPanelState::kChairmanMode;
  (void)menu.AppendODMenu(MF_STRING | (chairman ? MF_CHECKED : 0U),
                          new CMenuXPText(kChairmanModeCmd, MicPanelState::kChairmanMode));
  (void)menu.AppendODMenu(MF_STRING | (chairman ? 0U : MF_CHECKED),
                          new CMenuXPText(kQueueModeCmd, MicPanelState::kQueueMode));
  CRect button;
  m_modeButton.GetWindowRect(&button);
  // The menu sends the chosen entry to this window as a command. OnCommand only requests the mode,
  // and the check mark follows m_state, not the click.
  if (QWidget* w = Widget()) w->activateWindow();
  (void)menu.TrackPopupMenu(TPM_LEFTBUTTON, button.left, button.bottom, this);
}

void CChannelRightDlg::Press(UINT button) {
  // The state may answer a press with no request at all. ApplyState runs in either case, because
  // the press can have changed what the buttons and timers should show.
  const std::optional<MicRequest> request = m_state.Press(button);
  if (CRoomTreeWnd* tree = RoomTree(); tree && request) {
    if (request->kind == MicRequest::kUpDown)
      tree->RequestUpDownMic(request->code);
    else
      tree->RequestControlMic(request->code);
  }
  ApplyState();
}

void CChannelRightDlg::OnTabChanged(UINT tab) {
  if (m_sideBar && (tab == kHallTab || tab == kQueueTab)) {
    const bool hall = tab == kHallTab;
    if (hall) m_sideBar->OpenPage(talkpane::kSidePageMembers);
    if (!hall) m_sideBar->OpenPage(talkpane::kSidePageLectureMembers);
    // Opening a page does not hide the other one here, so both are set explicitly: the queue tab
    // shows the lecture members and hides the members page, the hall tab does the reverse. A page
    // not yet opened is skipped.
    if (CWnd* page = m_sideBar->Page(talkpane::kSidePageMembers)) page->ShowWindow(hall ? SW_SHOW : SW_HIDE);
    if (CWnd* page = m_sideBar->Page(talkpane::kSidePageLectureMembers)) page->ShowWindow(hall ? SW_HIDE : SW_SHOW);
  }
  Invalidate();
}

void CChannelRightDlg::ToggleAnnouncement() {
  // Flipped first, since the button's picture and LayOut both read the new value.
  m_announceHidden = !m_announceHidden;
  SetSkin(m_expandButton, m_announceHidden ? u"Chat\\ExpendShrink2"_s : u"Chat\\ExpendShrink"_s);
  LayOut();
}

void CChannelRightDlg::ToggleSearch() {
  m_searchShown = !m_searchShown;
  if (m_searchShown) m_search.ShowWindow(SW_SHOW);
  // The text goes back to the placeholder on opening and on closing, so an earlier query does not
  // come back.
  if (m_search.m_hWnd) m_search.Edit().SetWindowText(CSearchWnd::kPlaceholder);
  LayOut();
  Invalidate();
}

// The notice is in lParam: focus lost, text emptied, or otherwise a search whose text wParam
// points to. A null wParam searches for the empty text.
void CChannelRightDlg::OnSearchMessage(WPARAM wParam, LPARAM lParam) {
  const bool listExists = m_results.m_hWnd != nullptr;
  if (lParam == kSearchFocusLost) {
    CWnd* focus = GetFocus();
    // Focus moving to the result list or staying in the edit keeps the list open, so that a result
    // can be clicked.
    const bool inSearch = focus && (focus == &m_results || focus == &m_search.Edit());
    if (listExists && !inSearch) m_results.ShowWindow(SW_HIDE);
    return;
  }
  if (lParam == kSearchEmptied) {
    if (listExists) m_results.ShowWindow(SW_HIDE);
    return;
  }
  if (!listExists) return;
  const QString text = wParam ? QString::fromUtf16(reinterpret_cast<const char16_t*>(wParam)) : QString();
  CRect box;
  m_search.GetWindowRect(&box);
  // The list overlaps the bottom of the box by 11 pixels and is inset by 4 at each side: a box
  // from 100 to 300 with its bottom at 200 gives a list from 104 to 296, 189 to 311.
  const CRect place(box.left + 4, box.bottom - 11, box.right - 4, box.bottom - 11 + 122);
  m_results.MoveWindow(place, TRUE);
  m_results.ShowWindow(SW_SHOW);
  m_results.SearchContactInGroup(m_group, text, FALSE, TRUE);
  CRect sized;
  m_results.GetWindowRect(&sized);
  // The search may have changed the list's size, so its height is read back and kept while
  // position and width are set again. Not activating the list leaves the focus with the edit,
  // where the user is typing.
  m_results.SetWindowPos(static_cast<const CWnd*>(nullptr), place.left, place.top, place.Width(), sized.Height(),
                         SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

BOOL CChannelRightDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kModeButtonId:
      ShowModeMenu();
      return TRUE;
    case kChairmanModeCmd:
    case kQueueModeCmd:
      // The mode travels as 0 for chairman and 1 for queue.
      if (CRoomTreeWnd* tree = RoomTree()) tree->RequestMicMode(LOWORD(wParam) == kChairmanModeCmd ? 0 : 1);
      return TRUE;
    case kRobButtonId:
    case kForbidButtonId:
    case kControlButtonId:
      Press(LOWORD(wParam));
      return TRUE;
    case kExpandButtonId:
      ToggleAnnouncement();
      return TRUE;
    case kSearchButtonId:
      ToggleSearch();
      return TRUE;
    default:
      return CWnd::OnCommand(wParam, lParam);
  }
}

LRESULT CChannelRightDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_SIZE:
      LayOut();
      break;
    // The panel draws its whole background here, so a repaint has to ask for erasing to show new
    // texts; TRUE tells the system that the erasing is done.
    case WM_ERASEBKGND:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return TRUE;
    case WM_TIMER:
      if (wParam == kCountdownTimer) m_state.OnCountdownTick();
      if (wParam == kRobGuardTimer) m_state.OnRobGuard();
      // After a tick the state may no longer want its timer, and ApplyState then stops it.
      ApplyState();
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->idFrom == kRoomTabsId && header->code == TCX_SELCHANGED)
        OnTabChanged(UINT(reinterpret_cast<const NM_TAB_X*>(lParam)->nID));
      if (header && header->idFrom == kGiftTabsId) Redraw();
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      // A click on the panel beside the result list closes the list; the message still goes on to
      // the base class.
      if (m_results.m_hWnd) m_results.ShowWindow(SW_HIDE);
      break;
    case kMsgMemberSearch:
      OnSearchMessage(wParam, lParam);
      return 0;
    case kSearchPickMsg:
      // The picked member's Uin comes in lParam.
      if (CRoomTreeWnd* tree = RoomTree()) tree->LocateRoomMember(DWORD(lParam));
      return 0;
    case kMsgBoardEdited:
      if (CRoomTreeWnd* tree = RoomTree(); tree && wParam)
        tree->SetRoomBoard(QString::fromUtf16(reinterpret_cast<const char16_t*>(wParam)));
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- What the group window asks of its panel ------------------------------------------------

bool CChannelRightDlg::InClass() {
  CRoomTreeWnd* tree = RoomTree();
  return tree && tree->IsOwnUserInLesson();
}

int CChannelRightDlg::PageCount() { return m_sideBar ? m_sideBar->OpenCount() : 0; }

void CChannelRightDlg::ShowPage(UINT pageId) {
  if (!m_sideBar) return;
  m_sideBar->OpenPage(pageId);
  // The tree is looked up after OpenPage, so that a members page opened by this very call also
  // gets the dialogs.
  if (CRoomTreeWnd* tree = RoomTree()) tree->SetRoomDialogs(&m_dialogs);
  // The queue page opens behind the room tree until its tab is chosen.
  if (pageId == talkpane::kSidePageLectureMembers) OnTabChanged(UINT(m_tabs.GetSelectedItemID()));
  LayOut();
}

// Without a room tree the change is dropped.
void CChannelRightDlg::PassToMemberList(DWORD number, LONG event) {
  CRoomTreeWnd* tree = RoomTree();
  if (!tree) return;
  // A renamed group shows its new name on the tree's root.
  if (event == GroupEvent::kInfoChanged) tree->RefreshRootName();
  (void)tree->ReloadMembers(number, event);
}

void CChannelRightDlg::Redraw() {
  // Erasing is requested because Paint runs from WM_ERASEBKGND; invalidating alone would leave the
  // old picture.
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void CChannelRightDlg::EnableModeButton(bool enable) {
  // The value goes into the state as well as the button, otherwise the next ApplyState would undo
  // it.
  m_state.Enable(kModeButtonId, enable);
  if (m_modeButton.m_hWnd) m_modeButton.EnableWindow(enable);
}
