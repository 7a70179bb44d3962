// The login dialog's window: set-up, controls, messages, drawing and closing.
#include "login/login_dlg.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>

#include "interfaces/login_account.h"
#include "login/login_callback.h"
#include "login/login_digest.h"
#include "login/register_dlg.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "manager/window_front.h"
#include "port/messages.h"
#include "port/ui/commctrl.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;
using namespace homedeck::login;

namespace {

constexpr COLORREF kPromptColour = 0x1543F1;
constexpr COLORREF kLinkColour = 0xD0741C;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kPasswordFrame = 0xD0BB92;
constexpr CRect kStatusIconRect(100, 310, 113, 323);

QString statusIcon(BYTE status) {
  switch (status) {
    case 2:
      return u"status\\busy.png"_s;
    case 3:
      return u"status\\away.png"_s;
    case 5:
      return u"status\\invisible.png"_s;
    default:
      return u"status\\online.png"_s;
  }
}

}  // namespace

HRESULT LoginCallback::OnResult(LONG code, IBaseData* data) {
  return m_owner ? m_owner->OnLoginResult(code, data) : S_OK;
}

CLoginDlg::CLoginDlg(std::shared_ptr<LoginServices> services)
    : CMyBaseDlg(kLoginTemplate, nullptr), m_services(std::move(services)), m_callback(LoginCallback::create(this)) {
  m_templateSize = {330, 450};
}

CLoginDlg::~CLoginDlg() {
  m_callback->Detach();
  if (m_hWnd) DestroyWindow();
  Wipe(m_storedDigest);
  Wipe(m_password);
}

BOOL CLoginDlg::Create(CWnd* parent) {
  m_pParentWnd = parent;
  return CDialog::Create(kLoginTemplate, parent);
}

void CLoginDlg::createControls() {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  m_accountLabel.Create(u"帐号："_s, child, CRect(30, 190, 110, 205), this, kIdAccountLabel);
  m_accountBox.Create(child | CBS_DROPDOWN | WS_TABSTOP, CRect(30, 205, 250, 225), this, kIdAccountBox);
  m_accountBox.SetLimitText(96);
  m_accountBox.SetBkBmp(lookkit::SkinPath(u"Login\\FramBk_n.bmp"_s), lookkit::SkinPath(u"Login\\FramBk_h.bmp"_s), {});
  m_registerLinkWnd.Create(u"注册帐号"_s, child, CRect(200, 190, 250, 205), this, kIdRegisterLink);
  m_passwordLabel.Create(u"密码："_s, child, CRect(30, 235, 90, 250), this, kIdPasswordLabel);
  m_passwordBox.Create(child | ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, CRect(30, 260, 250, 274), this,
                       kIdPasswordBox);
  m_passwordBox.SetLimitText(32);
  m_passwordBox.SetBkBmp(lookkit::SkinPath(u"Login\\FramBkEdit_n.bmp"_s),
                         lookkit::SkinPath(u"Login\\FramBkEdit_h.bmp"_s));
  m_passwordBox.SetFrameColor(0x6C6C6C);
  m_passwordLinkWnd.Create(u"找回密码"_s, child, CRect(200, 235, 250, 250), this, kIdPasswordLink);
  m_promptLine.Create(QString(), WS_CHILD, CRect(30, 281, 250, 295), this, kIdPromptLine);
  m_statusButton.Create(QString(), child, CRect(115, 310, 130, 322), this, kIdStatusButton);
  m_rememberPassword.Create(u"记住密码"_s, child | BS_AUTOCHECKBOX | WS_TABSTOP, CRect(30, 335, 95, 353), this,
                            kIdRememberPassword);
  m_autoLogin.Create(u"自动登录"_s, child | BS_AUTOCHECKBOX | WS_TABSTOP, CRect(30, 360, 95, 378), this, kIdAutoLogin);
  m_loginButton.Create(QString(), child | WS_TABSTOP, CRect(88, 390, 197, 426), this, kIdLoginButton);
  m_animation.Create(WS_CHILD, CRect(90, 200, 238, 308), this, kIdAnimation);
  m_hiddenButton.Create(QString(), child, CRect(0, 0, 1, 1), this, kIdHiddenButton);
  m_extra.Create(u"Static"_s, QString(), child, CRect(100, 335, 250, 353), this, kIdExtra);

  // Children made without WS_VISIBLE would still show with the dialog.
  m_promptLine.ShowWindow(SW_HIDE);
  m_animation.ShowWindow(SW_HIDE);

  for (auto [link, window] : {std::pair{&m_registerLink, &m_registerLinkWnd}, {&m_passwordLink, &m_passwordLinkWnd}}) {
    link->Attach(window->GetSafeHwnd(), -1);
    link->SetCorlor(kLinkColour, kLinkColour, kWhite);
    link->SetNotify(1, WM_LOGIN_LINKCLICKED, UINT(window->GetDlgCtrlID()));
  }
  m_promptLine.SetStyle(kPromptColour, kPromptColour, FALSE, FALSE);
  m_promptLine.SetDefaultBrush(kWhite);
}

