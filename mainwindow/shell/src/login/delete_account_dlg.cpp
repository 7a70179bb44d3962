/*
 * Asks about one saved account and removes it through the login-account manager. SetAccount has to
 * come before the dialog runs, because OnOK passes m_account on as it stands. No list is refreshed
 * here: the caller reloads its accounts when it gets IDOK.
 */
#include "login/delete_account_dlg.h"

#include "interfaces/login_account.h"
#include "port/bstr.h"

using namespace Qt::StringLiterals;

CDleAccountDlg::CDleAccountDlg(std::shared_ptr<homedeck::login::LoginServices> services)
    : CCommonDlg(kDeleteAccountTemplate, nullptr), m_services(std::move(services)) {
  m_templateSize = {300, 140};
}

CDleAccountDlg::~CDleAccountDlg() = default;

BOOL CDleAccountDlg::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  m_check.Create(u"不再提示"_s, WS_CHILD | BS_AUTOCHECKBOX, CRect(20, 70, 200, 88), this, kIdDeleteAccountCheck);
  CRect window;
  GetWindowRect(&window);
  // The buttons are children and need client coordinates, while GetWindowRect gives screen ones.
  ScreenToClient(&window);
  m_cancel.Create(u"取消"_s, WS_CHILD | WS_VISIBLE,
                  CRect(window.right - 120, window.bottom - 28, window.right - 40, window.bottom - 5), this, IDCANCEL);
  m_ok.Create(u"确定"_s, WS_CHILD | WS_VISIBLE,
              CRect(window.left + 40, window.bottom - 28, window.left + 120, window.bottom - 5), this, IDOK);
  m_cancel.SetDefaultBitmaps();
  m_ok.SetDefaultBitmaps();
  SetCaption(u"删除帐号"_s, FALSE);
  return TRUE;
}

void CDleAccountDlg::OnOK() {
  const ComPtr<ILoginAccountMgr> accounts = m_services->AccountMgr();
  if (!accounts) return;
  BStr account(m_account);
  // After a failed removal the dialog stays open, so the user can try again or cancel.
  if (FAILED(accounts->RemoveAccount(account.get()))) return;
  EndDialog(IDOK);
}
