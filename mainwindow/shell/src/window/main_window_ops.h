// What the main window's commands ask of the window, answered by the window itself.
#pragma once

#include <memory>

#include "dialogs/message_dlg.h"
#include "events/main_commands.h"
#include "port/ui/desktop.h"
#include "port/visibility.h"
#include "window/homedeck_dlg.h"

// Passes the commands' requests on to the window's own members, which a nested class may reach
// even when they are private. It keeps only a reference, so the window must outlive it, and
// m_panels and m_services must be set before a request uses them.
class CHomedeckDlg::Ops final : public homedeck::events::MainWindowOps {
 public:
  explicit Ops(CHomedeckDlg& window) : m_window(window) {}

  CWnd* Window() override { return &m_window; }
  // Without a tray there would be no icon to bring a hidden window back with, so the window is
  // minimised instead.
  void Hide() override { m_window.ShowWindow(port::ui::DesktopHasTray() ? SW_HIDE : SW_MINIMIZE); }
  void RedrawNow() override { m_window.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE); }
  int DockState() override { return m_window.m_dock.GetState(); }
  CRect PlacementRect() override { return m_window.PlacementRect(); }
  void DestroyStockPanel() override { m_window.m_panels->DestroyStockPanel(); }
  void EndDialog() override { m_window.OnOK(); }
  // Before the tab strip has a window the answer is 0, the same as for the first tab.
  int MainTabIndex() override { return m_window.m_mainTabs.GetSafeHwnd() ? m_window.m_mainTabs.GetSelectedItem() : 0; }
  void SetShownStatus(WORD status) override { m_window.m_wShownStatus = status; }
  INT_PTR RunCloseChoice(int* choice, bool* remember) override;
  void SetQuestionBox(bool big, const QString& text, const QString& tip) override {
    m_window.SetQuestionBox(big, text, tip);
  }
  bool Embedded() override { return m_window.m_services->Embedded(); }
  void PostQuit() override { m_window.m_services->PostQuit(); }
  void LogPerf(const QString& line) override { m_window.m_services->LogPerf(line); }
  void OpenOwnProfile() override { m_window.OpenOwnProfile(); }
  void OpenMessageManager(const QString& key, LONG kind) override { m_window.OpenMessageManager(key, kind); }
  void ShowOfflineNotice(const QString& text) override;
  void HideOfflineNotice() override;

 private:
  CHomedeckDlg& m_window;
  // Null until the first notice; owned here, so the box goes with this object.
  std::unique_ptr<CMessageDlg> m_offlineNotice;
};