BOOL CLoginDlg::OnInitDialog() {
  CMyBaseDlg::OnInitDialog();
  SetWindowSize(lookkit::SkinPath(u"login\\login_bk.bmp"_s), TRUE);
  createControls();
  m_ready = TRUE;

  (void)loadAccounts();
  m_loginFont.CreateFont(12, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  m_loginButton.SetFont(&m_loginFont);
  m_loginButton.SetWindowText(QString());
  m_loginButton.SetTextColor(0);
  m_loginButton.SetBitmaps(lookkit::SkinPath(u"Login\\login_btn_n.bmp"_s),
                           lookkit::SkinPath(u"Login\\login_btn_h.bmp"_s),
                           lookkit::SkinPath(u"Login\\login_btn_d.bmp"_s));
  m_statusButton.SetBitmaps(lookkit::SkinPath(u"Login\\status_drop_n.bmp"_s),
                            lookkit::SkinPath(u"Login\\status_drop_n.bmp"_s),
                            lookkit::SkinPath(u"Login\\status_drop_d.bmp"_s));
  setCheck(kIdAutoLogin, FALSE);
  m_hiddenButton.ShowWindow(SW_HIDE);
  SetWindowText(u"登录Tessan"_s);
  // Enter presses the login button, never the dialog's OK (which would end the dialog).
  SetDefID(kIdLoginButton);

  if (!startSignIn()) fillAccountBox();

  if (accountCount() > 0) {
    BOOL remembered = FALSE;
    if (const auto newest = record(accountCount() - 1)) (void)newest->GetBool(u"boolSaveAccountPassW", &remembered);
    if (!remembered) {
      setPasswordText(QString());
      m_passwordBox.SetFocus();
    }
  }
  ModifyStyle(WS_THICKFRAME, 0);
  CenterWindow();
  // Typing goes to the account box, or to the password once an account is filled in.
  if (accountCount() == 0 || m_accountBox.GetCurrentText().isEmpty())
    m_accountBox.SetFocus();
  else
    m_passwordBox.SetFocus();
  return FALSE;
}

void CLoginDlg::DrawButton() {
  m_btnClose.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 45, 20), this, kIdMyBaseClose);
  m_btnMin.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 33, 20), this, kIdMyBaseMin);
  m_btnClose.SetBitmaps(lookkit::SkinPath(u"Login\\LoginCloseNormal.bmp"_s),
                        lookkit::SkinPath(u"Login\\LoginCloseHover.bmp"_s),
                        lookkit::SkinPath(u"Login\\LoginClosedown.bmp"_s));
  m_btnClose.SetToolTip(u"关闭"_s);
  m_btnMin.SetBitmaps(lookkit::SkinPath(u"Login\\LoginMiniNormal.bmp"_s),
                      lookkit::SkinPath(u"Login\\LoginMiniHover.bmp"_s),
                      lookkit::SkinPath(u"Login\\LoginMiniDown.bmp"_s));
  m_btnMin.SetToolTip(u"最小化"_s);
  placeTitleButtons();
}

