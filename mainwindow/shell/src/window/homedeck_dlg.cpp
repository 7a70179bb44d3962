// The main window: construction, initialisation, the signed-out and signed-in views, layout,
// tabs, the right-hand column, the long nickname, input, painting, menus, the search hand-over,
// tab tips, the top-edge strip and the question box.
#include "window/homedeck_dlg.h"

#include <QWidget>

#include "dialogs/about_dlg.h"
#include "events/main_command_rules.h"
#include "interfaces/homedeck_setting.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "manager/dialog_templates.h"
#include "manager/window_front.h"
#include "panels/main_dialogs_factory.h"
#include "panels/main_panels_factory.h"
#include "port/messages.h"
#include "port/timer_scheduler.h"
#include "port/top_level_windows.h"
#include "port/ui/after_base.h"
#include "shared/path_util.h"
#include "widgetry/messages.h"
#include "widgetry/search_list.h"
#include "widgetry/select_wnd.h"
#include "window/main_layout.h"
#include "window/main_window_ops.h"
#include "window/skin_file.h"

using namespace Qt::StringLiterals;
using namespace homedeck;
namespace lay = homedeck::layout;

namespace {

// The hide and show timers are stopped by OnTimer after one tick; the watch timer keeps running.
constexpr UINT_PTR kCardHideTimer = 1010;
constexpr UINT_PTR kCardShowTimer = 1011;
constexpr UINT_PTR kCardWatchTimer = 1012;
constexpr UINT kCardDelayMs = 300;
constexpr UINT kCardWatchMs = 1000;
constexpr UINT_PTR kMemoryTimer = 1014;
// Three minutes between two looks at the memory in use.
constexpr UINT kMemoryPeriodMs = 180000;
// In bytes; a working set above this is trimmed on the memory timer's tick.
constexpr quint64 kWorkingSetLimit = 50000000;
constexpr UINT kJoinHallGroup = 1676;
constexpr WORD kEnUpdate = 0x0400;
constexpr DWORD kWsExAppWindow = 0x00040000;
constexpr DWORD kSearchListStyle = 0x86200000;  // pop-up, clip siblings and children, vertical bar
constexpr COLORREF kTextColour = RGB(1, 26, 46);
constexpr COLORREF kStatusLineColour = RGB(238, 238, 238);
constexpr COLORREF kEditFrameColour = RGB(155, 169, 180);
constexpr int kLongNickLimit = 50;

// One row of the table in OnInitDialog. The member pointer names the button, so one loop can give
// all rows their pictures and tips.
struct ToolButton {
  CButtonEx CHomedeckDlg::*button;
  const char16_t* normal;
  const char16_t* hover;
  const char16_t* pressed;
  const char16_t* tip;
};

// A text handed over in wParam (UTF-16, NUL-terminated, valid during the call); empty for none.
QString TextArgument(WPARAM wParam) {
  return wParam ? QString::fromUtf16(reinterpret_cast<const char16_t*>(wParam)) : QString();
}

// The menu opens upwards from the point it is given.
constexpr UINT kTpmBottomAlign = 0x0020;
constexpr UINT kRedrawNow = RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE;
constexpr CPoint kQuestionBoxPlace{10, 79};
constexpr CSize kQuestionBoxBig{37, 22};
constexpr CSize kQuestionBoxSmall{24, 22};
constexpr int kQuestionTipWidth = 100;
constexpr COLORREF kQuestionTipColour = RGB(255, 255, 255);

}  // namespace

// A child that takes input but paints nothing, so what the main window draws at its place stays in
// view. It reports a released left button as a click and passes mouse moves up.
LRESULT CClickStrip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      return 0;
    case WM_MOUSEMOVE:
      if (CWnd* parent = GetParent()) {
        // The point goes from the strip's coordinates to the screen's and then to the parent's.
        // The SHORT and WORD casts let a negative value survive the packing: -5 becomes 0xFFFB,
        // which GET_X_LPARAM reads as -5 again.
        CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ClientToScreen(&point);
        parent->ScreenToClient(&point);
        return parent->SendMessage(WM_MOUSEMOVE, wParam, MAKELPARAM(WORD(SHORT(point.x)), WORD(SHORT(point.y))));
      }
      return 0;
    case WM_LBUTTONUP:
      NotifyParent(BN_CLICKED);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

CHomedeckDlg::CHomedeckDlg(std::unique_ptr<MainServices> services, std::unique_ptr<MainPanels> panels,
                           std::unique_ptr<MainDialogs> dialogs)
    : m_services(std::move(services)), m_panels(std::move(panels)), m_dialogs(std::move(dialogs)) {
  // Built before the commands, which are given a reference to it. The services, panels and dialogs
  // handed in must not be null, since they are used without a check.
  m_ops = std::make_unique<Ops>(*this);
  m_commands = std::make_unique<events::CMainCommands>(events::NewPlatformEventCore(), *m_ops);
  m_templateSize = lay::kInitialSize;
  m_bMiddleImage = TRUE;  // the signed-out view
  m_fontNormal.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  m_fontBold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  // WindowProc answers this message with its own number. A zero, meaning that registering failed,
  // is not compared there.
  m_findMessage = RegisterWindowMessage(kFindMainWindowMessage);
}

CHomedeckDlg::~CHomedeckDlg() {
  *m_alive = false;
  m_services->CancelUploads();
  // The result window is a pop-up owned by the search box: it goes first.
  m_searchResults.reset();
  m_search.reset();
  // Done in the destructor's body, while this class's WindowProc is still in force and m_commands
  // still exists: WM_DESTROY is passed on to it.
  if (m_hWnd) DestroyWindow();
}

BOOL CHomedeckDlg::Create(CWnd* parent) { return CDialog::Create(templates::kMainWindow, parent); }

// Asks the scheduler itself, so no separate flag has to be kept in step with the timer.
bool CHomedeckDlg::AutoHideTimerStarted() const {
  return port::InstalledTimerScheduler().IsRunning(this, kDockTimerId);
}

// --- Initialisation ------------------------------------------------------------------------

