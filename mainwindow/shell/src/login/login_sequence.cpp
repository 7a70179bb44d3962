// The login dialog's sign-in: the command-line and automatic sign-in, the login button's
// routine, the call of Kernel's IM centre, the signing-in state and Kernel's answer.
#include "interfaces/im_center.h"
#include "interfaces/login_account.h"
#include "login/login_callback.h"
#include "login/login_digest.h"
#include "login/login_dlg.h"
#include "login/server_refusal.h"
#include "lookkit/drawing.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/text_template.h"

using namespace Qt::StringLiterals;
using namespace homedeck::login;

namespace {

// The first two values are compared with "@CallbackResult_dwRetCode", the outcome of the whole
// sign-in. The two after them are compared with "ServerRetCode", which is read only once that
// outcome was 7.
constexpr DWORD kRetCodeUpgradeQuit = 6;
constexpr DWORD kRetCodeRefused = 7;
constexpr DWORD kServerPasswordError = 0x80005;
constexpr DWORD kServerPasswordExpired = 0x8000D;

// The text key of a server refusal; null for codes without their own text.
const char16_t* serverCodeKey(DWORD code) {
  // The expired password is matched here first, so its key does not depend on what
  // ServerRefusalKey knows.
  return code == kServerPasswordExpired ? u"Login_PwdExpire" : ServerRefusalKey(code);
}

}  // namespace

// A command-line or automatic sign-in that could not be started: the dialog shows itself
// with the account box filled and says so.
void CLoginDlg::failedToStart() {
  // The callers set this flag before the call. It is taken back here so that StartedAutomatically
  // no longer reports a sign-in running behind the dialog.
  m_startedAutomatically = FALSE;
  fillAccountBox();
  ShowWindow(SW_SHOW);
}

// The command line goes first, and the saved accounts are considered only without it. TRUE means
// that a sign-in was attempted, not that it was accepted: a failed call also returns TRUE, after
// the dialog was shown and the failure reported.
BOOL CLoginDlg::startSignIn() {
  const QStringList arguments = m_services->arguments();
  const std::optional<QString> account = ArgumentValue(arguments, u"/account"_s);
  if (account && HasArgument(arguments, u"/sig"_s)) {
    // The boxes must be set before callLogin, which reads them to learn the options of this
    // attempt.
    setCheck(kIdRememberPassword, TRUE);
    setCheck(kIdAutoLogin, TRUE);
    setPasswordText(m_services->text(u"MemberPsw"_s));
    // The digest comes over standard input: on the command line every user could read it.
    QByteArray line = m_services->readSignatureLine();
    QString digits = QString::fromLatin1(line).toLower();
    std::optional<QByteArray> digest = DecodeSignature(digits);
    Wipe(line);
    Wipe(digits);
    // The member is needed after the call too: showAlreadySignedIn and OnLoginResult take the
    // account from it.
    m_account = *account;
    m_startedAutomatically = TRUE;
    // A line that does not decode leaves no digest, and the call is still made with null in its
    // place.
    const HRESULT result = callLogin(*account, digest ? &*digest : nullptr);
    if (digest) Wipe(*digest);
    if (FAILED(result)) {
      failedToStart();
      reportCallResult(result);
    } else {
      m_services->setStatusLine(*account);
    }
    return TRUE;
  }
  if (!m_automatic) return FALSE;

  // The search runs from the last record to the first and stops at the first one marked. With
  // records 0 and 2 of three marked, record 2 is used. A record that is missing, or whose flag
  // cannot be read, is passed over.
  bool found = false;
  for (int i = accountCount() - 1; i >= 0 && !found; --i) {
    const ComPtr<IBaseData> saved = record(i);
    BOOL autoLogin = FALSE;
    if (!saved || FAILED(saved->GetBool(u"boolAutoLogin", &autoLogin)) || !autoLogin) continue;
    found = true;
    (void)BaseData::GetStr(saved.get(), u"bsAccount", m_account);
    CBuffer digest;
    m_storedDigest = BaseData::GetMem(saved.get(), u"bufAccountPassW", digest) ? digest.ToByteArray() : QByteArray();
    BYTE state = 0;
    // A record without a readable state leaves m_status as it was.
    if (SUCCEEDED(saved->GetByte(u"cState", &state))) m_status = state;
  }
  // Without an account marked for it there is nothing to sign in with: the user chooses.
  if (!found) return FALSE;
  m_accountBox.SetEditText(m_account);
  setCheck(kIdRememberPassword, TRUE);
  setCheck(kIdAutoLogin, TRUE);
  setPasswordText(m_services->text(u"MemberPsw"_s));
  // The wipe below is applied to this local, not to m_storedDigest, which loginRoutine may use for
  // a later attempt.
  QByteArray digest = m_storedDigest;
  m_startedAutomatically = TRUE;
  const HRESULT result = callLogin(m_account, digest.isEmpty() ? nullptr : &digest);
  Wipe(digest);
  if (FAILED(result)) {
    failedToStart();
    reportCallResult(result);
  } else {
    m_services->setStatusLine(m_account);
  }
  return TRUE;
}

