// The login dialog: lists the saved accounts, fills in a remembered password, lets the user
// pick the status to sign in with, turns the password into its digest and asks Kernel's IM
// centre to sign in; shows an animation while Kernel works and the outcome when it answers.
// The manager keeps one, creates it with Create and calls the operations under "manager".
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "login/account_combo.h"
#include "login/login_services.h"
#include "lookkit/button_ex.h"
#include "lookkit/flat_edit.h"
#include "lookkit/my_base_dlg.h"
#include "lookkit/statics.h"
#include "port/com.h"
#include "port/ui/button.h"
#include "port/ui/static.h"
#include "port/visibility.h"
#include "widgets/anim_gif_ctrl.h"

struct IBaseArray;
struct IBaseData;

namespace homedeck::login {

// Dialog template and control ids.
inline constexpr UINT kLoginTemplate = 4657;
inline constexpr int kIdAccountLabel = 6249;
inline constexpr int kIdAccountBox = 6001;
inline constexpr int kIdRegisterLink = 6016;
inline constexpr int kIdPasswordLabel = 6250;
inline constexpr int kIdPasswordBox = 4658;
inline constexpr int kIdPasswordLink = 6017;
inline constexpr int kIdPromptLine = 6279;
inline constexpr int kIdStatusButton = 6015;
inline constexpr int kIdRememberPassword = 6007;
inline constexpr int kIdAutoLogin = 6008;
inline constexpr int kIdLoginButton = 6004;
inline constexpr int kIdAnimation = 7310;
inline constexpr int kIdHiddenButton = 4647;
inline constexpr int kIdExtra = 6039;

// Messages of the dialog.
inline constexpr UINT WM_LOGIN_UPDATEDATA = 1126;
inline constexpr UINT WM_LOGIN_DELETEACCOUNT = 1127;
inline constexpr UINT WM_LOGIN_LINKCLICKED = 1128;
inline constexpr UINT_PTR kFocusTimer = 1004;

// Status menu commands.
inline constexpr UINT kCmdOnline = 37378;
inline constexpr UINT kCmdOffline = 37379;
inline constexpr UINT kCmdAway = 37380;
inline constexpr UINT kCmdBusy = 37381;
inline constexpr UINT kCmdInvisible = 37382;

// Results of Kernel's IM centre: the account runs in another process.
inline constexpr HRESULT kAccountRunning = HResult(0x80040190);

class LoginCallback;

}  // namespace homedeck::login

class ZV_TEST_API CLoginDlg : public CMyBaseDlg {
 public:
  explicit CLoginDlg(std::shared_ptr<homedeck::login::LoginServices> services = homedeck::login::CoreLoginServices());
  ~CLoginDlg() override;

  // Creates the dialog window (hidden) with `parent` as owner and runs its set-up, which
  // may start a command-line or automatic sign-in.
  BOOL Create(CWnd* parent);

  // --- manager ---------------------------------------------------------------------------
  // Enters (TRUE) or leaves (FALSE) the signing-in state.
  void SetSigningIn(BOOL signingIn);
  // Opens the registration page.
  void ShowRegister();
  // Selects or fills in a new account and starts the focus countdown; only while visible.
  void SelectLoginAccount(LPCWSTR account);

  // --- state, for the manager and tests --------------------------------------------------
  BOOL IsSigningIn() const { return m_signingIn; }
  BYTE Status() const { return m_status; }
  BOOL IsAutomaticMode() const { return m_automatic; }
  BOOL IsRememberedPasswordInUse() const { return m_rememberedInUse; }
  const std::vector<QString>& AccountList() const { return m_accountList; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;
  CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  void OnBnClickedButtonClose() override;
  void DrawButton() override;

  // The IM centre's answer to the last login call.
  HRESULT OnLoginResult(LONG code, IBaseData* result);
  // A command-line or automatic sign-in was started by the set-up and is running behind the
  // dialog, which may stay hidden meanwhile.
  BOOL StartedAutomatically() const { return m_startedAutomatically; }

 protected:
  // Where the mouse cursor is, in screen coordinates.
  virtual CPoint CursorPosition() const;

 private:
  friend class homedeck::login::LoginCallback;

  // Set-up.
  void CreateControls();
  // Loads the saved accounts and the options; -1 without the service, -2 without options.
  int LoadAccounts();
  // Command-line and automatic sign-in; TRUE when one of them ran.
  BOOL StartSignIn();

  // Account box.
  void FillAccountBox();
  void OnAccountSelected();
  void OnAccountTyped();
  void OnPasswordChanged();
  void OnDeleteRequest();
  void SetPasswordText(const QString& text);
  void SetCheck(int id, BOOL on);
  BOOL IsChecked(int id);
  ComPtr<IBaseData> Record(int index) const;
  int AccountCount() const;
  void SetStatus(BYTE status);
  // Shows (greyed) or removes the prompt text of the account box.
  void ShowAccountPrompt(BOOL shown);

  // Sign-in.
  void LoginRoutine();
  // The prompt for the first problem of the typed account and password, which refuses the
  // sign-in even when its text is missing; nothing when both may be sent.
  std::optional<QString> CheckInput() const;
  HRESULT CallLogin(const QString& account, const QByteArray* digest);
  void ReportCallResult(HRESULT result);
  void ShowAlreadySignedIn();
  void ShowPrompt(const QString& text);
  HRESULT StoreOptions(BOOL savePassword, BOOL autoLogin);
  HRESULT OnServerRefusal(IBaseData* result);
  void ExchangeFromControls();
  void ExchangeToControls();
  void SetSigningInControls(BOOL signingIn);
  void FailedToStart();

  // Window parts.
  void ShowStatusMenu();
  void OnLinkClicked(int id, LPARAM lParam);
  void OnTimer(UINT_PTR id);
  void PlaceTitleButtons();
  void CloseProgram(int code);

  std::shared_ptr<homedeck::login::LoginServices> m_services;

  // Controls.
  CStatic m_accountLabel;
  CXComboBox m_accountBox;
  CStaticText m_registerLinkWnd;
  CHyperLink m_registerLink;
  CStatic m_passwordLabel;
  CPswEdit m_passwordBox;
  CStaticText m_passwordLinkWnd;
  CHyperLink m_passwordLink;
  CStaticText m_promptLine;
  CButtonEx m_statusButton;
  CButton m_rememberPassword;
  CButton m_autoLogin;
  CButtonEx m_loginButton;
  CAnimGifCtrl m_animation;
  CButtonEx m_hiddenButton;
  CWnd m_extra;
  CFont m_loginFont;
  CBrush m_whiteBrush{RGB(255, 255, 255)};

  // Members.
  QString m_account;
  std::vector<QString> m_accountList;
  QString m_password;
  ComPtr<homedeck::login::LoginCallback> m_callback;
  BYTE m_status = 1;
  WORD m_subStatus = 0;
  ComPtr<IBaseArray> m_accounts;
  int m_accountCount = 0;
  BOOL m_automatic = FALSE;
  BOOL m_rememberAtLogin = FALSE;
  BOOL m_autoAtLogin = FALSE;
  QString m_accountToDelete;
  BOOL m_signingIn = FALSE;
  BOOL m_rememberedInUse = FALSE;
  BOOL m_ready = FALSE;
  QByteArray m_storedDigest;
  int m_accountLength = 0;
  int m_focusCountdown = 2;
  BOOL m_placeholderShown = TRUE;
  BOOL m_startedAutomatically = FALSE;
};