void CHomedeckDlg::CreateControls() {
  // The progress picture and the two signed-out texts start visible; the other controls wait for
  // the sign-in.
  const DWORD hidden = WS_CHILD;
  const DWORD shown = WS_CHILD | WS_VISIBLE;
  if (m_progress.Create(shown, CRect(286, 300, 386, 320), this, kIdProgress) &&
      m_progress.OpenFile(lookkit::SkinPath(u"Login\\logining.gif"_s)))
    (void)m_progress.Play();
  m_head.Create(lay::kHeadRect, this, kIdHead);
  // The head's Create makes it visible, so hiding it takes a step of its own.
  m_head.ShowWindow(SW_HIDE);
  m_welcomeText.Create({}, shown, CRect(0, 250, 300, 270), this, kIdWelcomeText);
  m_statusLine.Create({}, shown, CRect(0, 330, 400, 350), this, kIdStatusLine);
  m_nameText.Create({}, hidden, lay::kNameRect, this, kIdNameText);
  m_statusText.Create({}, hidden, lay::kStatusTextRect, this, kIdStatusText);
  m_longNickStrip.CreateEx(0, u"ClickStrip"_s, {}, hidden, lay::kLongNickRect, this, kIdLongNickCommand);
  // Pairs each button with the id under which its click comes back in OnCommand or WindowProc.
  static constexpr std::pair<CButtonEx CHomedeckDlg::*, UINT> kButtonIds[] = {
      {&CHomedeckDlg::m_btnStatus, kIdStatusButton},
      {&CHomedeckDlg::m_btnMenu, kIdMenu},
      {&CHomedeckDlg::m_btnWebSite, kIdWebSite},
      {&CHomedeckDlg::m_btnSettings, kIdSettings},
      {&CHomedeckDlg::m_btnCreateGroup, kIdCreateGroup},
      {&CHomedeckDlg::m_btnFind, kIdFind},
      {&CHomedeckDlg::m_btnMessageManager, kIdMessageManager},
      {&CHomedeckDlg::m_btnGroupHall, kIdGroupHall},
      {&CHomedeckDlg::m_btnCreateDiscussion, kIdCreateDiscussion},
      {&CHomedeckDlg::m_btnToggle, kIdRightColumnToggle},
      {&CHomedeckDlg::m_btnQuestion, kIdQuestionBox},
  };
  for (const auto& [member, id] : kButtonIds)
    (this->*member).Create({}, hidden | BS_PUSHBUTTON, CRect(0, 0, 28, 28), this, id);
}

BOOL CHomedeckDlg::OnInitDialog() {
  m_services->RegisterMainWindow(m_hWnd);
  // A second launcher finds the window through the instance socket to hand a URL on to it.
  port::PublishTopLevelWindow(m_hWnd);
  CBaseDlg::OnInitDialog();
  // A missing settings service or a failed read leaves the dock's top-most state as it was.
  if (ComPtr<IHomedeckSetting> settings = m_services->Settings()) {
    BOOL topMost = FALSE;
    if (SUCCEEDED(settings->GetTopMost(&topMost))) m_dock.StoreTopMost(topMost);
  }

  CRect window;
  GetWindowRect(&window);
  // Keeps the window's position and replaces just its size.
  MoveWindow(window.left, window.top, lay::kInitialSize.cx, lay::kInitialSize.cy);
  ShowWindow(SW_HIDE);
  // The trailing separator is required, because SetBitMapPath joins the path and the file names
  // directly.
  SetBitMapPath(lookkit::SkinPath(u"main\\"_s));
  if (QWidget* w = Widget()) w->setMinimumSize(lay::MinimumTrackSize(false).cx, lay::MinimumTrackSize(false).cy);

  CreateControls();
  m_longNickEdit.Create(WS_CHILD | 0x280, lay::kLongNickRect, this, kIdLongNickEdit);
  m_longNickEdit.SetFont(&m_fontNormal);
  // Runs after the controls have been made, since it passes over those without a window.
  ShowSignedOutView();
  m_longNickEdit.MoveWindow(lay::kLongNickRect);

  // Taken after the resize above; OnTopEdgeStrip uses it as the window's initial rectangle.
  GetWindowRect(&m_rcInitial);
  // The dock timer starts only when the setting could be read and auto-hide is on, which is what
  // AutoHideTimerStarted later reports.
  if (ComPtr<IHomedeckSetting> settings = m_services->Settings()) {
    BOOL autoHide = FALSE;
    if (SUCCEEDED(settings->GetAutoHide(&autoHide)) && autoHide) SetTimer(kDockTimerId, EdgeDock::kRestingTickMs);
  }

  static constexpr ToolButton kButtons[] = {
      {&CHomedeckDlg::m_btnGroupHall, u"Main\\hall_n.bmp", u"Main\\hall_h.bmp", u"Main\\hall_d.bmp", u"群分类"},
      {&CHomedeckDlg::m_btnStatus, u"Main\\status-n.bmp", u"Main\\status-h.bmp", u"Main\\status-d.bmp", u"状态"},
      {&CHomedeckDlg::m_btnMenu, u"Main\\menu-n.bmp", u"Main\\menu-h.bmp", u"Main\\menu-d.bmp", u"菜单"},
      {&CHomedeckDlg::m_btnWebSite, u"Main\\web-n.bmp", u"Main\\web-h.bmp", u"Main\\web-d.bmp", u"官方网站"},
      {&CHomedeckDlg::m_btnSettings, u"Main\\setting-n.bmp", u"Main\\setting-h.bmp", u"Main\\setting-d.bmp",
       u"系统设置"},
      {&CHomedeckDlg::m_btnCreateGroup, u"Main\\createclass-n.bmp", u"Main\\createclass-h.bmp",
       u"Main\\createclass-d.bmp", u"新建群"},
      {&CHomedeckDlg::m_btnFind, u"Main\\search-n.bmp", u"Main\\search-h.bmp", u"Main\\search-d.bmp", u"查找好友/群"},
      {&CHomedeckDlg::m_btnMessageManager, u"Main\\msgmgr-n.bmp", u"Main\\msgmgr-h.bmp", u"Main\\msgmgr-d.bmp",
       u"消息管理器"},
      {&CHomedeckDlg::m_btnCreateDiscussion, u"Main\\create-n.bmp", u"Main\\create-h.bmp", u"Main\\create-d.bmp",
       u"创建讨论组"},
  };
  for (const ToolButton& b : kButtons) {
    CButtonEx& button = this->*b.button;
    button.SetBitmaps(SkinFile(b.normal), SkinFile(b.hover), SkinFile(b.pressed));
    button.SetToolTip(QString::fromUtf16(b.tip));
  }

  m_btnCreateDiscussion.MoveWindow(lay::kCreateDiscussionRect);
  // Owner mode makes the head report hovering and clicks for the user's own card.
  m_head.SetOwnerMode(1);
  m_head.MoveWindow(lay::kHeadRect);
  m_welcomeText.SetDefaultBrush(kStatusLineColour);
  m_statusLine.SetDefaultBrush(kStatusLineColour);

  // Starts before the sign-in; until a card exists its ticks do nothing.
  SetTimer(kCardWatchTimer, kCardWatchMs);
  m_longNickEdit.SetLimitText(kLongNickLimit);
  m_head.SetNeedHand();
  m_headTip.AddTip(m_hWnd, nullptr, u"修改个人资料"_s, kIdHead, 0);
  m_nickTip.Create(this);
  m_nickTip.SetMaxTipWidth(300);

  // The two texts of the signed-out view are centred across the window.
  CRect client;
  GetClientRect(&client);
  for (CWnd* text : {static_cast<CWnd*>(&m_welcomeText), static_cast<CWnd*>(&m_statusLine)}) {
    const CRect place = ChildRect(text->GetDlgCtrlID());
    // A text 300 wide in a client area 700 wide starts at (700 - 300) / 2 = 200. The vertical
    // place and the size stay.
    const LONG left = (client.Width() - place.Width()) / 2;
    text->MoveWindow(left, place.top, place.Width(), place.Height());
  }

  SetCaption(u"Zorvik2012"_s, TRUE);
  m_btnToggle.SetBitmaps(SkinFile(u"main\\hide_n.bmp"), SkinFile(u"main\\hide_h.bmp"), SkinFile(u"main\\hide_d.bmp"));
  // Visible at first; from then on OnNcMouseMove shows or hides it according to the pointer.
  m_btnToggle.ShowWindow(SW_SHOW);
  return TRUE;
}

