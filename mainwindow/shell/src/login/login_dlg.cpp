// The login dialog: its window (set-up, controls, messages, drawing, closing), its saved accounts
// and its sign-in.
#include "login/login_dlg.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>

#include "interfaces/im_center.h"
#include "interfaces/login_account.h"
#include "login/delete_account_dlg.h"
#include "login/login_callback.h"
#include "login/login_digest.h"
#include "login/register_dlg.h"
#include "login/server_refusal.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "manager/window_front.h"
#include "port/bstr.h"
#include "port/messages.h"
#include "port/ui/after_base.h"
#include "port/ui/commctrl.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"
#include "shared/text_template.h"

using namespace Qt::StringLiterals;
using namespace homedeck::login;

namespace {

// COLORREF keeps red in the lowest byte: 0x1543F1 is red F1, green 43, blue 15, an orange red, and
// 0xD0741C is a blue.
constexpr COLORREF kPromptColour = 0x1543F1;
constexpr COLORREF kLinkColour = 0xD0741C;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kPasswordFrame = 0xD0BB92;
// The area SetStatus repaints. It has to cover the picture OnPaint draws at 102, 310 with 11 by 11
// pixels, which reaches to 113, 321; move both together.
constexpr CRect kStatusIconRect(100, 310, 113, 323);

// The numbers are those that OnCommand assigns and the saved records hold. Status 1 and every
// value not listed, 0 included, get the online picture.
QString StatusIcon(BYTE status) {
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

// Without an owner the answer is dropped and still reported as handled, since the dialog has gone.
HRESULT LoginCallback::OnResult(LONG code, IBaseData* data) {
  return m_owner ? m_owner->OnLoginResult(code, data) : S_OK;
}

CLoginDlg::CLoginDlg(std::shared_ptr<LoginServices> services)
    : CMyBaseDlg(kLoginTemplate, nullptr), m_services(std::move(services)), m_callback(LoginCallback::Make(this)) {
  m_templateSize = {330, 450};
}

CLoginDlg::~CLoginDlg() {
  // The callback holds a plain pointer to this dialog and may be kept by others beyond it. Cutting
  // the link comes first, so that an answer arriving during or after the teardown finds no owner.
  m_callback->Detach();
  // The window goes while the members are still alive, because its last messages may still reach
  // this object's handlers.
  if (m_hWnd) DestroyWindow();
  Wipe(m_storedDigest);
  Wipe(m_password);
}

BOOL CLoginDlg::Create(CWnd* parent) {
  m_pParentWnd = parent;
  return CDialog::Create(kLoginTemplate, parent);
}

// Has to run before accounts are loaded into the box or a sign-in starts: FillAccountBox,
// StartSignIn and CallLogin all read or write these controls.
void CLoginDlg::CreateControls() {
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
    // Both links report through the same message; the id given here is what OnLinkClicked uses to
    // tell them apart.
    link->SetNotify(1, WM_LOGIN_LINKCLICKED, UINT(window->GetDlgCtrlID()));
  }
  m_promptLine.SetStyle(kPromptColour, kPromptColour, FALSE, FALSE);
  m_promptLine.SetDefaultBrush(kWhite);
}

BOOL CLoginDlg::OnInitDialog() {
  CMyBaseDlg::OnInitDialog();
  SetWindowSize(lookkit::SkinPath(u"login\\login_bk.bmp"_s), TRUE);
  CreateControls();
  // From here on a change of the password text ends the use of a stored digest; before this,
  // OnPasswordChanged leaves m_rememberedInUse alone.
  m_ready = TRUE;

  (void)LoadAccounts();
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
  SetCheck(kIdAutoLogin, FALSE);
  m_hiddenButton.ShowWindow(SW_HIDE);
  SetWindowText(u"登录Tessan"_s);
  // Enter presses the login button, never the dialog's OK (which would end the dialog).
  SetDefID(kIdLoginButton);

  // The sign-in has to be tried before the box is filled. LoadAccounts may just have raised
  // m_automatic, and FillAccountBox sets the password text, which lowers it again through
  // OnPasswordChanged. TRUE means an attempt was made, even a failed one, and then FailedToStart
  // has already filled the box.
  if (!StartSignIn()) FillAccountBox();

  if (AccountCount() > 0) {
    BOOL remembered = FALSE;
    if (const auto newest = Record(AccountCount() - 1)) (void)newest->GetBool(u"boolSaveAccountPassW", &remembered);
    if (!remembered) {
      SetPasswordText(QString());
      m_passwordBox.SetFocus();
    }
  }
  ModifyStyle(WS_THICKFRAME, 0);
  CenterWindow();
  // Typing goes to the account box, or to the password once an account is filled in.
  if (AccountCount() == 0 || m_accountBox.GetCurrentText().isEmpty())
    m_accountBox.SetFocus();
  else
    m_passwordBox.SetFocus();
  // FALSE tells the dialog manager that the focus is already set; with TRUE it would move the
  // focus to the first control.
  return FALSE;
}

// The buttons are created at 0, 0 with only their size right; PlaceTitleButtons moves them to the
// right end of the title.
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
  PlaceTitleButtons();
}