// Expects m_account already trimmed. The first problem wins, so an empty account is reported
// before a bad password. Five characters are refused, six pass.
std::optional<QString> CLoginDlg::checkInput() const {
  if (m_account.isEmpty()) return m_services->text(u"UinIsNull"_s);
  if (m_password.isEmpty()) return m_services->text(u"PswInvalid"_s);
  if (m_password.size() < 6) return m_services->text(u"PswLack"_s);
  return std::nullopt;
}

void CLoginDlg::showPrompt(const QString& text) {
  m_promptLine.SetWindowText(text);
  m_promptLine.ShowWindow(SW_SHOW);
  m_promptLine.Invalidate();
}

void CLoginDlg::loginRoutine() {
  // In automatic mode the members are used as they stand: the controls are not read and the input
  // is not checked.
  if (!m_automatic) exchangeFromControls();
  // Done before the check, so " Bob " is sent as "bob" and an account of blanks alone counts as
  // empty.
  m_account = m_account.trimmed().toLower();
  if (!m_automatic) {
    if (const std::optional<QString> problem = checkInput()) {
      showPrompt(*problem);
      return;
    }
  }
  // While a remembered password is in use, the saved digest is sent and the text in m_password is
  // not hashed.
  QByteArray digest = m_rememberedInUse ? m_storedDigest : PasswordDigest(m_password);
  const HRESULT result = callLogin(m_account, digest.isEmpty() ? nullptr : &digest);
  Wipe(digest);
  reportCallResult(result);
  // Success here means only that the call was accepted. The signing-in state lasts until
  // OnLoginResult brings a different outcome from success.
  if (SUCCEEDED(result)) {
    SetSigningIn(TRUE);
    m_services->setStatusLine(m_account);
  }
}

// Starts the sign-in and returns whether the call was accepted; the outcome arrives later through
// m_callback. The options are recorded first, so they are updated even when there is no centre and
// E_FAIL is returned.
HRESULT CLoginDlg::callLogin(const QString& account, const QByteArray* digest) {
  m_promptLine.ShowWindow(SW_HIDE);
  m_rememberAtLogin = isChecked(kIdRememberPassword);
  m_autoAtLogin = isChecked(kIdAutoLogin);
  m_automatic = m_autoAtLogin;
  const ComPtr<IIMCenter> center = m_services->imCenter();
  if (!center) return E_FAIL;
  // The centre reads 16 bytes: a digest of another size is no digest.
  const BYTE* bytes =
      digest && digest->size() == kDigestSize ? reinterpret_cast<const BYTE*>(digest->constData()) : nullptr;
  BStr text(account);
  return center->Login(text.get(), bytes, m_status, m_subStatus, FALSE, m_callback.get());
}

void CLoginDlg::showAlreadySignedIn() {
  CTextTemplate text;
  text.values[u"ACCOUNT"_s] = m_account;
  m_services->notice(this, text.Expand(m_services->text(u"LoginFailed_AlreadyLogin"_s)));
}

void CLoginDlg::reportCallResult(HRESULT result) {
  // kAccountRunning is itself a failure code, so it has to be tested before the general FAILED
  // branch would catch it.
  if (result == kAccountRunning)
    showAlreadySignedIn();
  else if (FAILED(result))
    m_services->notice(this, m_services->text(u"LoginFailed"_s));
}

// The state is recorded even without a window; only the controls and the repaint need one.
void CLoginDlg::SetSigningIn(BOOL signingIn) {
  m_signingIn = signingIn;
  setSigningInControls(signingIn);
  if (m_hWnd) Invalidate();
}

void CLoginDlg::setSigningInControls(BOOL signingIn) {
  if (!m_hWnd) return;
  const int show = signingIn ? SW_HIDE : SW_SHOW;
  for (CWnd* control : std::initializer_list<CWnd*>{&m_accountBox, &m_passwordBox, &m_statusButton, &m_registerLinkWnd,
                                                    &m_passwordLinkWnd, &m_rememberPassword, &m_accountLabel,
                                                    &m_passwordLabel, &m_loginButton})
    control->ShowWindow(show);
  if (signingIn) {
    m_autoLogin.ShowWindow(SW_HIDE);
    m_extra.ShowWindow(SW_HIDE);
    // The animation takes an area 148 wide (90 to 238) and 108 high (200 to 308).
    m_animation.MoveWindow(CRect(90, 200, 238, 308));
    if (m_animation.OpenFile(lookkit::SkinPath(u"Login\\logining.gif"_s))) m_animation.Play();
    m_animation.ShowWindow(SW_SHOW);
  } else {
    m_animation.Close();
    m_animation.ShowWindow(SW_HIDE);
  }
}