// --- Views ---------------------------------------------------------------------------------

void CHomedeckDlg::ShowSignedOutView() {
  m_bSignedIn = FALSE;
  // Makes DrawBackImage paint the middle image in place of the frame's centre.
  m_bMiddleImage = TRUE;
  // The list may hold controls that do not exist yet: the search box is null before the first
  // sign-in and the tabs get their window in BuildTabs. The test in the loop passes over both.
  for (CWnd* control :
       {static_cast<CWnd*>(&m_nameText), static_cast<CWnd*>(&m_head), static_cast<CWnd*>(&m_longNickStrip),
        static_cast<CWnd*>(&m_btnStatus), static_cast<CWnd*>(&m_longNickEdit), static_cast<CWnd*>(&m_statusText),
        static_cast<CWnd*>(&m_btnMessageManager), static_cast<CWnd*>(m_search.get()), static_cast<CWnd*>(&m_mainTabs)})
    if (control && control->GetSafeHwnd()) control->ShowWindow(SW_HIDE);
  m_panels->HideAll();
}

void CHomedeckDlg::HideLoginProgress() {
  // Without a window there is no animation to close.
  if (!m_progress.GetSafeHwnd()) return;
  m_progress.Close();
  m_progress.ShowWindow(SW_HIDE);
}

void CHomedeckDlg::SetStatusLine(const QString& text) {
  m_statusLine.SetDrawTextFormat(DT_END_ELLIPSIS);
  m_statusLine.SetStyle(kStatusLineColour, kStatusLineColour, FALSE, FALSE);
  m_statusLine.SetWindowText(text);
}

void CHomedeckDlg::OnLoginSucceeded() {
  if (!IsWindow(m_hWnd)) return;
  HideLoginProgress();
  m_welcomeText.ShowWindow(SW_HIDE);
  m_statusLine.ShowWindow(SW_HIDE);
  // Paints at once, so the progress picture and the two texts are gone from the screen while the
  // panes below are being built.
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  m_longNickEdit.ShowWindow(SW_HIDE);

  m_panels->CreateBuddyPanel(this);
  // Made once; a later sign-in finds the box and keeps it along with its result window.
  if (!m_search) {
    m_search = std::make_unique<CSelectWnd>();
    m_search->Create(this, CRect(), kIdSearchBox, WndType_Search);
    // Held locally until the window exists. If creating it fails, m_searchResults stays null and
    // OnSearchText answers without searching.
    auto results = std::make_unique<CSearchList>();
    if (results->CreateEx(0, u"FriendSearchListClass"_s, u"FriendSearchList"_s, kSearchListStyle, CRect(),
                          m_search.get(), 0)) {
      // Messages travel in two steps: the box reports to the result window, and the result window
      // reports to the main window, where WindowProc takes up the picks.
      results->SetMsgWnd(m_hWnd);
      m_search->SetMsgWnd(results->m_hWnd);
      // Removes the style that asks for a taskbar button and adds the tool window style, which
      // keeps the pop-up out of the taskbar.
      results->ModifyStyleEx(kWsExAppWindow, WS_EX_TOOLWINDOW);
      m_searchResults = std::move(results);
    }
  }
  m_search->ShowWindow(SW_HIDE);
  m_search->SetWindowTextW(u"搜索已添加的群"_s);

  m_panels->EnsureStockPanel(this);
  BuildTabs();
  m_services->DefaultOwnSendByEnter();
  m_panels->LoadBuddyList();
  m_panels->ReloadRecentList();
  m_panels->CreateGroupPanel(this);

  // Must follow BuildTabs and the creation of the panes, because it reads the selected tab and the
  // tab strip's rectangle and then places them all.
  RelayoutControls();
  m_bStockSearch = !m_bStockSearch;
  RelayoutStockPanel();

  m_panels->Show(MainPanels::RecentList, false);
  // The group list comes last, so the focus ends there.
  for (MainPanels::Pane pane : {MainPanels::BuddyList, MainPanels::GroupList}) {
    m_panels->Show(pane, true);
    m_panels->Focus(pane);
  }
  Invalidate();

  // Until this is set, Paint leaves out the name, long nickname and status, and mouse input on the
  // long nickname is ignored.
  m_bSignedIn = TRUE;
  m_bMiddleImage = FALSE;
  for (CWnd* control :
       {static_cast<CWnd*>(&m_head), static_cast<CWnd*>(&m_longNickStrip), static_cast<CWnd*>(&m_btnStatus),
        static_cast<CWnd*>(&m_btnMenu), static_cast<CWnd*>(&m_btnWebSite), static_cast<CWnd*>(&m_btnSettings),
        static_cast<CWnd*>(&m_btnCreateGroup), static_cast<CWnd*>(&m_btnFind), static_cast<CWnd*>(&m_btnMessageManager),
        static_cast<CWnd*>(m_search.get())})
    control->ShowWindow(SW_SHOW);
  // Fills in the name, long nickname and head now that their controls are shown.
  LoadOwnProfileView();
  SetTimer(kMemoryTimer, kMemoryPeriodMs);
}

void CHomedeckDlg::BuildTabs() {
  // The strips are built once. The lines after this block run on each call and bring a later
  // sign-in back to the same starting state.
  if (!m_mainTabs.GetSafeHwnd()) {
    m_mainTabs.SetLockLength(0);
    m_mainTabs.SetBitmap(SkinFile(u"Main\\tab-n.bmp"), SkinFile(u"Main\\tab-h.bmp"), SkinFile(u"Main\\tab-d.bmp"),
                         SkinFile(u"Main\\tab-h.bmp"));
    m_mainTabs.SetImageList(SkinFile(u"Main\\tab_main.bmp"), 66, 29, RGB(255, 0, 255));
    m_mainTabs.SetButtonWidth(66);
    m_mainTabs.SetBkBmp(SkinFile(u"Main\\tab_bk.bmp"));
    m_mainTabs.SetLineColor(RGB(51, 150, 219));
    m_mainTabs.Create(this, lay::kMainTabRect, kIdMainTabs);
    const SToolTipInfo groupsTip{u"群组"_s, 0, 1000};
    const SToolTipInfo contactsTip{u"联系人/讨论组"_s, 0, 1000};
    // The order matters: groups become index 0 and contacts index 1, and the picks from the search
    // results select the main tab by those indexes.
    m_mainTabs.AddItem(kTabGroups, u"群组"_s, 0, &groupsTip);
    m_mainTabs.AddItem(kTabContacts, u"联系人"_s, 1, &contactsTip);

    m_subTabs.SetBitmap(SkinFile(u"Main\\tabgroup-n.bmp"), SkinFile(u"Main\\tabgroup-h.bmp"),
                        SkinFile(u"Main\\tabgroup-d.bmp"), SkinFile(u"Main\\tabgroup-h.bmp"));
    m_subTabs.SetButtonWidth(51);
    m_subTabs.SetFontType(1);
    m_subTabs.SetIndent(2);
    m_subTabs.SetBkBmp(SkinFile(u"Main\\tabgroup-bk.bmp"));
    m_subTabs.Create(this, lay::kSubTabRect, kIdSubTabs);
    const SToolTipInfo buddyTip{u"群组"_s, 0, 0};
    const SToolTipInfo discussionTip{u"讨论组"_s, 0, 0};
    m_subTabs.AddItem(kSubTabContacts, u"联系人"_s, -1, &buddyTip);
    m_subTabs.AddItem(kSubTabDiscussions, u"讨论组"_s, -1, &discussionTip);
  }
  m_subTabs.SelectItemByID(kSubTabContacts);
  // The sub tabs and the discussion button belong to the contacts tab; OnMainTab brings them out.
  m_subTabs.ShowWindow(SW_HIDE);
  m_btnCreateDiscussion.ShowWindow(SW_HIDE);
  m_mainTabs.ShowWindow(SW_SHOW);
  m_btnGroupHall.ShowWindow(SW_SHOW);
}

