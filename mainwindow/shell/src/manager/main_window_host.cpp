/*
 * Adapts CHomedeckDlg to the interface through which the manager drives its main window. Calls are
 * forwarded to the dialog, or to its panels for contact-list and folder work, and BOOL and bool
 * are converted on the way. The dialog object exists from construction, but its native window only
 * after Create succeeds.
 */
#include "manager/main_window_host.h"

#include "window/homedeck_dlg.h"

namespace homedeck {

namespace {

class MainWindow final : public MainWindowHost {
 public:
  // Takes ownership; the pointer must not be null, since the methods use it without a check.
  explicit MainWindow(std::unique_ptr<CHomedeckDlg> window) : m_window(std::move(window)) {}

  bool Create(CWnd* parent) override { return m_window->Create(parent) != FALSE; }
  // Answers null before Create and after the window is destroyed, though the object itself lives
  // on.
  CWnd* Window() override { return m_window->GetSafeHwnd() ? m_window.get() : nullptr; }
  void EnterSignedInLayout() override { m_window->OnLoginSucceeded(); }
  void ReturnToSignedOutLayout() override { m_window->ShowSignedOutView(); }
  void SetStatusLine(const QString& text) override { m_window->SetStatusLine(text); }
  void HideProgressPanel() override { m_window->HideLoginProgress(); }
  void FitDockedToScreen() override { m_window->RestoreFromEdge(); }
  void SetTopMost(bool on) override {
    // The current rectangle is read first and handed along, so that changing the flag does not
    // move or resize the window.
    CRect rect;
    m_window->GetWindowRect(&rect);
    m_window->ApplyTopMost(on ? TRUE : FALSE, rect);
  }
  void HideOwnCard() override { m_window->SetMiniCardTimers(FALSE, TRUE); }
  void RefreshOwnInfo() override { m_window->LoadOwnProfileView(); }

  void ShowOwnProfile() override { m_window->OpenOwnProfile(); }
  void ForgetOwnProfile() override { m_window->ForgetOwnProfile(); }
  void ShowMessageManager(const QString& key, LONG kind) override { m_window->OpenMessageManager(key, kind); }
  void ForgetMessageManager() override { m_window->ForgetMessageManager(); }
  void ShowOwnStockDialog(LONG mode) override { m_window->OpenStockPrecaution(mode); }

  void RepaintContactList() override { m_window->Panels().RepaintContactList(); }
  void ExpandDefaultFolders() override { m_window->Panels().ExpandDefaultFolders(); }
  void FocusStockSearch() override { m_window->FocusStockSearch(); }

 private:
  std::unique_ptr<CHomedeckDlg> m_window;
};

}  // namespace

std::unique_ptr<MainWindowHost> NewMainWindowHost(std::unique_ptr<CHomedeckDlg> window) {
  return std::make_unique<MainWindow>(std::move(window));
}

}  // namespace homedeck
