// The question whether a saved account shall be deleted; OK deletes it through Kernel's
// login-account service and ends the dialog with IDOK only when that worked.
#pragma once

#include <memory>

#include <QString>

#include "login/login_services.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "port/ui/button.h"
#include "port/visibility.h"

inline constexpr UINT kDeleteAccountTemplate = 6116;
inline constexpr int kIdDeleteAccountCheck = 6115;

class ZV_TEST_API CDleAccountDlg : public CCommonDlg {
 public:
  static constexpr COLORREF kBackground = 0xF7F4F0;

  explicit CDleAccountDlg(std::shared_ptr<homedeck::login::LoginServices> services);
  ~CDleAccountDlg() override;

  void SetAccount(const QString& account) { m_account = account; }
  const QString& Account() const { return m_account; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  std::shared_ptr<homedeck::login::LoginServices> m_services;
  CButton m_check;
  QString m_account;
  CButtonEx m_cancel;
  CButtonEx m_ok;
};
