// The registration dialog: shows the platform's sign-up page. When the page goes to its
// jump address of type "3" (served from the sign-up page's own host), the dialog hides, may
// hand the new account to the login dialog, and destroys itself. It deletes itself when its
// window is destroyed.
#pragma once

#include <memory>

#include <QObject>

#include "login/login_services.h"
#include "lookkit/common_dlg.h"
#include "port/visibility.h"
#include "widgetry/html_ctrl.h"

inline constexpr UINT kRegisterTemplate = 6010;
inline constexpr int kIdRegisterPage = 1620;
inline constexpr UINT WM_REGISTER_CLOSE = 1424;

class CRegisterDlg;

class CRegHtmlCtrl : public CDORHtmlCtrlEx {
 public:
  CRegHtmlCtrl(CRegisterDlg* owner, std::shared_ptr<homedeck::login::LoginServices> services);
  void OnBeforeNavigate2(const QString& address, BOOL* cancel) override;

 private:
  CRegisterDlg* m_owner;
  std::shared_ptr<homedeck::login::LoginServices> m_services;
};

class ZV_TEST_API CRegisterDlg : public CCommonDlg {
 public:
  explicit CRegisterDlg(std::shared_ptr<homedeck::login::LoginServices> services);
  ~CRegisterDlg() override;

  BOOL Create(CWnd* parent);
  CRegHtmlCtrl& Page() { return m_page; }

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::shared_ptr<homedeck::login::LoginServices> m_services;
  CRegHtmlCtrl m_page;
  std::unique_ptr<QObject> m_deleteGuard;
};