// --- Layout --------------------------------------------------------------------------------

CRect CHomedeckDlg::ChildRect(int id) const {
  CWnd* child = GetDlgItem(id);
  // A control that does not exist gives an empty rectangle, in which no point lies, so hit tests
  // against it fail.
  if (!child) return {};
  CRect rect;
  child->GetWindowRect(&rect);
  ScreenToClient(&rect);
  return rect;
}

void CHomedeckDlg::RelayoutControls() {
  // Refreshed first, because both the layout below and the height of the background's band depend
  // on it. Before the tabs exist it counts as 0.
  m_nContactTab = m_mainTabs.GetSafeHwnd() ? m_mainTabs.GetSelectedItem() : 0;
  CRect client;
  GetClientRect(&client);
  const bool collapsed = m_nCollapsed != 0;
  // The last two inputs are the tab strip's present rectangle and whether the question box has a
  // text.
  const lay::MainLayout places = lay::ComputeLayout(client, collapsed, m_nContactTab == 1, ChildRect(kIdMainTabs),
                                                    !m_btnQuestion.GetWindowText().isEmpty());
  // This button stands for the whole group made in CreateControls: without it there is nothing to
  // place yet.
  if (m_btnMessageManager.GetSafeHwnd()) {
    m_btnMenu.MoveWindow(places.menu);
    m_btnWebSite.MoveWindow(places.webSite);
    m_btnSettings.MoveWindow(places.settings);
    m_btnMessageManager.MoveWindow(places.messageManager);
    m_btnCreateGroup.MoveWindow(places.createGroup);
    m_btnFind.MoveWindow(places.find);
    UpdateLongNickName();
    m_longNickEdit.MoveWindow(lay::kLongNickRect);
    m_btnStatus.MoveWindow(lay::kStatusButtonRect);
    m_statusText.MoveWindow(lay::kStatusTextRect);
    m_nameText.MoveWindow(lay::kNameRect);
    m_btnQuestion.MoveWindow(places.questionBox);
    LoadOwnProfileView();
  }
  m_panels->Layout(places.panelArea);
  if (m_mainTabs.GetSafeHwnd()) {
    m_mainTabs.MoveWindow(places.mainTabs);
    m_btnGroupHall.MoveWindow(places.groupHall);
  }
  if (m_search) m_search->MoveWindow(places.searchBox);
  m_btnToggle.MoveWindow(places.toggle);
  // Remembered for OnNcMouseMove, which shows the toggle only while the pointer is inside this
  // rectangle.
  m_rcToggleHot = places.toggle;
  m_panels->EnsureStockPanel(this);
  // The layout gives no place when the panel is not to be seen, and the panel is then hidden.
  if (places.stockPanel)
    m_panels->LayoutStockPanel(*places.stockPanel, m_bStockSearch != 0);
  else
    m_panels->ShowStockPanel(false);
}

void CHomedeckDlg::RelayoutStockPanel() {
  CRect client;
  GetClientRect(&client);
  m_panels->EnsureStockPanel(this);
  // Runs from 102 below the top to 40 above the bottom: a client area 600 high leaves the panel
  // 458.
  m_panels->LayoutStockPanel(
      CRect(client.left + lay::kRightColumnLeft, client.top + 102, client.right - 1, client.bottom - 40),
      m_bStockSearch != 0);
}

void CHomedeckDlg::FocusStockSearch() {
  // Expands first, because the search field lies in a panel that is hidden while the column is
  // collapsed.
  if (m_nCollapsed) ToggleRightColumn();
  // The flag is set before the new layout, which passes it on as the request for the search field;
  // the focus can go there afterwards.
  if (!m_bStockSearch) {
    m_bStockSearch = TRUE;
    RelayoutStockPanel();
  }
  m_panels->FocusStockSearch();
}

void CHomedeckDlg::ToggleRightColumn() {
  m_nCollapsed = m_nCollapsed ? 0 : 1;
  const bool collapsed = m_nCollapsed != 0;
  // The button shows what the next click does: the "show" pictures while collapsed, the "hide"
  // pictures while expanded.
  if (collapsed)
    m_btnToggle.SetBitmaps(SkinFile(u"main\\show_n.bmp"), SkinFile(u"main\\show_h.bmp"), SkinFile(u"main\\show_d.bmp"));
  else
    m_btnToggle.SetBitmaps(SkinFile(u"main\\hide_n.bmp"), SkinFile(u"main\\hide_h.bmp"), SkinFile(u"main\\hide_d.bmp"));
  CRect client;
  GetClientRect(&client);
  // Collapsing stores the present width for the way back: a client area 800 wide shrinks to
  // kRightColumnLeft, and the next toggle makes it 800 again.
  if (collapsed) m_nExpandedWidth = client.Width();
  client.right = client.left + (collapsed ? lay::kRightColumnLeft : m_nExpandedWidth);
  ClientToScreen(&client);
  const CSize minimum = lay::MinimumTrackSize(collapsed);
  // Has to precede MoveWindow, because Qt does not make a widget smaller than its minimum size.
  if (QWidget* w = Widget()) w->setMinimumSize(minimum.cx, minimum.cy);
  MoveWindow(client, TRUE);
  m_panels->EnsureStockPanel(this);
  m_panels->ShowStockPanel(!collapsed);
  Invalidate();
}

// --- Tabs ----------------------------------------------------------------------------------

void CHomedeckDlg::PlaceSearch(const CRect& place, const QString& text) {
  // There is no box before the first sign-in.
  if (!m_search) return;
  m_search->MoveWindow(place);
  m_search->RedrawWindow();
  m_search->ShowWindow(SW_SHOW);
  m_search->SetWindowTextW(text);
}

