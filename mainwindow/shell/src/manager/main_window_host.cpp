#include "manager/main_window_host.h"

#include "window/homedeck_dlg.h"

namespace homedeck {

namespace {

class MainWindow final : public MainWindowHost {
 public:
  explicit MainWindow(std::unique_ptr<CHomedeckDlg> window) : m_window(std::move(window)) {}

  bool Create(CWnd* parent) override { return m_window->Create(parent) != FALSE; }
  CWnd* Window() override { return m_window->GetSafeHwnd() ? m_window.get() : nullptr; }
  void EnterSignedInLayout() override { m_window->OnLoginSucceeded(); }
  void ReturnToSignedOutLayout() override { m_window->ShowSignedOutView(); }
  void SetStatusLine(const QString& text) override { m_window->SetStatusLine(text); }
  void HideProgressPanel() override { m_window->HideLoginProgress(); }
  void FitDockedToScreen() override { m_window->RestoreFromEdge(); }
  void SetTopMost(bool on) override {
    CRect rect;
    m_window->GetWindowRect(&rect);
    m_window->ApplyTopMost(on ? TRUE : FALSE, rect);
  }
  void HideOwnCard() override { m_window->SetMiniCardTimers(FALSE, TRUE); }
  void RefreshOwnInfo() override { m_window->LoadOwnProfileView(); }

  // The window's own-profile dialog, message manager, stock panel, add-own-stock dialog and
  // buddy panel commands are not part of it yet: these requests do nothing.
  void ShowOwnProfile() override {}
  void ForgetOwnProfile() override {}
  void ShowMessageManager(const QString&, LONG) override {}
  void ForgetMessageManager() override {}
  void FocusStockSearch() override {}
  void RepaintContactList() override {}
  void ShowOwnStockDialog(LONG) override {}
  void ExpandDefaultFolders() override {}

 private:
  std::unique_ptr<CHomedeckDlg> m_window;
};

}  // namespace

std::unique_ptr<MainWindowHost> NewMainWindowHost(std::unique_ptr<CHomedeckDlg> window) {
  return std::make_unique<MainWindow>(std::move(window));
}

}  // namespace homedeck