void CLoginDlg::PlaceTitleButtons() {
  // WM_SIZE calls this too and can come before the buttons exist.
  if (!m_btnClose.m_hWnd || !m_btnMin.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Counts from the right edge, leaving 2 pixels free: in a client area 330 wide the close button
  // starts at 283 and the minimise button at 250, directly beside it.
  const int closeLeft = client.right - 2 - 45;
  m_btnClose.MoveWindow(closeLeft, 1, 45, 20);
  m_btnMin.MoveWindow(closeLeft - 33, 1, 33, 20);
}

// Goes through WM_SYSCOMMAND, as command 25 does, so that closing has a single path, which ends in
// CloseProgram.
void CLoginDlg::OnBnClickedButtonClose() { SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }

void CLoginDlg::CloseProgram(int code) {
  ModuleLog::Write(u"-", 0, u"--", 2, u"PerfLog", u"exit form CLoginDlg\t%ld", LONG(GetTickCount()));
  m_services->QuitProgram(code);
  EndDialog(IDCANCEL);
}

BOOL CLoginDlg::PreTranslateMessage(MSG* msg) {
  // Swallowed here because the standard dialog handling turns Escape into Cancel, which would end
  // the dialog.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  // The prompt in the account box goes at the first click there, or at the first key typed
  // into it (the box has the focus when the dialog opens).
  const bool typing = msg->message == WM_KEYDOWN && msg->wParam != VK_TAB && msg->wParam != VK_RETURN &&
                      msg->wParam != VK_SHIFT && msg->wParam != VK_CONTROL && msg->wParam != VK_MENU;
  if ((msg->message == WM_LBUTTONDOWN || typing) && m_accountCount == 0 && m_placeholderShown && m_accountBox.m_hWnd) {
    // The message is usually meant for the edit field inside the box, hence the test for a child.
    // The prompt goes before the message is passed on, so the first key lands in an empty field.
    CWnd* target = CWnd::FromHandle(msg->hwnd);
    if (target && (target == &m_accountBox || m_accountBox.IsChild(target))) ShowAccountPrompt(FALSE);
  }
  return CMyBaseDlg::PreTranslateMessage(msg);
}

BOOL CLoginDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(DWORD(wParam));
  const WORD code = HIWORD(DWORD(wParam));
  switch (id) {
    case kIdLoginButton:
      // A focus countdown started by SelectLoginAccount must not go on while the sign-in runs.
      KillTimer(kFocusTimer);
      LoginRoutine();
      return TRUE;
    case kIdStatusButton:
      ShowStatusMenu();
      return TRUE;
    case kIdAccountBox:
      if (code == CBN_SELCHANGE) OnAccountSelected();
      if (code == CBN_EDITCHANGE) OnAccountTyped();
      return TRUE;
    case kIdPasswordBox:
      if (code == EN_CHANGE) OnPasswordChanged();
      return TRUE;
    // The check boxes switch themselves (BS_AUTOCHECKBOX), so there is nothing to do on a click;
    // IsChecked reads them when a sign-in needs their state.
    case kIdRememberPassword:
    case kIdAutoLogin:
    case kIdHiddenButton:
      return TRUE;
    case kCmdOnline:
    case kCmdBusy:
    case kCmdAway:
    case kCmdInvisible:
    case kCmdOffline:
      // These codes are shared: StatusIcon and ShowStatusMenu test them, the saved records carry
      // them as cState, and CallLogin passes the current one to the centre. A new status has to be
      // added in all of these places.
      SetStatus(id == kCmdOnline ? 1 : id == kCmdBusy ? 2 : id == kCmdAway ? 3 : id == kCmdInvisible ? 5 : 0);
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
      // Windows uses the low four bits of the command for itself, so they are masked off before
      // the comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        CloseProgram(0);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      return DefWindowProc(message, wParam, lParam);
    case WM_NCHITTEST: {
      CRect window;
      GetWindowRect(&window);
      // Both values are screen coordinates. The top 40 pixels act as the caption, by which the
      // window can be dragged: with the window's top at 100, y = 139 is still caption and y = 140
      // is not.
      if (GET_Y_LPARAM(lParam) < window.top + 40) return HTCAPTION;
      return DefWindowProc(message, wParam, lParam);
    }
    case WM_SIZE:
      return port::ui::AfterBase(CMyBaseDlg::WindowProc(message, wParam, lParam), [&] {
        CRect client;
        GetClientRect(&client);
        // The region is made for one size only and has to be built anew after each change of size.
        // At the top left the two strips remove the pixels (0,0), (1,0) and (0,1); the other
        // corners mirror this.
        QRegion rounded(QRect(0, 0, client.Width(), client.Height()));
        // 4 × 4 corners: cut two pixels off each corner.
        for (const auto& corner :
             {QRect(0, 0, 2, 1), QRect(0, 0, 1, 2), QRect(client.Width() - 2, 0, 2, 1),
              QRect(client.Width() - 1, 0, 1, 2), QRect(0, client.Height() - 1, 2, 1),
              QRect(0, client.Height() - 2, 1, 2), QRect(client.Width() - 2, client.Height() - 1, 2, 1),
              QRect(client.Width() - 1, client.Height() - 2, 1, 2)})
          rounded -= QRegion(corner);
        SetWindowRgn(rounded, TRUE);
        PlaceTitleButtons();
      });
    case WM_LOGIN_UPDATEDATA:
      // Non-zero reads the controls into the members and zero writes the members to the controls,
      // the same sense as MFC's UpdateData.
      if (wParam)
        ExchangeFromControls();
      else
        ExchangeToControls();
      return 0;
    case WM_LOGIN_DELETEACCOUNT:
      OnDeleteRequest();
      return 0;
    case WM_LOGIN_LINKCLICKED:
      OnLinkClicked(int(wParam), lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kFocusTimer) {
        OnTimer(wParam);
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
  // During a sign-in the controls are hidden, so the frame, the status picture and the label that
  // belong to them are left out as well; the title above is still drawn.
  if (m_signingIn) return;
  CPen frame(PS_SOLID, 1, kPasswordFrame);
  CPen* oldPen = dc.SelectObject(&frame);
  // The frame surrounds the password box, which lies at 30 to 250 by 260 to 274. LineTo leaves out
  // its end point, so the last line has to lead back to the start to close the corner.
  dc.MoveTo(29, 255);
  dc.LineTo(251, 255);
  dc.LineTo(251, 276);
  dc.LineTo(29, 276);
  dc.LineTo(29, 255);
  // The old pen goes back before the local one is destroyed, since a pen must not be deleted while
  // a device context holds it.
  dc.SelectObject(oldPen);
  DrawPicture(lookkit::SkinPath(StatusIcon(m_status)), &dc, 102, 310, 11, 11);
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
  // Tested before the kind of control, so the two check boxes get red text (0x0000FF) whichever
  // kind they report.
  if (id == kIdRememberPassword || id == kIdAutoLogin) {
    dc->SetTextColor(0x0000FF);
    return &m_whiteBrush;
  }
  switch (kind) {
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
      return &m_whiteBrush;
    case CTLCOLOR_STATIC:
      // Labels paint their own white background, so a changed text covers the old one completely.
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

void CLoginDlg::ShowAccountPrompt(BOOL shown) {
  // Flag and text have to change together: ExchangeFromControls takes the prompt text for "no
  // account" only while the flag is set, and PreTranslateMessage removes the prompt only then.
  m_placeholderShown = shown;
  m_accountBox.SetEditText(shown ? m_services->Text(u"Input_Account_Promote"_s) : QString());
  // The prompt is the box's text, greyed so that it does not pass for a typed account.
  if (QLineEdit* line = m_accountBox.GetComboBox() ? m_accountBox.GetComboBox()->lineEdit() : nullptr) {
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, shown ? QColor(150, 150, 150) : QGuiApplication::palette().color(QPalette::Text));
    line->setPalette(palette);
  }
}

void CLoginDlg::SetStatus(BYTE status) {
  m_status = status;
  if (m_hWnd) InvalidateRect(&kStatusIconRect);
}

// The choice is not read here: the menu sends its command to this dialog, where OnCommand turns it
// into a call of SetStatus.
void CLoginDlg::ShowStatusMenu() {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  const std::pair<UINT, const char16_t*> items[] = {{kCmdOnline, u"OnLine"}, {kCmdBusy, u"Busy"}, {kCmdAway, u"Away"}};
  for (const auto& [command, key] : items)
    menu.AppendODMenu(MF_STRING, new CMenuXPText(command, m_services->Text(QString::fromUtf16(key))));
  const UINT current = m_status == 2 ? kCmdBusy : m_status == 3 ? kCmdAway : m_status == 5 ? kCmdInvisible : kCmdOnline;
  menu.CheckMenuItem(current, MF_BYCOMMAND | MF_CHECKED);
  CRect button;
  m_statusButton.GetWindowRect(&button);
  // The owner has to be in the foreground, or the menu would stay open when the user clicks
  // outside it.
  homedeck::BringToForeground(this);
  (void)menu.TrackPopupMenu(TPM_LEFTBUTTON, button.left, button.bottom + 1, this);
}

void CLoginDlg::OnLinkClicked(int id, LPARAM lParam) {
  if (lParam) Invalidate();
  if (id == kIdRegisterLink) m_services->OpenAddress(m_services->Text(u"WebRegister"_s));
  if (id == kIdPasswordLink) m_services->OpenAddress(m_services->Text(u"WebModifyPsw"_s));
}

// Started by SelectLoginAccount with a count of 6 and a tick of 700 milliseconds. The first tick
// sets the focus, each one repaints, and the sixth brings the count to 0 and stops the timer,
// after about 4.2 seconds.
void CLoginDlg::OnTimer(UINT_PTR) {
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
    // Without a window there is nothing that would trigger the page's own deletion, so it is freed
    // here.
    delete page;
    return;
  }
  page->ShowWindow(SW_SHOW);
  homedeck::BringToForeground(page);
}

void CLoginDlg::SelectLoginAccount(LPCWSTR account) {
  // A hidden dialog, as during an automatic sign-in, ignores the request.
  if (!m_hWnd || !IsWindowVisible()) return;
  if (account) {
    const QString text = QString::fromUtf16(account);
    // SelectString accepts a beginning, without case, so "ann" may pick "Anna". Text that matches
    // no entry is only put into the field.
    if (m_accountBox.SelectString(text) == CB_ERR) {
      m_accountBox.SetEditText(text);
    } else {
      // Called directly because a selection made by code does not send CBN_SELCHANGE on Windows;
      // without it the password and the check boxes would still belong to the previous account.
      OnAccountSelected();
    }
  }
  m_focusCountdown = 6;
  SetTimer(kFocusTimer, 700);
}

// The login dialog's saved accounts: loading them, the account box (filling, choosing,
// completing typed text, the delete button) and the password box's change handling.
namespace {

// The fields of a saved account record that the dialog reads.
struct SavedAccount {
  QString account;
  QByteArray digest;
  // 1 is online, kept when the record has no cState.
  BYTE state = 1;
  BOOL savePassword = FALSE;
  BOOL autoLogin = FALSE;
};

// Takes a null record as well: whatever is missing or cannot be read keeps its default, so the
// result of Record can be passed in unchecked.
SavedAccount ReadRecord(IBaseData* record) {
  SavedAccount saved;
  if (!record) return saved;
  (void)BaseData::GetStr(record, u"bsAccount", saved.account);
  CBuffer digest;
  if (BaseData::GetMem(record, u"bufAccountPassW", digest)) saved.digest = digest.ToByteArray();
  BYTE state = 0;
  if (SUCCEEDED(record->GetByte(u"cState", &state))) saved.state = state;
  (void)record->GetBool(u"boolSaveAccountPassW", &saved.savePassword);
  (void)record->GetBool(u"boolAutoLogin", &saved.autoLogin);
  return saved;
}

}  // namespace

// Reads the options first, then the list. 0 means the list was rebuilt; -1 stands for a missing
// manager or array, -2 for missing options. Callers ignore the result and go by AccountCount.
int CLoginDlg::LoadAccounts() {
  const ComPtr<ILoginAccountMgr> accounts = m_services->AccountMgr();
  if (!accounts) return -1;
  ComPtr<IBaseData> options;
  if (FAILED(accounts->GetConfig(options.Put())) || !options) return -2;
  BOOL savePassword = FALSE;
  BOOL autoLogin = FALSE;
  (void)options->GetBool(u"boolSaveAccountPassW", &savePassword);
  (void)options->GetBool(u"boolAutoLogin", &autoLogin);
  // One option alone is not enough, because an automatic sign-in needs a stored digest. The flags
  // are only raised here, not lowered.
  if (savePassword && autoLogin) {
    m_automatic = TRUE;
    m_autoAtLogin = TRUE;
  }
  // Emptied before the new array is made, so a failure there leaves no accounts. The earlier
  // returns, in contrast, keep the previous list.
  m_accounts.reset();
  m_accountCount = 0;
  if (!BaseData::CreateArray(m_accounts.Put())) return -1;
  (void)accounts->GetAccountList(m_accounts.get());
  UINT count = 0;
  if (SUCCEEDED(m_accounts->GetCount(&count))) m_accountCount = int(count);
  return 0;
}

int CLoginDlg::AccountCount() const { return m_accounts ? m_accountCount : 0; }

// Gives an empty pointer for an index out of range or a failed read; OnAccountSelected counts on
// that when nothing is selected.
ComPtr<IBaseData> CLoginDlg::Record(int index) const {
  ComPtr<IBaseData> result;
  if (!m_accounts || index < 0 || index >= m_accountCount) return result;
  if (FAILED(m_accounts->GetData(UINT(index), result.Put()))) result.reset();
  return result;
}

void CLoginDlg::SetCheck(int id, BOOL on) {
  if (auto* box = dynamic_cast<CButton*>(GetDlgItem(id))) box->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CLoginDlg::IsChecked(int id) {
  auto* box = dynamic_cast<CButton*>(GetDlgItem(id));
  return box && box->GetCheck() == BST_CHECKED;
}

// Setting the text tells the change handler, as the system's edit does.
void CLoginDlg::SetPasswordText(const QString& text) {
  if (m_passwordBox.m_hWnd) m_passwordBox.SetWindowText(text);
  OnPasswordChanged();
}

void CLoginDlg::ExchangeFromControls() {
  m_account = m_accountBox.GetEditText();
  // The prompt an empty box shows is no account.
  if (m_accountCount == 0 && m_placeholderShown && m_account == m_services->Text(u"Input_Account_Promote"_s))
    m_account.clear();
  m_password = m_passwordBox.GetWindowText();
}

void CLoginDlg::ExchangeToControls() {
  m_accountBox.SetEditText(m_account);
  SetPasswordText(m_password);
}

void CLoginDlg::FillAccountBox() {
  SetCheck(kIdRememberPassword, FALSE);
  SetCheck(kIdAutoLogin, FALSE);
  m_accountBox.ResetContent();
  m_accountList.clear();
  SetPasswordText(QString());
  const int count = AccountCount();
  // The last record becomes row 0: records A, B, C give the rows C, B, A. m_accountList grows in
  // the same order, so row numbers index it directly, and unreadable records still take a row to
  // keep the numbers in step.
  for (int i = count - 1; i >= 0; --i) {
    const SavedAccount saved = ReadRecord(Record(i).get());
    if (i == count - 1) {
      m_accountBox.InsertString(0, saved.account);
      m_accountBox.SetCurSel(0);
      m_account = saved.account;
      SetStatus(saved.state);
      m_accountLength = int(saved.account.size());
      if (saved.savePassword) {
        SetCheck(kIdRememberPassword, TRUE);
        m_storedDigest = saved.digest;
        SetPasswordText(m_services->Text(u"MemberPsw"_s));
        // Set after the text, because SetPasswordText calls OnPasswordChanged, which clears the
        // flag.
        m_rememberedInUse = TRUE;
      } else {
        m_rememberedInUse = FALSE;
      }
      if (saved.autoLogin) SetCheck(kIdAutoLogin, TRUE);
    } else {
      m_accountBox.AddString(saved.account);
    }
    m_accountList.push_back(saved.account);
    m_passwordBox.SetFocus();
    m_passwordBox.SetSel(int(m_passwordBox.GetWindowText().size()), -1);
  }
  if (count == 0) ShowAccountPrompt(TRUE);
}

CPoint CLoginDlg::CursorPosition() const {
  const QPoint position = QCursor::pos();
  return {position.x(), position.y()};
}

void CLoginDlg::OnAccountSelected() {
  const int index = m_accountBox.GetCurSel();
  const int count = AccountCount();
  m_password.clear();
  // Reverses the order of FillAccountBox: with 3 accounts row 0 is record 2. Without a selection
  // the index is -1, the number becomes 3, Record finds nothing, and record 0 is taken instead.
  ComPtr<IBaseData> chosen = Record(count - 1 - index);
  if (!chosen && count > 0) chosen = Record(0);
  const SavedAccount saved = ReadRecord(chosen.get());
  SetStatus(saved.state);
  // Both are needed. A record marked for saving but lacking a digest shows its check mark below,
  // yet leaves the password field empty.
  const bool remembered = saved.savePassword && !saved.digest.isEmpty();
  if (remembered) {
    SetCheck(kIdRememberPassword, TRUE);
    m_storedDigest = saved.digest;
    SetPasswordText(m_services->Text(u"MemberPsw"_s));
    m_rememberedInUse = TRUE;
  }
  SetCheck(kIdAutoLogin, saved.autoLogin);
  if (!remembered) {
    // Without a digest of its own the account must not sign in with the previous one's.
    SetPasswordText(QString());
    SetCheck(kIdRememberPassword, saved.savePassword);
    Wipe(m_storedDigest);
    m_rememberedInUse = FALSE;
  }
  m_account = saved.account;
  m_accountLength = int(saved.account.size());

  // A choice made while the mouse is over the entry's delete picture asks for deletion.
  CPoint cursor = CursorPosition();
  ScreenToClient(&cursor);
  CRect box;
  m_accountBox.GetWindowRect(&box);
  ScreenToClient(&box);
  // The zone is 20 pixels wide, more than the 9 of the picture: with the box's right edge at 250,
  // x from 231 to 249 counts. The index check keeps a missing selection away from m_accountList.
  if (box.right - 20 < cursor.x && cursor.x < box.right && index >= 0 && size_t(index) < m_accountList.size()) {
    m_accountToDelete = m_accountList[size_t(index)];
    // Posted rather than sent: the question is modal and the box is refilled after it, which
    // should not happen while the box is still reporting its selection.
    PostMessage(WM_LOGIN_DELETEACCOUNT);
  }
}

void CLoginDlg::OnAccountTyped() {
  ExchangeFromControls();
  // Completing here would undo the erasing: with "a" typed and "nna" completed, Backspace removes
  // the tail, and the remaining "a" would at once become "anna" again.
  if (m_accountBox.IsErasingKeyDown()) {
    SetPasswordText(QString());
    SetCheck(kIdRememberPassword, FALSE);
    SetCheck(kIdAutoLogin, FALSE);
    m_accountBox.Invalidate();
    return;
  }
  const QString typed = m_account;
  // The last record is tried first and the first match wins. Empty text matches every account and
  // so must not be completed.
  for (int i = AccountCount() - 1; i >= 0 && !typed.isEmpty(); --i) {
    const SavedAccount saved = ReadRecord(Record(i).get());
    if (!saved.account.startsWith(typed, Qt::CaseSensitive)) continue;
    m_account = saved.account;
    SetStatus(saved.state);
    const bool remembered = saved.savePassword && !saved.digest.isEmpty();
    if (remembered) {
      SetCheck(kIdRememberPassword, TRUE);
      m_password = m_services->Text(u"MemberPsw"_s);
    }
    ExchangeToControls();
    // ExchangeToControls has just set the password text and thereby cleared the flag, so it can
    // only be raised after that call.
    if (remembered) m_rememberedInUse = TRUE;
    // Selects just the completed tail: for "an" and the account "anna" the selection starts at 2,
    // so typing on replaces "na".
    m_accountBox.SetEditSel(int(typed.size()), -1);
    m_storedDigest = saved.digest;
    return;
  }
  SetPasswordText(QString());
  SetCheck(kIdRememberPassword, FALSE);
  SetCheck(kIdAutoLogin, FALSE);
  Invalidate();
}

void CLoginDlg::OnPasswordChanged() {
  if (m_rememberedInUse && m_ready) m_rememberedInUse = FALSE;
  m_automatic = FALSE;
  if (m_hWnd) Invalidate();
}

void CLoginDlg::OnDeleteRequest() {
  bool found = false;
  // The message was posted, so the list may have changed since; the account is searched again by
  // name.
  for (int i = AccountCount() - 1; i >= 0 && !found; --i)
    found = ReadRecord(Record(i).get()).account == m_accountToDelete;
  if (!found) return;
  CDleAccountDlg question(m_services);
  question.SetAccount(m_accountToDelete);
  if (m_services->RunModal(question) != IDOK) return;
  (void)LoadAccounts();
  // Setting the password text in here also lowers m_automatic, which LoadAccounts may have raised;
  // otherwise the next press of the login button would skip the controls.
  FillAccountBox();
}

// The login dialog's sign-in: the command-line and automatic sign-in, the login button's
// routine, the call of Kernel's IM centre, the signing-in state and Kernel's answer.
namespace {

constexpr DWORD kRetCodeUpgradeQuit = 6;
constexpr DWORD kRetCodeRefused = 7;
constexpr DWORD kServerPasswordError = 0x80005;
constexpr DWORD kServerPasswordExpired = 0x8000D;

// The text key of a server refusal; null for codes without their own text.
const char16_t* ServerCodeKey(DWORD code) {
  // The expired password has its text key here; other codes are looked up by ServerRefusalKey.
  return code == kServerPasswordExpired ? u"Login_PwdExpire" : ServerRefusalKey(code);
}

}  // namespace

// A command-line or automatic sign-in that could not be started: the dialog shows itself
// with the account box filled and says so.
void CLoginDlg::FailedToStart() {
  m_startedAutomatically = FALSE;
  FillAccountBox();
  ShowWindow(SW_SHOW);
}

// Tries the command line first, then the stored automatic sign-in. FALSE means that nothing was
// tried and the caller fills the box; TRUE means an attempt was made and its failure, if any,
// already reported.
BOOL CLoginDlg::StartSignIn() {
  const QStringList arguments = m_services->Arguments();
  const std::optional<QString> account = ArgumentValue(arguments, u"/account"_s);
  if (account && HasArgument(arguments, u"/sig"_s)) {
    // The boxes have to be set before CallLogin, which reads them to learn what to remember.
    SetCheck(kIdRememberPassword, TRUE);
    SetCheck(kIdAutoLogin, TRUE);
    SetPasswordText(m_services->Text(u"MemberPsw"_s));
    // The digest comes over standard input: on the command line every user could read it.
    QByteArray line = m_services->ReadSignatureLine();
    QString digits = QString::fromLatin1(line).toLower();
    std::optional<QByteArray> digest = DecodeSignature(digits);
    Wipe(line);
    Wipe(digits);
    m_account = *account;
    m_startedAutomatically = TRUE;
    // Text that is not exactly 32 hexadecimal digits gives no digest, and the centre then receives
    // a null pointer.
    const HRESULT result = CallLogin(*account, digest ? &*digest : nullptr);
    if (digest) Wipe(*digest);
    if (FAILED(result)) {
      FailedToStart();
      ReportCallResult(result);
    } else {
      m_services->SetStatusLine(*account);
    }
    return TRUE;
  }
  if (!m_automatic) return FALSE;

  bool found = false;
  for (int i = AccountCount() - 1; i >= 0 && !found; --i) {
    const ComPtr<IBaseData> saved = Record(i);
    BOOL autoLogin = FALSE;
    // A record that is missing or whose mark cannot be read counts as not marked, and the search
    // goes on to the next older one.
    if (!saved || FAILED(saved->GetBool(u"boolAutoLogin", &autoLogin)) || !autoLogin) continue;
    found = true;
    (void)BaseData::GetStr(saved.get(), u"bsAccount", m_account);
    CBuffer digest;
    m_storedDigest = BaseData::GetMem(saved.get(), u"bufAccountPassW", digest) ? digest.ToByteArray() : QByteArray();
    BYTE state = 0;
    if (SUCCEEDED(saved->GetByte(u"cState", &state))) m_status = state;
  }
  // Without an account marked for it there is nothing to sign in with: the user chooses.
  if (!found) return FALSE;
  m_accountBox.SetEditText(m_account);
  SetCheck(kIdRememberPassword, TRUE);
  SetCheck(kIdAutoLogin, TRUE);
  // This clears m_automatic through OnPasswordChanged; CallLogin raises it again from the check
  // box set just above.
  SetPasswordText(m_services->Text(u"MemberPsw"_s));
  // A copy is wiped after the call. Wipe detaches it first, so m_storedDigest stays available for
  // a later attempt.
  QByteArray digest = m_storedDigest;
  m_startedAutomatically = TRUE;
  const HRESULT result = CallLogin(m_account, digest.isEmpty() ? nullptr : &digest);
  Wipe(digest);
  if (FAILED(result)) {
    FailedToStart();
    ReportCallResult(result);
  } else {
    m_services->SetStatusLine(m_account);
  }
  return TRUE;
}

std::optional<QString> CLoginDlg::CheckInput() const {
  if (m_account.isEmpty()) return m_services->Text(u"UinIsNull"_s);
  if (m_password.isEmpty()) return m_services->Text(u"PswInvalid"_s);
  if (m_password.size() < 6) return m_services->Text(u"PswLack"_s);
  return std::nullopt;
}

void CLoginDlg::ShowPrompt(const QString& text) {
  m_promptLine.SetWindowText(text);
  m_promptLine.ShowWindow(SW_SHOW);
  m_promptLine.Invalidate();
}

void CLoginDlg::LoginRoutine() {
  // In automatic mode the members already hold the account, and the controls are neither read nor
  // checked.
  if (!m_automatic) ExchangeFromControls();
  // " Anna " is sent as "anna".
  m_account = m_account.trimmed().toLower();
  if (!m_automatic) {
    if (const std::optional<QString> problem = CheckInput()) {
      ShowPrompt(*problem);
      return;
    }
  }
  QByteArray digest = m_rememberedInUse ? m_storedDigest : PasswordDigest(m_password);
  const HRESULT result = CallLogin(m_account, digest.isEmpty() ? nullptr : &digest);
  Wipe(digest);
  ReportCallResult(result);
  if (SUCCEEDED(result)) {
    // Success only means that the request was accepted. The outcome comes later through
    // OnLoginResult, which lifts this state again on a failure.
    SetSigningIn(TRUE);
    m_services->SetStatusLine(m_account);
  }
}

// Common end of all three ways to sign in. It notes the check boxes as they are now, because they
// may be reset before the answer comes, and passes m_callback, through which the answer reaches
// OnLoginResult.
HRESULT CLoginDlg::CallLogin(const QString& account, const QByteArray* digest) {
  m_promptLine.ShowWindow(SW_HIDE);
  m_rememberAtLogin = IsChecked(kIdRememberPassword);
  m_autoAtLogin = IsChecked(kIdAutoLogin);
  m_automatic = m_autoAtLogin;
  const ComPtr<IIMCenter> center = m_services->ImCenter();
  if (!center) return E_FAIL;
  // The centre reads 16 bytes: a digest of another size is no digest.
  const BYTE* bytes =
      digest && digest->size() == kDigestSize ? reinterpret_cast<const BYTE*>(digest->constData()) : nullptr;
  BStr text(account);
  return center->Login(text.get(), bytes, m_status, m_subStatus, FALSE, m_callback.get());
}

void CLoginDlg::ShowAlreadySignedIn() {
  CTextTemplate text;
  text.values[u"ACCOUNT"_s] = m_account;
  m_services->Notice(this, text.Expand(m_services->Text(u"LoginFailed_AlreadyLogin"_s)));
}

// Covers only the immediate result of the call; a later refusal is handled in OnLoginResult.
void CLoginDlg::ReportCallResult(HRESULT result) {
  if (result == kAccountRunning)
    ShowAlreadySignedIn();
  else if (FAILED(result))
    m_services->Notice(this, m_services->Text(u"LoginFailed"_s));
}

void CLoginDlg::SetSigningIn(BOOL signingIn) {
  m_signingIn = signingIn;
  SetSigningInControls(signingIn);
  if (m_hWnd) Invalidate();
}

void CLoginDlg::SetSigningInControls(BOOL signingIn) {
  // Without a window there are no controls to switch; m_signingIn is set by the caller all the
  // same.
  if (!m_hWnd) return;
  const int show = signingIn ? SW_HIDE : SW_SHOW;
  for (CWnd* control : std::initializer_list<CWnd*>{&m_accountBox, &m_passwordBox, &m_statusButton, &m_registerLinkWnd,
                                                    &m_passwordLinkWnd, &m_rememberPassword, &m_accountLabel,
                                                    &m_passwordLabel, &m_loginButton})
    control->ShowWindow(show);
  if (signingIn) {
    m_autoLogin.ShowWindow(SW_HIDE);
    m_extra.ShowWindow(SW_HIDE);
    m_animation.MoveWindow(CRect(90, 200, 238, 308));
    if (m_animation.OpenFile(lookkit::SkinPath(u"Login\\logining.gif"_s))) m_animation.Play();
    m_animation.ShowWindow(SW_SHOW);
  } else {
    m_animation.Close();
    m_animation.ShowWindow(SW_HIDE);
  }
}

HRESULT CLoginDlg::StoreOptions(BOOL savePassword, BOOL autoLogin) {
  const ComPtr<ILoginAccountMgr> accounts = m_services->AccountMgr();
  if (!accounts) return E_FAIL;
  ComPtr<IBaseData> options;
  if (!BaseData::CreateData(options.Put())) return E_OUTOFMEMORY;
  options->SetBool(u"boolSaveAccountPassW", savePassword);
  options->SetBool(u"boolAutoLogin", autoLogin);
  // The user is told, but the function still returns S_OK: options that could not be stored do not
  // change the outcome of the sign-in.
  if (FAILED(accounts->SetConfig(options.get()))) m_services->Notice(this, u"设置失败！"_s);
  return S_OK;
}

HRESULT CLoginDlg::OnLoginResult(LONG code, IBaseData* result) {
  if (code != CallbackResult::Success) {
    // FillAccountBox overwrites m_account with the last saved account, so the one just tried is
    // kept and put back for the next attempt.
    const QString account = m_account;
    (void)LoadAccounts();
    FillAccountBox();
    m_account = account;
    m_accountBox.SetEditText(m_account);
    // Also ends the use of a stored digest, so after a failure the password has to be typed again.
    SetPasswordText(QString());
    m_passwordBox.SetFocus();
    SetSigningIn(FALSE);
  }
  switch (code) {
    case CallbackResult::Success:
      // The automatic option is the one noted when the call was made, while the remember option is
      // read from its box now.
      return StoreOptions(IsChecked(kIdRememberPassword), m_autoAtLogin);
    case CallbackResult::Failed:
      m_services->HideProgressPanel();
      ShowWindow(SW_SHOW);
      return S_OK;
    case CallbackResult::ServerError: {
      m_services->HideProgressPanel();
      DWORD retCode = 0;
      // result may be null; a code that cannot be read falls through to the general message below.
      const bool known = result && SUCCEEDED(result->GetDword(u"@CallbackResult_dwRetCode", &retCode));
      // Returns before ShowWindow, so this code neither shows the dialog nor raises a message.
      if (known && retCode == kRetCodeUpgradeQuit) return S_OK;
      ShowWindow(SW_SHOW);
      if (known && retCode == kRetCodeRefused) return OnServerRefusal(result);
      QString prompt;
      if (result) (void)BaseData::GetStr(result, u"@CallbackResult_strFailPrompt", prompt);
      m_services->Notice(this, prompt.isEmpty() ? m_services->Text(u"LoginFailed"_s) : prompt);
      return S_OK;
    }
    case CallbackResult::TimeOut:
      ShowWindow(SW_SHOW);
      m_services->HideProgressPanel();
      return S_OK;
    case CallbackResult::Cancelled:
      ShowWindow(SW_SHOW);
      return S_OK;
    case -7:
      ShowAlreadySignedIn();
      return S_OK;
    default:
      // An outcome without its own handling still tells the user the sign-in failed.
      ShowWindow(SW_SHOW);
      m_services->Notice(this, m_services->Text(u"LoginFailed"_s));
      return E_FAIL;
  }
}

// Needs a non-null result; OnLoginResult calls it only after reading a code from it.
HRESULT CLoginDlg::OnServerRefusal(IBaseData* result) {
  DWORD serverCode = 0;
  const char16_t* key = nullptr;
  if (SUCCEEDED(result->GetDword(u"ServerRetCode", &serverCode))) key = ServerCodeKey(serverCode);
  // The server's own words stand in for a refusal without a text of ours.
  QString serverText;
  (void)BaseData::GetStr(result, u"@CallbackResult_strFailPrompt", serverText);
  QString text = key ? m_services->Text(QString::fromUtf16(key)) : QString();
  // The text is chosen in three steps: our own for the code, then the server's, then the general
  // failure text. An own key whose text is empty also falls through.
  if (text.isEmpty()) text = serverText.isEmpty() ? m_services->Text(u"LoginFailed"_s) : serverText;
  if (!key) {
    ShowPrompt(text);
    return E_FAIL;
  }
  if (serverCode == kServerPasswordExpired) {
    ShowPrompt(QString());
    m_services->Notice(this, text);
    m_services->OpenPasswordChange(m_account);
    return S_OK;
  }
  // Turning both stored options off keeps the next start from repeating the sign-in with the same
  // refused digest, since LoadAccounts asks for both of them.
  if (serverCode == kServerPasswordError && IsChecked(kIdAutoLogin)) {
    if (!m_services->AccountMgr()) return E_FAIL;
    (void)StoreOptions(FALSE, FALSE);
    SetCheck(kIdAutoLogin, FALSE);
    SetCheck(kIdRememberPassword, FALSE);
  }
  ShowPrompt(text);
  return S_OK;
}