void CHomedeckDlg::OnMainTab(int id) {
  CRect client;
  GetClientRect(&client);
  const bool collapsed = m_nCollapsed != 0;
  if (id == kTabGroups) {
    m_btnCreateDiscussion.ShowWindow(SW_HIDE);
    m_subTabs.ShowWindow(SW_HIDE);
    m_panels->Show(MainPanels::DiscussionList, false);
    // Hidden while the panes move; PlaceSearch shows it again at its new place.
    if (m_search) m_search->ShowWindow(SW_HIDE);
    // Set before the repaint at the end, since DrawBackImage chooses the lower or the taller band
    // by it.
    m_nContactTab = 0;
    const lay::TabPlaces places = lay::TabSwitchPlaces(client, collapsed, false);
    m_panels->Layout(places.panelArea);
    m_panels->Show(MainPanels::GroupList, true);
    m_panels->Focus(MainPanels::GroupList);
    PlaceSearch(places.searchBox, u"搜索已添加的群"_s);
  } else if (id == kTabContacts) {
    if (m_search) m_search->ShowWindow(SW_HIDE);
    m_btnCreateDiscussion.ShowWindow(SW_SHOW);
    m_subTabs.ShowWindow(SW_SHOW);
    m_panels->Show(MainPanels::GroupList, false);
    m_panels->Show(MainPanels::DiscussionList, false);
    m_nContactTab = 1;
    const lay::TabPlaces places = lay::TabSwitchPlaces(client, collapsed, true);
    m_panels->Layout(places.panelArea);
    // The sub tab chosen earlier is kept: index 1 brings back the discussions, anything else the
    // contacts. The prompt below follows the same choice.
    const MainPanels::Pane pane = m_subTabs.GetSelectedItem() == 1 ? MainPanels::DiscussionList : MainPanels::BuddyList;
    m_panels->Show(pane, true);
    m_panels->Focus(pane);
    const QString prompt =
        m_services->Text(pane == MainPanels::DiscussionList ? u"MainSearchDiscussInfo"_s : u"MainSearchInfo"_s);
    PlaceSearch(places.searchBox, prompt);
  }
  Invalidate();
}

void CHomedeckDlg::OnSubTab(int id) {
  if (id == kSubTabContacts) {
    m_panels->Show(MainPanels::BuddyList, true);
    m_panels->Focus(MainPanels::BuddyList);
    m_panels->Show(MainPanels::DiscussionList, false);
    // Changes just the prompt; the box stays where it is.
    if (m_search) m_search->SetWindowTextW(u"搜索已添加的联系人"_s);
  } else if (id == kSubTabDiscussions) {
    m_panels->Show(MainPanels::GroupList, false);
    m_panels->Show(MainPanels::DiscussionList, true);
    m_panels->Focus(MainPanels::DiscussionList);
    CRect place = lay::kSearchRect;
    place.OffsetRect(0, 26);
    PlaceSearch(place, u"搜索已添加的讨论组"_s);
  }
}

BOOL CHomedeckDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->code == TCX_SELCHANGED) {
    // The larger structure is read only after the code has shown which notification this is. The
    // base class gets the message afterwards in either case.
    const auto* change = reinterpret_cast<const NM_TAB_X*>(lParam);
    if (header->idFrom == kIdMainTabs)
      OnMainTab(change->nID);
    else if (header->idFrom == kIdSubTabs)
      OnSubTab(change->nID);
  }
  return CBaseDlg::OnNotify(wParam, lParam, result);
}

// --- Own profile and long nickname --------------------------------------------------------

void CHomedeckDlg::LoadOwnProfileView() {
  if (SignedOut()) return;
  const DWORD self = m_services->SelfUin();
  // The control stays hidden because Paint draws the name itself; the control supplies the
  // rectangle for it.
  m_nameText.ShowWindow(SW_HIDE);
  m_nameText.SetWindowText(m_services->ContactName(self));
  UpdateLongNickName();
  const std::optional<QString> head = m_services->HeadFile(self);
  // Without a head file the picture and its frame stay as they were, while the name and the long
  // nickname are already up to date.
  if (!head) return;
  // Must come before UpdateHead, which looks up the status of the number set here.
  m_head.SetUin(self);
  m_head.UpdateHead(*head);
  m_head.SetheadFrame(SkinFile(u"MAIN\\HeadFrame_n.bmp"), SkinFile(u"MAIN\\HeadFrame_h.bmp"),
                      SkinFile(u"MAIN\\HeadFrame_d.bmp"));
}

void CHomedeckDlg::UpdateLongNickName() {
  const std::optional<QString> stored = m_services->LongNickName(m_services->SelfUin());
  // No value means that the text is not known, and the old one stays. An empty value is known and
  // is replaced by the prompt text.
  if (!stored) return;
  m_strLongNick = stored->isEmpty() ? m_services->Text(u"InitLongNickName"_s) : *stored;
  Invalidate();
}

void CHomedeckDlg::OpenLongNickEdit(const QString& text) {
  m_longNickEdit.SetWindowText({});
  m_longNickEdit.SetWindowText(text);
  // Selects the whole text, so typing replaces it.
  m_longNickEdit.SetSel(0, -1);
  m_longNickEdit.ShowWindow(SW_SHOW);
  m_longNickEdit.SetFocus();
  // While this is set, a click elsewhere commits the text and the tip for the long nickname is
  // held back.
  m_bEditingLongNick = TRUE;
}

void CHomedeckDlg::CommitLongNickName() {
  // Cleared first: hiding the edit takes its focus, which would commit a second time.
  m_bEditingLongNick = FALSE;
  const QString text = m_longNickEdit.GetWindowText();
  m_longNickEdit.ShowWindow(SW_HIDE);
  // The answer may come after the window has gone; the weak pointer lets the callback notice that.
  // Code -2 brings the stored long nickname back into view, and other codes change nothing here.
  m_services->UploadLongNickName(text, [this, alive = std::weak_ptr<bool>(m_alive)](LONG code) {
    if (alive.lock() && code == -2) UpdateLongNickName();
  });
  LoadOwnProfileView();
}

// --- Input ---------------------------------------------------------------------------------

void CHomedeckDlg::OnLButtonDown(CPoint point) {
  // Taking the focus from an open edit can already commit it through EN_KILLFOCUS. The flag is
  // then clear when it is tested below, so the text is not committed twice.
  SetFocus();
  if (!m_bSignedIn) return;
  if (m_searchResults) m_searchResults->ShowWindow(SW_HIDE);
  if (!m_bEditingLongNick) {
    if (CRect(lay::kLongNickRect).PtInRect(point)) {
      const std::optional<QString> stored = m_services->LongNickName(m_services->SelfUin());
      // Opens with the stored text, or empty when there is none, since m_strLongNick may hold the
      // prompt.
      OpenLongNickEdit(stored.value_or(QString()));
    }
  } else if (!ChildRect(kIdLongNickEdit).PtInRect(point)) {
    CommitLongNickName();
  }
}

void CHomedeckDlg::OnNcLButtonDown() {
  if (m_bEditingLongNick) {
    CPoint cursor;
    // No point is passed to this method, so the cursor is asked for and converted to client
    // coordinates.
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (!ChildRect(kIdLongNickEdit).PtInRect(cursor)) CommitLongNickName();
  }
  if (m_searchResults) m_searchResults->ShowWindow(SW_HIDE);
  m_panels->HideStockDropDown();
}

void CHomedeckDlg::OnMouseMove(CPoint point) {
  // The tip and the hand cursor appear only over the long nickname, while signed in and not
  // editing it.
  if (!m_bSignedIn || SignedOut() || m_bEditingLongNick || !CRect(lay::kLongNickRect).PtInRect(point)) return;
  const CRect rect = lay::kLongNickRect;
  m_nickTip.AddTool(this, m_services->LongNickName(m_services->SelfUin()).value_or(QString()), &rect);
  SetCursor(LoadCursor(nullptr, IDC_HAND));
}