// A failing SetConfig is shown to the user but still returns S_OK. Failure codes are returned only
// when the account service is absent or the data object cannot be created.
HRESULT CLoginDlg::storeOptions(BOOL savePassword, BOOL autoLogin) {
  const ComPtr<ILoginAccountMgr> accounts = m_services->accountMgr();
  if (!accounts) return E_FAIL;
  ComPtr<IBaseData> options;
  if (!BaseData::CreateData(options.put())) return E_OUTOFMEMORY;
  options->SetBool(u"boolSaveAccountPassW", savePassword);
  options->SetBool(u"boolAutoLogin", autoLogin);
  if (FAILED(accounts->SetConfig(options.get()))) m_services->notice(this, u"设置失败！"_s);
  return S_OK;
}

HRESULT CLoginDlg::OnLoginResult(LONG code, IBaseData* result) {
  if (code != CallbackResult::Success) {
    // Kept across the reload, so that the account just tried is back in the box whatever loading
    // and filling leave in m_account.
    const QString account = m_account;
    (void)loadAccounts();
    fillAccountBox();
    m_account = account;
    m_accountBox.SetEditText(m_account);
    setPasswordText(QString());
    m_passwordBox.SetFocus();
    SetSigningIn(FALSE);
  }
  switch (code) {
    case CallbackResult::Success:
      // The automatic option is the one recorded by callLogin, while the remember option is read
      // from its box now.
      return storeOptions(isChecked(kIdRememberPassword), m_autoAtLogin);
    case CallbackResult::Failed:
      m_services->hideProgressPanel();
      ShowWindow(SW_SHOW);
      return S_OK;
    case CallbackResult::ServerError: {
      m_services->hideProgressPanel();
      DWORD retCode = 0;
      // A missing result or an unreadable code counts as unknown and ends in the general notice
      // below.
      const bool known = result && SUCCEEDED(result->GetDword(u"@CallbackResult_dwRetCode", &retCode));
      // This outcome ends quietly: the dialog is not brought up and no notice appears.
      if (known && retCode == kRetCodeUpgradeQuit) return S_OK;
      ShowWindow(SW_SHOW);
      // Here known guarantees that result is not null, which onServerRefusal relies on.
      if (known && retCode == kRetCodeRefused) return onServerRefusal(result);
      QString prompt;
      if (result) (void)BaseData::GetStr(result, u"@CallbackResult_strFailPrompt", prompt);
      m_services->notice(this, prompt.isEmpty() ? m_services->text(u"LoginFailed"_s) : prompt);
      return S_OK;
    }
    case CallbackResult::TimeOut:
      ShowWindow(SW_SHOW);
      m_services->hideProgressPanel();
      return S_OK;
    case CallbackResult::Cancelled:
      ShowWindow(SW_SHOW);
      return S_OK;
    case -7:
      showAlreadySignedIn();
      return S_OK;
    default:
      // An outcome without its own handling still tells the user the sign-in failed.
      ShowWindow(SW_SHOW);
      m_services->notice(this, m_services->text(u"LoginFailed"_s));
      return E_FAIL;
  }
}

HRESULT CLoginDlg::onServerRefusal(IBaseData* result) {
  DWORD serverCode = 0;
  const char16_t* key = nullptr;
  // The key stays null both when the code cannot be read and when it has no text key.
  if (SUCCEEDED(result->GetDword(u"ServerRetCode", &serverCode))) key = serverCodeKey(serverCode);
  // The server's own words stand in for a refusal without a text of ours.
  QString serverText;
  (void)BaseData::GetStr(result, u"@CallbackResult_strFailPrompt", serverText);
  QString text = key ? m_services->text(QString::fromUtf16(key)) : QString();
  // Three sources in order: our text, the server's words, the general failure text. A key whose
  // text comes back empty also falls through to the server's words.
  if (text.isEmpty()) text = serverText.isEmpty() ? m_services->text(u"LoginFailed"_s) : serverText;
  if (!key) {
    showPrompt(text);
    return E_FAIL;
  }
  // The prompt line is emptied because the message goes into a notice instead; the password change
  // then opens for the account just tried.
  if (serverCode == kServerPasswordExpired) {
    showPrompt(QString());
    m_services->notice(this, text);
    m_services->openPasswordChange(m_account);
    return S_OK;
  }
  // Both saved options are switched off after a wrong password, so that the next start does not
  // sign in automatically with it again. The boxes are cleared to match what was stored.
  if (serverCode == kServerPasswordError && isChecked(kIdAutoLogin)) {
    if (!m_services->accountMgr()) return E_FAIL;
    (void)storeOptions(FALSE, FALSE);
    setCheck(kIdAutoLogin, FALSE);
    setCheck(kIdRememberPassword, FALSE);
  }
  showPrompt(text);
  return S_OK;
}
