// The hidden window that owns the tray icon: turns the icon's raw mouse messages into single
// clicks (one double-click time late), double clicks, hover and leave for the icon's sink, and
// carries out the tray menus' commands.
#pragma once

#include <functional>
#include <memory>

#include "common/tray_services.h"
#include "interfaces/tray.h"
#include "port/com.h"
#include "port/visibility.h"
#include "shell/tray_mouse_messages.h"

namespace notibar {

class CAboutDlg;
class CMsgContainerWnd;

// The icon's call-back message; it carries the mouse messages of shell/tray_mouse_messages.h.
inline constexpr UINT kTrayCallbackMessage = 1149;

// Commands of the tray menus.
inline constexpr UINT kCmdShowMain = 1000, kCmdExit = 1001, kCmdOnline = 1002, kCmdAway = 1003, kCmdBusy = 1004,
                      kCmdInvisible = 1005, kCmdOffline = 1006, kCmdAbout = 1007;

class ZV_TEST_API CTrayRecverWnd {
 public:
  CTrayRecverWnd();
  ~CTrayRecverWnd();
  CTrayRecverWnd(const CTrayRecverWnd&) = delete;
  CTrayRecverWnd& operator=(const CTrayRecverWnd&) = delete;

  // Creates the window bound to the sink (one reference) and the owning icon; `cursor` tells
  // where the mouse is, for the hover.
  bool Create(ITrayIconSink* sink, ITrayIcon* owner, std::function<POINT()> cursor);
  void Destroy();
  HWND Window() const { return m_window; }
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }
  void SetSelfUinSource(std::function<DWORD()> selfUin) { m_selfUin = std::move(selfUin); }

  // Shows the pending-message box beside the icon (after login), or lets it go.
  void ShowMsgBox(bool show);
  // A suspended box is not shown; suspending hides it.
  void SuspendMsgBox(bool suspend);
  void UpdateMsgItem(const QString& mainType, const QString& subType, const QString& keyText, DWORD msgId, DWORD count,
                     bool add);
  // Null before Create.
  CMsgContainerWnd* MsgBox() const { return m_box.get(); }
  // Null before the first request for it.
  CAboutDlg* AboutBox() const { return m_about.get(); }

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnIconMessage(UINT iconId, UINT mouse);
  void OnTimer(UINT_PTR id);
  void OnCommand(UINT id);
  void PassOn(UINT iconId, UINT mouse) const;
  void ShowMainWindow() const;
  void Exit() const;
  bool CursorOnIcon() const;

  HWND m_window = nullptr;
  ComPtr<ITrayIconSink> m_sink;
  ITrayIcon* m_owner = nullptr;
  bool m_hovering = false;
  bool m_clickPending = false;
  bool m_boxSuspended = false;
  UINT m_savedId = 0, m_savedMessage = 0;
  std::function<POINT()> m_cursor;
  std::function<DWORD()> m_selfUin;
  std::unique_ptr<CMsgContainerWnd> m_box;
  std::unique_ptr<CAboutDlg> m_about;
  ServiceSource m_services = LookUpService;
};

}  // namespace notibar