void CHomedeckDlg::OnNcMouseMove(CPoint screen) {
  CPoint point = screen;
  // WM_NCMOUSEMOVE carries screen coordinates, unlike WM_MOUSEMOVE, so they are converted before
  // the comparison.
  ScreenToClient(&point);
  m_btnToggle.ShowWindow(m_rcToggleHot.PtInRect(point) ? SW_SHOW : SW_HIDE);
  // Takes away the tip that OnMouseMove added, once the pointer is outside the text or the edit is
  // open.
  if (m_nickTip.GetSafeHwnd() && (m_bEditingLongNick || !CRect(lay::kLongNickRect).PtInRect(point)))
    m_nickTip.DelTool(this);
}

bool CHomedeckDlg::CursorOver(const CRect& screenRect) const {
  CPoint cursor;
  GetCursorPos(&cursor);
  return screenRect.PtInRect(cursor);
}

void CHomedeckDlg::SetMiniCardTimers(BOOL show, BOOL hideNow) {
  // Showing and hiding cancel each other. Leaving the head within 300 ms of entering it shows no
  // card, and coming back within 300 ms keeps an open one.
  if (show) {
    KillTimer(kCardHideTimer);
    SetTimer(kCardShowTimer, kCardDelayMs);
    return;
  }
  KillTimer(kCardShowTimer);
  // With hideNow the card goes at once; a pending show has been stopped above in both cases.
  if (!hideNow)
    SetTimer(kCardHideTimer, kCardDelayMs);
  else if (m_panels->OwnCardExists())
    m_panels->HideOwnCard();
}

void CHomedeckDlg::ShowOwnCard() {
  CRect head;
  m_head.GetWindowRect(&head);
  // Created on first use, and before its size is asked for below.
  if (!m_panels->OwnCardExists()) m_panels->CreateOwnCard(m_services->SelfUin());
  // A card already on screen is not moved.
  if (m_panels->OwnCardVisible()) return;
  CRect window;
  GetWindowRect(&window);
  m_panels->ShowOwnCard(lay::OwnCardPlace(window, m_panels->OwnCardRect().Size(), head.top));
}

void CHomedeckDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kDockTimerId:
      if (!IsZoomed()) m_dock.OnDockTick();  // a maximised window never docks
      return;
    case kCardHideTimer:
      // A card that is held or lies under the pointer stays. The timer stops either way, and the
      // watch timer takes over from there.
      if (m_panels->OwnCardExists() && !m_panels->OwnCardHeld() && !CursorOver(m_panels->OwnCardRect()))
        m_panels->HideOwnCard();
      KillTimer(kCardHideTimer);
      return;
    case kCardShowTimer:
      ShowOwnCard();
      KillTimer(kCardShowTimer);
      return;
    case kCardWatchTimer: {
      CRect head;
      m_head.GetWindowRect(&head);
      // Covers the pointer leaving the card after the hide timer has already stopped. Within about
      // a second a card with the pointer on neither it nor the head is hidden.
      if (m_panels->OwnCardExists() && !CursorOver(head) && !CursorOver(m_panels->OwnCardRect()))
        m_panels->HideOwnCard();
      return;
    }
    case kMemoryTimer: {
      const std::optional<quint64> used = m_services->WorkingSetBytes();
      // An unknown working set is not trimmed.
      if (used && *used > kWorkingSetLimit) m_services->TrimWorkingSet();
      return;
    }
    default:
      return;
  }
}

// Hides the window instead of minimising it.
void CHomedeckDlg::OnBnClickedButtonMin() { ShowWindow(SW_HIDE); }

void CHomedeckDlg::OnBnClickedButtonClose() { m_commands->OnBnClickedButtonClose(); }

BOOL CHomedeckDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(DWORD(wParam));
  if (HIWORD(DWORD(wParam)) == BN_CLICKED) {
    switch (id) {
      case kIdStatusButton:
        ShowStatusMenu();
        return TRUE;
      case kIdMenu:
        ShowMainMenu();
        return TRUE;
      case kIdCreateDiscussion:
        ShowCreateDiscussionMenu();
        return TRUE;
      default:
        // The menus above need this window; other clicks go to the shared commands, and those not
        // taken there fall to the base class.
        if (m_commands->OnCommand(id)) return TRUE;
        break;
    }
  }
  return CBaseDlg::OnCommand(wParam, lParam);
}

BOOL CHomedeckDlg::PreTranslateMessage(MSG* pMsg) {
  // The tips see the message before anything can swallow it.
  m_headTip.Active(pMsg);
  m_tabTip.Active(pMsg);
  // Swallowed here, because a dialog takes Escape as a cancel and would close.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
  return CBaseDlg::PreTranslateMessage(pMsg);
}

// --- Painting ------------------------------------------------------------------------------

void CHomedeckDlg::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CBitmap buffer;
  // At least one pixel each way, so an empty client area still gives a valid bitmap. When the
  // bitmap cannot be made, this paint is skipped.
  if (!buffer.CreateCompatibleBitmap(dc, std::max<LONG>(client.Width(), 1), std::max<LONG>(client.Height(), 1))) return;
  {
    // The inner scope ends this context, and with it the use of the bitmap, before the bitmap is
    // drawn on the window.
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(&buffer);
    DrawBackImage(&memory, client);
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(kTextColour);
    if (m_bHasCaption) {
      memory.SelectObject(&m_fontCaption);
      memory.DrawText(m_strCaption, lay::kCaptionRect, 0);
    }
    const DWORD self = m_services->SelfUin();
    // Before the contact pane exists no head is asked for, and m_bSignedIn alone decides whether
    // the profile is drawn.
    bool profileKnown = true;
    if (m_panels->BuddyPanelExists()) {
      const std::optional<QString> head = m_services->HeadFile(self);
      profileKnown = head.has_value();
      // Given again only when it changed, so painting never repaints the head in a loop.
      if (head && *head != m_head.HeadPath()) m_head.UpdateHead(*head);
    }
    if (profileKnown && m_bSignedIn) {
      memory.SelectObject(&m_fontBold);
      // The rectangles come from the hidden text controls, so moving those in the layout moves the
      // drawn text as well.
      memory.DrawText(m_services->ContactName(self), ChildRect(kIdNameText), DT_SINGLELINE | DT_END_ELLIPSIS);
      memory.SelectObject(&m_fontNormal);
      memory.DrawText(m_strLongNick, lay::kLongNickRect, DT_SINGLELINE | DT_END_ELLIPSIS);
      m_wShownStatus = m_services->ContactStatus(self);
      const QString key = lay::StatusTextKey(m_wShownStatus);
      // A status without a text key is drawn as an empty pair of brackets.
      const QString name = key.isEmpty() ? QString() : m_services->Text(key);
      memory.DrawText(u"["_s + name + u"]"_s, ChildRect(kIdStatusText), DT_SINGLELINE);
      if (m_longNickEdit.IsWindowVisible()) {
        CRect frame = ChildRect(kIdLongNickEdit);
        // One pixel larger than the edit, so the line falls on the main window just outside the
        // child.
        frame.InflateRect(1, 1);
        CBrush brush(kEditFrameColour);
        memory.FrameRect(frame, &brush);
      }
    }
  }
  dc->DrawBitmap(CRect(0, 0, buffer.Width(), buffer.Height()), buffer);
}