void CLoginDlg::placeTitleButtons() {
  if (!m_btnClose.m_hWnd || !m_btnMin.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int closeLeft = client.right - 2 - 45;
  m_btnClose.MoveWindow(closeLeft, 1, 45, 20);
  m_btnMin.MoveWindow(closeLeft - 33, 1, 33, 20);
}

void CLoginDlg::OnBnClickedButtonClose() { SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }

void CLoginDlg::closeProgram(int code) {
  ModuleLog::Write(u"-", 0, u"--", 2, u"PerfLog", u"exit form CLoginDlg\t%ld", LONG(GetTickCount()));
  m_services->quitProgram(code);
  EndDialog(IDCANCEL);
}

BOOL CLoginDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  // The prompt in the account box goes at the first click there, or at the first key typed
  // into it (the box has the focus when the dialog opens).
  const bool typing = msg->message == WM_KEYDOWN && msg->wParam != VK_TAB && msg->wParam != VK_RETURN &&
                      msg->wParam != VK_SHIFT && msg->wParam != VK_CONTROL && msg->wParam != VK_MENU;
  if ((msg->message == WM_LBUTTONDOWN || typing) && m_accountCount == 0 && m_placeholderShown && m_accountBox.m_hWnd) {
    CWnd* target = CWnd::FromHandle(msg->hwnd);
    if (target && (target == &m_accountBox || m_accountBox.IsChild(target))) showAccountPrompt(FALSE);
  }
  return CMyBaseDlg::PreTranslateMessage(msg);
}

BOOL CLoginDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(DWORD(wParam));
  const WORD code = HIWORD(DWORD(wParam));
  switch (id) {
    case kIdLoginButton:
      KillTimer(kFocusTimer);
      loginRoutine();
      return TRUE;
    case kIdStatusButton:
      showStatusMenu();
      return TRUE;
    case kIdAccountBox:
      if (code == CBN_SELCHANGE) onAccountSelected();
      if (code == CBN_EDITCHANGE) onAccountTyped();
      return TRUE;
    case kIdPasswordBox:
      if (code == EN_CHANGE) onPasswordChanged();
      return TRUE;
    case kIdRememberPassword:
    case kIdAutoLogin:
    case kIdHiddenButton:
      return TRUE;
    case kCmdOnline:
    case kCmdBusy:
    case kCmdAway:
    case kCmdInvisible:
    case kCmdOffline:
      setStatus(id == kCmdOnline ? 1 : id == kCmdBusy ? 2 : id == kCmdAway ? 3 : id == kCmdInvisible ? 5 : 0);
      return TRUE;
    case 25:
      SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      return TRUE;
    case 32:
      SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      return TRUE;
    default:
      return CMyBaseDlg::OnCommand(wParam, lParam);
  }
}

LRESULT CLoginDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        closeProgram(0);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      return DefWindowProc(message, wParam, lParam);
    case WM_NCHITTEST: {
      CRect window;
      GetWindowRect(&window);
      if (GET_Y_LPARAM(lParam) < window.top + 40) return HTCAPTION;
      return DefWindowProc(message, wParam, lParam);
    }
    case WM_SIZE: {
      const LRESULT result = CMyBaseDlg::WindowProc(message, wParam, lParam);
      CRect client;
      GetClientRect(&client);
      QRegion rounded(QRect(0, 0, client.Width(), client.Height()));
      // 4 × 4 corners: cut two pixels off each corner.
      for (const auto& corner :
           {QRect(0, 0, 2, 1), QRect(0, 0, 1, 2), QRect(client.Width() - 2, 0, 2, 1),
            QRect(client.Width() - 1, 0, 1, 2), QRect(0, client.Height() - 1, 2, 1),
            QRect(0, client.Height() - 2, 1, 2), QRect(client.Width() - 2, client.Height() - 1, 2, 1),
            QRect(client.Width() - 1, client.Height() - 2, 1, 2)})
        rounded -= QRegion(corner);
      SetWindowRgn(rounded, TRUE);
      placeTitleButtons();
      return result;
    }
    case WM_LOGIN_UPDATEDATA:
      if (wParam)
        exchangeFromControls();
      else
        exchangeToControls();
      return 0;
    case WM_LOGIN_DELETEACCOUNT:
      onDeleteRequest();
      return 0;
    case WM_LOGIN_LINKCLICKED:
      onLinkClicked(int(wParam), lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kFocusTimer) {
        onTimer(wParam);
        return 0;
      }
      break;
    default:
      break;
  }
  return CMyBaseDlg::WindowProc(message, wParam, lParam);
}

