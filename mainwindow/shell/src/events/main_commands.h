// The main window's commands, notices and ways out: the own status, the relogin result, a
// group handed over by a second launcher, the account signed in elsewhere, the question box,
// the close button with its remembered choice, and the exit through the exit flow. The window
// owns one CMainCommands for its whole life and reaches it through its message handlers; the
// unit reaches the window only through MainWindowOps.
#pragma once

#include <memory>

#include <QString>

#include "events/event_core.h"
#include "events/panel_sinks.h"
#include "events/window_sinks.h"
#include "port/types.h"
#include "port/visibility.h"

class CWnd;

namespace homedeck::events {

// Own-status commands of the main window.
inline constexpr UINT kCmdOnline = 1002;
inline constexpr UINT kCmdAway = 1003;
inline constexpr UINT kCmdBusy = 1004;
inline constexpr UINT kCmdInvisible = 1005;
inline constexpr UINT kCmdOffline = 1006;
// Other commands handled here.
inline constexpr UINT kCmdExit = 1001;
inline constexpr UINT kCmdSettingsMenu = 1202;
inline constexpr UINT kCmdFindGroups = 1203;
inline constexpr UINT kCmdNothing = 1200;
inline constexpr UINT kCmdSettings = 6074;
inline constexpr UINT kCmdFind = 6034;
inline constexpr UINT kCmdGroupHall = 6323;
inline constexpr UINT kCmdQuestionBox = 6316;
inline constexpr UINT kCmdQuestionCentre = 6317;
inline constexpr UINT kCmdCreateGroup = 6288;
inline constexpr UINT kCmdOwnProfile = 6025;
inline constexpr UINT kCmdMessageManager = 6064;
inline constexpr UINT kCmdWebSite = 6065;
// The search result window's request for the mobile-security page.
inline constexpr UINT kMsgMobileSecurity = 1134;
// A second launcher hands over a group number (wParam 1, lParam the group).
inline constexpr UINT UM_ADD_TO_GROUP = 1333;

// What the unit asks of the main window and of the process around it.
class MainWindowOps {
 public:
  virtual ~MainWindowOps() = default;

  // The main window, parent of the boxes it asks.
  virtual CWnd* Window() = 0;
  // Puts the window away without quitting: hidden to the tray, or minimised when the desktop
  // has no tray to bring it back from.
  virtual void Hide() = 0;
  // Repaints the whole window at once.
  virtual void RedrawNow() = 0;
  // 0 while the window is not docked at a screen edge.
  virtual int DockState() = 0;
  // The window rectangle, or the restore rectangle while minimised or maximised.
  virtual CRect PlacementRect() = 0;
  virtual void DestroyStockPanel() = 0;
  // Ends the main window's dialog as OK does.
  virtual void EndDialog() = 0;
  // The index the main tabs show (1: contacts).
  virtual int MainTabIndex() = 0;
  // The own status the window shows.
  virtual void SetShownStatus(WORD status) = 0;
  // Runs the close-choice dialog modally: IDOK with the choice (1 hide, 2 quit) and whether
  // the remember box was ticked, anything else for Cancel.
  virtual INT_PTR RunCloseChoice(int* choice, bool* remember) = 0;
  // The question box (tip width 100, white tip background) at (10, 79): big, the pictures
  // "Main\\Question_n/_h/_d.bmp" at 37 x 22 with the count text; otherwise the pictures
  // "Main\\Question_Small_n/_h/_d.bmp" at 24 x 22; `tip` is its tool tip. The window is then
  // invalidated.
  virtual void SetQuestionBox(bool big, const QString& text, const QString& tip) = 0;
  // Whether "/handle" is on the command line (the window is embedded in another).
  virtual bool Embedded() = 0;
  virtual void PostQuit() = 0;
  // One "PerfLog" line at level 2, flushed at once.
  virtual void LogPerf(const QString& line) = 0;
  // The modeless own-profile dialog and message manager: created once, later restored; the
  // manager selects the conversation of `key` unless the key is empty or `kind` is -1.
  virtual void OpenOwnProfile() = 0;
  virtual void OpenMessageManager(const QString& key, LONG kind) = 0;
  // The notice that the session was lost: a box that holds back no window's input, shown (or
  // shown again) with `text`, and put away once the client has signed in again.
  virtual void ShowOfflineNotice(const QString& text) = 0;
  virtual void HideOfflineNotice() = 0;
};

class ZV_TEST_API CMainCommands {
 public:
  // Registers the kick-off, own-status, question-count and sign-in sinks, in this order.
  CMainCommands(std::unique_ptr<EventCore> core, MainWindowOps& window);
  ~CMainCommands();
  CMainCommands(const CMainCommands&) = delete;
  CMainCommands& operator=(const CMainCommands&) = delete;

  // The commands above; TRUE when `id` is one of them.
  BOOL OnCommand(UINT id);
  // Message 1134: opens the page of "MobileSecurityUrl"; 0.
  LRESULT OnMobileSecurity();
  // UM_ADD_TO_GROUP; 0.
  LRESULT OnAddToGroup(WPARAM wParam, LPARAM lParam);
  // WM_SYSCOMMAND with SC_RESTORE, as a second start of the program sends it where no tray
  // offers the window: the window the tray's "open" would show comes back (the sign-in dialog
  // while signed out), restored when minimised.
  void OnRestore();
  // The caption's close button: the remembered choice, else the close-choice dialog.
  void OnBnClickedButtonClose();
  // Saves the position, runs the exit flow, destroys the stock panel and ends the dialog.
  void OnExitDlg();
  // Command 1001.
  void OnMenuExit();
  // After the window's non-client part is gone: the exit flow, when there is one.
  void OnNcDestroy();

  // Call-backs of the sinks.
  HRESULT OnKickedOff(BSTR prompt);
  // The session ended without the user: the server or the network went. The user is told
  // until the client has signed in again; signing in again is the tray's or the user's (the
  // status menu).
  HRESULT OnNetLost(LONG* relogin);
  HRESULT OnSignedIn(LONG offlineUse, LONG successCount);
  HRESULT OnOwnStatusEvent(LONG event, DWORD uin, IBaseData* record);
  HRESULT OnQuestionCounts(DWORD answers, IBaseArray* answerGroups, DWORD questions, IBaseArray* questionGroups);
  HRESULT OnReloginResult(LONG code, IBaseData* result);
  HRESULT OnMarkReadResult(LONG code, IBaseData* result);

 private:
  void SetStatus(UINT command);
  // Asks first while chat windows are open; true when the exit may go on.
  bool ConfirmExit();
  void ShowBox(const QString& text, CWnd* parent = nullptr);
  void OnQuestionBox();

  std::unique_ptr<EventCore> m_core;
  MainWindowOps& m_window;
  ComPtr<CRequestSink<CMainCommands>> m_reloginSink;
  ComPtr<CKickOffSink<CMainCommands>> m_kickOffSink;
  ComPtr<CContactStatusSink<CMainCommands>> m_statusSink;
  ComPtr<CQuestionCountSink<CMainCommands>> m_questionSink;
  ComPtr<CRequestSink<CMainCommands>> m_markReadSink;
  ComPtr<CSignInSink<CMainCommands>> m_signInSink;
};

}  // namespace homedeck::events