// --- Messages ------------------------------------------------------------------------------

LRESULT CHomedeckDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Worked out for every message, but it means a position just for the mouse messages that use it.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (m_findMessage && message == m_findMessage) return LRESULT(m_findMessage);
  switch (message) {
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before the
      // comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        m_commands->OnExitDlg();
        return 0;
      }
      if ((wParam & 0xFFF0) == SC_RESTORE) {
        m_commands->OnRestore();
        return 0;
      }
      // Saved before the base class minimises or maximises the window; PlacementRect returns it
      // while that state lasts.
      if ((wParam & 0xFFF0) == SC_MINIMIZE || (wParam & 0xFFF0) == SC_MAXIMIZE) GetWindowRect(&m_rcRestore);
      break;
    case WM_DESTROY: {
      // The last message this window gets: the exit flow hears of it after the default work.
      return port::ui::AfterBase(CBaseDlg::WindowProc(message, wParam, lParam), [&] { m_commands->OnNcDestroy(); });
    }
    case kMsgTopEdgeStrip:
      return OnTopEdgeStrip();
    case widgetry::kMsgSelectSearch:
      return OnSearchText(TextArgument(wParam), lParam);
    case widgetry::kMsgPickBuddy:
      OnPickContact(TextArgument(wParam), DWORD(lParam));
      return 0;
    case widgetry::kMsgPickGroup:
      OnPickGroup(TextArgument(wParam), DWORD(lParam));
      return 0;
    case widgetry::kMsgPickStock:
      m_mainTabs.SelectItemByIndex(0);
      return 0;
    case kMsgTabTip:
      OnTabTip(TextArgument(wParam));
      return 0;
    case events::kMsgMobileSecurity:
      return m_commands->OnMobileSecurity();
    case widgetry::kMsgPickDiscussion:
      OnPickDiscussion(TextArgument(wParam), DWORD(lParam));
      return 0;
    case events::UM_ADD_TO_GROUP:
      return m_commands->OnAddToGroup(wParam, lParam);
    case WM_SIZE:
      // The base class handles the new size first, then the controls follow it. While signed out
      // they keep the places they were given.
      return port::ui::AfterBase(CBaseDlg::WindowProc(message, wParam, lParam), [&] {
        if (!SignedOut()) RelayoutControls();
      });
    case WM_ERASEBKGND:
      // Paint covers the whole client area from its bitmap, so erasing first would only cause
      // flicker.
      return TRUE;
    case WM_PAINT:
      // The context to paint on arrives in wParam; without one nothing is drawn.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_LBUTTONDOWN:
      // Like the other mouse messages here, it still goes on to the base class.
      OnLButtonDown(point);
      break;
    case WM_NCLBUTTONDOWN:
      OnNcLButtonDown();
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      break;
    case WM_NCMOUSEMOVE:
      OnNcMouseMove(point);
      break;
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      break;
    case kJoinHallGroup:
      m_panels->JoinHallGroup();
      return 0;
    case WM_KILLFOCUS:
    case WM_LBUTTONDBLCLK:
      return 0;
    case WM_COMMAND: {
      const UINT id = LOWORD(DWORD(wParam));
      const WORD code = HIWORD(DWORD(wParam));
      if (id == kIdLongNickEdit) {
        // Losing the focus commits the text only while the edit counts as open; CommitLongNickName
        // clears that flag before it hides the edit.
        if (code == EN_KILLFOCUS && m_bEditingLongNick) CommitLongNickName();
        // Each change of the text repaints the window, which also draws the frame around the edit.
        if (code == kEnUpdate) Invalidate();
        return 0;
      }
      if (code == BN_CLICKED) {
        switch (id) {
          case kIdLongNickCommand:
            OpenLongNickEdit(m_strLongNick);
            return 0;
          case kIdRightColumnToggle:
            ToggleRightColumn();
            return 0;
          case kIdStockButton:
            m_bStockSearch = !m_bStockSearch;
            RelayoutStockPanel();
            return 0;
          default:
            break;
        }
      }
      break;
    }
    default:
      break;
  }
  return CBaseDlg::WindowProc(message, wParam, lParam);
}

// --- Menus ---------------------------------------------------------------------------------

void CHomedeckDlg::ShowStatusMenu() {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  for (const events::MenuEntry& entry : events::StatusMenuItems())
    menu.AppendODMenu(MF_STRING, new CMenuXPText(entry.id, m_services->Text(QString::fromUtf16(entry.textKey))));
  // A result of 0 means that no entry belongs to the present status, and nothing is ticked.
  if (const UINT checked = events::StatusMenuCheckedItem(m_services->ContactStatus(m_services->SelfUin())))
    menu.CheckMenuItem(checked, MF_BYCOMMAND | MF_CHECKED);
  CRect button;
  m_btnStatus.GetWindowRect(&button);
  // The menu's owner has to be in front, or a click outside would not close the menu.
  BringToForeground(this);
  // The choice comes back as a command.
  if (menu.TrackPopupMenu(TPM_LEFTBUTTON, button.left, button.bottom + 1, this).OwnerGone()) return;
  // Reached only when the window outlived the menu; otherwise its members must not be touched any
  // more.
  m_btnStatus.RedrawWindow(nullptr, nullptr, kRedrawNow);
}

void CHomedeckDlg::ShowMainMenu() {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  menu.SetMenuItemSize(events::kMainMenuItemWidth, events::kMainMenuItemHeight);
  for (const events::MenuEntry& entry : events::MainMenuItems())
    menu.AppendODMenu(MF_STRING, new CMenuXPText(entry.id, m_services->Text(QString::fromUtf16(entry.textKey)),
                                                 LoadIconFromFile(SkinFile(entry.icon))));
  CRect button;
  m_btnMenu.GetWindowRect(&button);
  BringToForeground(this);
  // The choice is returned here and not sent as a command. The menu's lower edge lies at the
  // button's top, so it opens above the button.
  CarryOutMainMenuItem(
      *menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | kTpmBottomAlign, button.left, button.top, this));
}

void CHomedeckDlg::CarryOutMainMenuItem(UINT item) {
  // Settings, find and create group run the same commands as their buttons. An id that matches no
  // case does nothing.
  switch (item) {
    case events::kMenuSettings:
      m_commands->OnCommand(events::kCmdSettings);
      return;
    case events::kMenuFind:
      m_commands->OnCommand(events::kCmdFind);
      return;
    case events::kMenuCreateGroup:
      m_commands->OnCommand(events::kCmdCreateGroup);
      return;
    case events::kMenuAbout: {
      CDlgZVAbout about;
      (void)about.DoModal();
      return;
    }
    case events::kMenuExit:
      // Straight out, without the chat-window question.
      m_commands->OnExitDlg();
      return;
    default:
      return;
  }
}

