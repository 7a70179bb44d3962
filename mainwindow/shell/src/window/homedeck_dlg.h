// The client's main window: head picture, name, status and long nickname at the top, the
// contact, group and discussion lists in the left column, the stock panel in an optional
// right-hand column, a search box and a row of tool buttons at the bottom. Created hidden
// in the signed-out view; OnLoginSucceeded builds the signed-in view.
#pragma once

#include <memory>

#include <QString>

#include "docking/edge_dock.h"
#include "events/main_commands.h"
#include "events/sys_msg_handler.h"
#include "homedeck/header_static.h"
#include "lookkit/button_ex.h"
#include "lookkit/statics.h"
#include "lookkit/tool_tip.h"
#include "port/ui/edit.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"
#include "widgets/anim_gif_ctrl.h"
#include "widgets/nick_name_edit.h"
#include "window/homedeck_base_dlg.h"
#include "window/main_dialogs.h"
#include "window/main_dock_window.h"
#include "window/main_panels.h"
#include "window/main_services.h"
#include "window/main_tab_ctrl.h"
#include "window/single_dialogs.h"

class CSelectWnd;
class CSearchList;

namespace homedeck {

// Control identifiers of the main window.
enum MainControl : UINT {
  kIdStatusButton = 6003,
  kIdMainTabs = 6014,
  kIdLongNickEdit = 6022,
  kIdHead = 6025,
  kIdWelcomeText = 6026,
  kIdStatusLine = 6027,
  kIdFind = 6034,
  kIdNameText = 6036,
  kIdLongNickCommand = 6037,
  kIdStatusText = 6038,
  kIdMessageManager = 6064,
  kIdWebSite = 6065,
  kIdMenu = 6073,
  kIdSettings = 6074,
  kIdProgress = 6280,
  kIdCreateDiscussion = 6285,
  kIdRightColumnToggle = 6286,
  kIdCreateGroup = 6288,
  kIdQuestionBox = 6316,
  kIdGroupHall = 6323,
  kIdStockButton = 7066,
  kIdSearchBox = 10098,
  kIdSubTabs = 60199,
};

// Tab identifiers.
inline constexpr int kTabGroups = 103;
inline constexpr int kTabContacts = 101;
inline constexpr int kSubTabContacts = 201;
inline constexpr int kSubTabDiscussions = 202;

// Answers the registered "g_CLSIDAppCenter" message with its own number.
inline constexpr const char16_t* kFindMainWindowMessage = u"g_CLSIDAppCenter";

// Messages of the main window.
inline constexpr UINT kMsgTopEdgeStrip = 1125;
// The main tabs' tip text as they report it (wParam the text).
inline constexpr UINT kMsgTabTip = 1133;

// Where the pop-up menus open and how far the search result window reaches.
inline constexpr POINT kCreateDiscussionMenuAnchor{173, 157};
inline constexpr int kSearchResultHeight = 122;

}  // namespace homedeck

// The clickable strip over the drawn long nickname: it paints nothing, hands mouse moves to
// its parent and reports a click as its command.
class CClickStrip : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class ZV_TEST_API CHomedeckDlg : public CHomedeckBaseDlg {
 public:
  CHomedeckDlg(std::unique_ptr<homedeck::MainServices> services, std::unique_ptr<homedeck::MainPanels> panels,
               std::unique_ptr<homedeck::MainDialogs> dialogs = homedeck::NewPlaceholderMainDialogs());
  ~CHomedeckDlg() override;

  // Makes the hidden window under `parent` (the manager's owner window; none when the
  // manager puts the window into the host window of "/handle" itself).
  BOOL Create(CWnd* parent);

  BOOL OnInitDialog() override;
  void ShowSignedOutView();
  void HideLoginProgress();
  void SetStatusLine(const QString& text);
  void OnLoginSucceeded();
  void LoadOwnProfileView();
  void UpdateLongNickName();
  void RelayoutControls();
  // The own card after a hover on the head picture: shown after a delay, or hidden at once
  // or after a delay.
  void SetMiniCardTimers(BOOL show, BOOL hideNow);
  // Top-most and edge docking: the flag is stored and applied, then the window moves to
  // `rect`; a window hidden at an edge goes back to where it was docked.
  void ApplyTopMost(BOOL flag, const CRect& rect) { m_dock.ApplyTopMost(flag, rect); }
  void RestoreFromEdge() { m_dock.RestoreFromEdge(); }
  const homedeck::EdgeDock& Dock() const { return m_dock; }
  BOOL TopMost() const { return m_dock.TopMost(); }

  // The modeless dialogs: each made on first use, later only restored and brought forward;
  // the manager forgets one when it closes.
  void OpenOwnProfile();
  void OpenMessageManager(const QString& key, LONG kind);
  void OpenStockPrecaution(LONG mode);
  // Opens the right-hand column and the stock search when closed and focuses the search box.
  void FocusStockSearch();
  void ForgetOwnProfile() { m_dialogs->ForgetOwnProfile(); }
  void ForgetMessageManager() { m_singleDialogs.ForgetMessageManager(); }