void CLoginDlg::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.SetBkMode(TRANSPARENT);
  // The product name sits where the skinned dialogs put their caption, light on the banner.
  CFont* previousFont = dc.SelectObject(&m_fontCaption);
  dc.SetTextColor(RGB(255, 255, 255));
  dc.DrawText(u"Zorvik"_s, CRect(25, 7, client.right - 50, 22), 0);
  dc.SelectObject(previousFont);
  dc.SetTextColor(RGB(0, 0, 0));
  if (m_signingIn) return;
  CPen frame(PS_SOLID, 1, kPasswordFrame);
  CPen* oldPen = dc.SelectObject(&frame);
  dc.MoveTo(29, 255);
  dc.LineTo(251, 255);
  dc.LineTo(251, 276);
  dc.LineTo(29, 276);
  dc.LineTo(29, 255);
  dc.SelectObject(oldPen);
  DrawPicture(lookkit::SkinPath(statusIcon(m_status)), &dc, 102, 310, 11, 11);
  CFont label;
  label.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  CFont* oldFont = dc.SelectObject(&label);
  CRect labelRect(30, 310, 106, 330);
  dc.DrawText(u"登录状态："_s, &labelRect, DT_VCENTER);
  dc.SelectObject(oldFont);
}

CBrush* CLoginDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  const int id = control ? control->GetDlgCtrlID() : 0;
  dc->SetBkMode(TRANSPARENT);
  if (id == kIdRememberPassword || id == kIdAutoLogin) {
    dc->SetTextColor(0x0000FF);
    return &m_whiteBrush;
  }
  switch (kind) {
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
      return &m_whiteBrush;
    case CTLCOLOR_STATIC:
      dc->SetBkMode(OPAQUE);
      dc->SetBkColor(RGB(255, 255, 255));
      return &m_whiteBrush;
    case CTLCOLOR_LISTBOX:
      dc->SetTextColor(0x0000FF);
      return nullptr;
    default:
      return nullptr;
  }
}

void CLoginDlg::showAccountPrompt(BOOL shown) {
  m_placeholderShown = shown;
  m_accountBox.SetEditText(shown ? m_services->text(u"Input_Account_Promote"_s) : QString());
  // The prompt is the box's text, greyed so that it does not pass for a typed account.
  if (QLineEdit* line = m_accountBox.comboBox() ? m_accountBox.comboBox()->lineEdit() : nullptr) {
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, shown ? QColor(150, 150, 150) : QGuiApplication::palette().color(QPalette::Text));
    line->setPalette(palette);
  }
}

void CLoginDlg::setStatus(BYTE status) {
  m_status = status;
  if (m_hWnd) InvalidateRect(&kStatusIconRect);
}

void CLoginDlg::showStatusMenu() {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  const std::pair<UINT, const char16_t*> items[] = {{kCmdOnline, u"OnLine"}, {kCmdBusy, u"Busy"}, {kCmdAway, u"Away"}};
  for (const auto& [command, key] : items)
    menu.AppendODMenu(MF_STRING, new CMenuXPText(command, m_services->text(QString::fromUtf16(key))));
  const UINT current = m_status == 2 ? kCmdBusy : m_status == 3 ? kCmdAway : m_status == 5 ? kCmdInvisible : kCmdOnline;
  menu.CheckMenuItem(current, MF_BYCOMMAND | MF_CHECKED);
  CRect button;
  m_statusButton.GetWindowRect(&button);
  homedeck::BringToForeground(this);
  (void)menu.TrackPopupMenu(TPM_LEFTBUTTON, button.left, button.bottom + 1, this);
}

void CLoginDlg::onLinkClicked(int id, LPARAM lParam) {
  if (lParam) Invalidate();
  if (id == kIdRegisterLink) m_services->openAddress(m_services->text(u"WebRegister"_s));
  if (id == kIdPasswordLink) m_services->openAddress(m_services->text(u"WebModifyPsw"_s));
}

void CLoginDlg::onTimer(UINT_PTR) {
  if (m_focusCountdown == 6) m_accountBox.SetFocus();
  Invalidate();
  --m_focusCountdown;
  if (m_focusCountdown <= 0) KillTimer(kFocusTimer);
}

void CLoginDlg::ShowRegister() {
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  // The registration dialog deletes itself when its window goes.
  auto* page = new CRegisterDlg(m_services);
  if (!page->Create(nullptr)) {
    delete page;
    return;
  }
  page->ShowWindow(SW_SHOW);
  homedeck::BringToForeground(page);
}

void CLoginDlg::SelectLoginAccount(LPCWSTR account) {
  if (!m_hWnd || !IsWindowVisible()) return;
  if (account) {
    const QString text = QString::fromUtf16(account);
    if (m_accountBox.SelectString(text) == CB_ERR) {
      m_accountBox.SetEditText(text);
    } else {
      onAccountSelected();
    }
  }
  m_focusCountdown = 6;
  SetTimer(kFocusTimer, 700);
}
