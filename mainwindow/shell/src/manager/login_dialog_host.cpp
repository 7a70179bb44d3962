#include "manager/login_dialog_host.h"

#include "login/login_dlg.h"

namespace homedeck {

namespace {

// The dialog object is made with its window, so that a manager made outside a windowed
// process (a configuration check) builds no controls.
class LoginDialog final : public LoginDialogHost {
 public:
  bool Create(CWnd* parent) override {
    m_dialog = std::make_unique<CLoginDlg>();
    return m_dialog->Create(parent) != FALSE;
  }
  CWnd* Window() override { return m_dialog && m_dialog->GetSafeHwnd() ? m_dialog.get() : nullptr; }
  void LeaveSigningIn() override {
    if (m_dialog) m_dialog->SetSigningIn(FALSE);
  }
  void SelectAccount(const QString& account) override {
    if (m_dialog) m_dialog->SelectLoginAccount(reinterpret_cast<LPCWSTR>(account.utf16()));
  }
  void ShowRegister() override {
    if (m_dialog) m_dialog->ShowRegister();
  }

 private:
  std::unique_ptr<CLoginDlg> m_dialog;
};

}  // namespace

std::unique_ptr<LoginDialogHost> NewLoginDialogHost() { return std::make_unique<LoginDialog>(); }

}  // namespace homedeck