  // The question box at (10, 79): 37 x 22 with the count pictures, or 24 x 22 with the small
  // ones; tip width 100 on white.
  void SetQuestionBox(bool big, const QString& text, const QString& tip);
  // The rectangle to remember at exit: the restore rectangle while minimised or maximised.
  CRect PlacementRect() const;

  void OnBnClickedButtonMin() override;
  void OnBnClickedButtonClose() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // State the other parts of the window read.
  BOOL m_bSignedIn = FALSE;
  BOOL m_bStockSearch = TRUE;
  BOOL m_bEditingLongNick = FALSE;
  int m_nExpandedWidth = 0;
  WORD m_wShownStatus = 0;
  CRect m_rcInitial;
  CRect m_rcRestore;
  CRect m_rcToggleHot;
  QString m_strLongNick;
  QString m_strQuestionBox;

  CMainTabCtrl& MainTabs() { return m_mainTabs; }
  CTabCtrlX& SubTabs() { return m_subTabs; }
  CSelectWnd* SearchBox() const { return m_search.get(); }
  CSearchList* SearchResults() const { return m_searchResults.get(); }
  CHeaderStatic& Head() { return m_head; }
  CEdit& LongNickEdit() { return m_longNickEdit; }
  CButtonEx& QuestionBox() { return m_btnQuestion; }
  CAnimGifCtrl& Progress() { return m_progress; }
  gToolTip& TabTip() { return m_tabTip; }
  homedeck::events::CMainCommands& Commands() { return *m_commands; }
  homedeck::MainPanels& Panels() { return *m_panels; }
  bool AutoHideTimerStarted() const;

 private:
  class Ops;

  bool SignedOut() const { return m_bMiddleImage != 0; }
  // Menus.
  void ShowStatusMenu();
  void ShowMainMenu();
  void ShowCreateDiscussionMenu();
  void CarryOutMainMenuItem(UINT item);
  // Search hand-over, tab tips and the top-edge strip.
  LRESULT OnSearchText(const QString& text, LPARAM mode);
  void OnPickContact(const QString& name, DWORD uin);
  void OnPickGroup(const QString& name, DWORD group);
  void OnPickDiscussion(const QString& name, DWORD discussion);
  void OnTabTip(const QString& text);
  LRESULT OnTopEdgeStrip();
  void CreateControls();
  void BuildTabs();
  void OnMainTab(int id);
  void OnSubTab(int id);
  void PlaceSearch(const CRect& place, const QString& text);
  void ToggleRightColumn();
  void RelayoutStockPanel();
  void OpenLongNickEdit(const QString& text);
  void CommitLongNickName();
  void OnLButtonDown(CPoint point);
  void OnNcLButtonDown();
  void OnMouseMove(CPoint point);
  void OnNcMouseMove(CPoint screen);
  void OnTimer(UINT_PTR id);
  void ShowOwnCard();
  bool CursorOver(const CRect& screenRect) const;
  void Paint(CDC* dc);
  CRect ChildRect(int id) const;

  std::unique_ptr<homedeck::MainServices> m_services;
  std::unique_ptr<homedeck::MainPanels> m_panels;
  std::unique_ptr<homedeck::MainDialogs> m_dialogs;
  homedeck::SingleDialogs m_singleDialogs{*m_dialogs};
  homedeck::events::CSysMsgHandler m_sysMsgHandler{homedeck::events::NewPlatformEventCore()};
  CFont m_fontNormal;
  CFont m_fontBold;
  CAnimGifCtrl m_progress;
  CHeaderStatic m_head;
  CNickNameEdit m_longNickEdit;
  CClickStrip m_longNickStrip;
  CStaticText m_welcomeText;
  CStaticText m_statusLine;
  CStaticText m_nameText;
  CStaticText m_statusText;
  CButtonEx m_btnStatus;
  CButtonEx m_btnMenu;
  CButtonEx m_btnWebSite;
  CButtonEx m_btnSettings;
  CButtonEx m_btnCreateGroup;
  CButtonEx m_btnFind;
  CButtonEx m_btnMessageManager;
  CButtonEx m_btnGroupHall;
  CButtonEx m_btnCreateDiscussion;
  CButtonEx m_btnToggle;
  CButtonEx m_btnQuestion;
  CToolTipCtrl m_nickTip;
  gToolTip m_headTip;
  gToolTip m_tabTip;
  CMainTabCtrl m_mainTabs;
  CTabCtrlX m_subTabs;
  std::unique_ptr<CSelectWnd> m_search;
  std::unique_ptr<CSearchList> m_searchResults;
  UINT m_findMessage = 0;
  // Edge docking over this window, ticked by timer 902.
  homedeck::MainDockWindow m_dockWindow{*this, *m_services};
  homedeck::EdgeDock m_dock{m_dockWindow};
  // Cleared by the destructor, so a late upload result reaches no window.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // The commands, notices and ways out; they reach the window through m_ops.
  std::unique_ptr<homedeck::events::MainWindowOps> m_ops;
  std::unique_ptr<homedeck::events::CMainCommands> m_commands;
};

namespace homedeck {

// The main window over the core object's services, with the panels' panes and own-profile
// dialog. The manager calls Create(parent) on it.
std::unique_ptr<CHomedeckDlg> NewMainWindow();

}  // namespace homedeck