void CHomedeckDlg::ShowCreateDiscussionMenu() {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  const DWORD self = m_services->SelfUin();
  // With status 0 the entry is shown grey and cannot be chosen.
  const UINT offline = m_services->ContactStatus(self) == 0 ? MF_GRAYED : 0;
  menu.AppendODMenu(MF_STRING | offline,
                    new CMenuXPText(events::kMenuCreateDiscussion, m_services->Text(u"Discuss_Menu_Create"_s)));
  CPoint anchor(kCreateDiscussionMenuAnchor);
  ClientToScreen(&anchor);
  BringToForeground(this);
  if (*menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, anchor.x, anchor.y, this) == events::kMenuCreateDiscussion)
    m_panels->CreateDiscussion(self);
}

// --- Search hand-over, tab tips, top edge ---------------------------------------------------

LRESULT CHomedeckDlg::OnSearchText(const QString& text, LPARAM mode) {
  // Nothing to show before the first sign-in or when the result window could not be made.
  if (!m_searchResults || !m_search) return 0;
  if (mode == 0) {
    // The box lost the focus: the results stay while the user works in them or in the box.
    const CWnd* focus = CWnd::GetFocus();
    if (focus != m_searchResults.get() && focus != m_search->FindChildById(CSelectWnd::kEditId))
      m_searchResults->ShowWindow(SW_HIDE);
    return 0;
  }
  // Mode 2 puts the results away; the modes left after this start a search and are passed on to
  // it.
  if (mode == 2) {
    m_searchResults->ShowWindow(SW_HIDE);
    return 0;
  }
  CRect box;
  m_search->GetWindowRect(&box);
  // Placed twice: first with the standard height, then with the height the window has after the
  // search, because the place depends on that height.
  const CRect first = events::SearchResultPlace(box, kSearchResultHeight);
  m_searchResults->MoveWindow(first);
  m_searchResults->ShowWindow(SW_SHOW);
  m_searchResults->Search(text, int(mode));
  CRect grown;
  m_searchResults->GetWindowRect(&grown);
  const CRect place = events::SearchResultPlace(box, grown.Height());
  // Does not activate the pop-up, so the focus stays in the box and typing can go on.
  m_searchResults->SetWindowPos(static_cast<const CWnd*>(nullptr), place.left, place.top, place.Width(), place.Height(),
                                SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return 0;
}

void CHomedeckDlg::OnPickContact(const QString& name, DWORD uin) {
  m_panels->SelectRow(MainPanels::BuddyList, uin);
  m_panels->Show(MainPanels::BuddyList, true);
  m_panels->Focus(MainPanels::BuddyList);
  if (m_mainTabs.GetSafeHwnd()) m_mainTabs.SelectItemByIndex(1);
  // Comes last, because a change of tab handled by OnMainTab writes its prompt into the same box.
  if (m_search) m_search->SetWindowTextW(name + u";"_s);
}

void CHomedeckDlg::OnPickGroup(const QString& name, DWORD group) {
  m_panels->Show(MainPanels::GroupList, true);
  m_panels->Focus(MainPanels::GroupList);
  m_panels->SelectRow(MainPanels::GroupList, group);
  if (m_mainTabs.GetSafeHwnd()) m_mainTabs.SelectItemByIndex(0);
  if (m_search) m_search->SetWindowTextW(name + u";"_s);
}

void CHomedeckDlg::OnPickDiscussion(const QString& name, DWORD discussion) {
  m_panels->SelectRow(MainPanels::DiscussionList, discussion);
  if (m_search) m_search->SetWindowTextW(name + u";"_s);
}

void CHomedeckDlg::OnTabTip(const QString& text) {
  // The tip is tied to the tab strip, so it needs the strip's window.
  if (m_mainTabs.GetSafeHwnd()) m_tabTip.AddTip(m_hWnd, nullptr, text, kIdMainTabs, 0);
}

LRESULT CHomedeckDlg::OnTopEdgeStrip() {
  CRect window;
  GetWindowRect(&window);
  CPoint cursor;
  GetCursorPos(&cursor);
  // Decides from the pointer's position and the window's present and initial rectangles; without a
  // place the window stays where it is.
  const std::optional<CRect> place = events::TopEdgeStrip(window.PtInRect(cursor), window, m_rcInitial);
  if (!place) return 1;
  // The strip is lower than the user may drag the window; its full height comes back with it.
  const CSize minimum = layout::MinimumTrackSize(m_nCollapsed != 0);
  // The minimum has to give way before the move. With a minimum of 500, a strip 4 high sets it to
  // 0, and a place 600 high sets it back to 500.
  if (QWidget* w = Widget()) w->setMinimumHeight(place->Height() < minimum.cy ? 0 : minimum.cy);
  MoveWindow(*place);
  return 1;
}

// --- Question box --------------------------------------------------------------------------

void CHomedeckDlg::SetQuestionBox(bool big, const QString& text, const QString& tip) {
  m_btnQuestion.SetToolTipMaxWide(kQuestionTipWidth);
  m_btnQuestion.SetTipBkColor(kQuestionTipColour);
  if (big)
    m_btnQuestion.SetBitmaps(SkinFile(u"Main\\Question_n.bmp"), SkinFile(u"Main\\Question_h.bmp"),
                             SkinFile(u"Main\\Question_d.bmp"));
  else
    m_btnQuestion.SetBitmaps(SkinFile(u"Main\\Question_Small_n.bmp"), SkinFile(u"Main\\Question_Small_h.bmp"),
                             SkinFile(u"Main\\Question_Small_d.bmp"));
  m_strQuestionBox = text;
  // RelayoutControls reads this text back to tell the layout whether the question box is in use.
  m_btnQuestion.SetWindowText(text);
  // The big form is 37 wide and the small one 24; both are 22 high and start at the same point.
  m_btnQuestion.MoveWindow(CRect(kQuestionBoxPlace, big ? kQuestionBoxBig : kQuestionBoxSmall));
  m_btnQuestion.SetToolTip(tip);
  m_btnQuestion.ShowWindow(SW_SHOW);
  Invalidate();
}

// --- Modeless dialogs ----------------------------------------------------------------------

CRect CHomedeckDlg::PlacementRect() const {
  // The present rectangle is not the window's normal one in these states, so the one saved at
  // WM_SYSCOMMAND is used.
  if (IsIconic() || IsZoomed()) return m_rcRestore;
  CRect rect;
  GetWindowRect(&rect);
  return rect;
}

void CHomedeckDlg::OpenOwnProfile() { m_dialogs->ShowOwnProfile(); }

void CHomedeckDlg::OpenMessageManager(const QString& key, LONG kind) { m_singleDialogs.OpenMessageManager(key, kind); }

void CHomedeckDlg::OpenStockPrecaution(LONG mode) { m_singleDialogs.OpenStockPrecaution(mode); }

namespace homedeck {

std::unique_ptr<CHomedeckDlg> NewMainWindow() {
  // Gives the window its services, panes and dialogs; the caller owns the window and still has to
  // call Create.
  return std::make_unique<CHomedeckDlg>(NewCoreMainServices(), NewMainPanels(), NewMainDialogs());
}

}  // namespace homedeck
