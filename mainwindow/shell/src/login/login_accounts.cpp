// The login dialog's saved accounts: loading them, the account box (filling, choosing,
// completing typed text, the delete button) and the password box's change handling.
#include <QCursor>

#include "interfaces/login_account.h"
#include "login/delete_account_dlg.h"
#include "login/login_digest.h"
#include "login/login_dlg.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;
using namespace homedeck::login;

namespace {

// The fields of a saved account record that the dialog reads.
struct SavedAccount {
  QString account;
  QByteArray digest;
  BYTE state = 1;
  BOOL savePassword = FALSE;
  BOOL autoLogin = FALSE;
};

// Works for a null record too: a field that is missing or cannot be read keeps the default from
// SavedAccount, so callers may pass on whatever record() returns without a check.
SavedAccount readRecord(IBaseData* record) {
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

// Returns 0 when the list was rebuilt, -1 without a manager or an array, -2 without options. The
// returns before the reset leave the previous list and count as they were.
int CLoginDlg::loadAccounts() {
  const ComPtr<ILoginAccountMgr> accounts = m_services->accountMgr();
  if (!accounts) return -1;
  ComPtr<IBaseData> options;
  if (FAILED(accounts->GetConfig(options.put())) || !options) return -2;
  BOOL savePassword = FALSE;
  BOOL autoLogin = FALSE;
  (void)options->GetBool(u"boolSaveAccountPassW", &savePassword);
  (void)options->GetBool(u"boolAutoLogin", &autoLogin);
  // Both options are needed. The flag is only raised here; onPasswordChanged lowers it.
  if (savePassword && autoLogin) {
    m_automatic = TRUE;
    m_autoAtLogin = TRUE;
  }
  m_accounts.reset();
  m_accountCount = 0;
  if (!BaseData::CreateArray(m_accounts.put())) return -1;
  (void)accounts->GetAccountList(m_accounts.get());
  UINT count = 0;
  if (SUCCEEDED(m_accounts->GetCount(&count))) m_accountCount = int(count);
  return 0;
}

int CLoginDlg::accountCount() const { return m_accounts ? m_accountCount : 0; }

// An index out of range or a failed read gives an empty pointer. onAccountSelected relies on this
// when the box has no selection.
ComPtr<IBaseData> CLoginDlg::record(int index) const {
  ComPtr<IBaseData> result;
  if (!m_accounts || index < 0 || index >= m_accountCount) return result;
  if (FAILED(m_accounts->GetData(UINT(index), result.put()))) result.reset();
  return result;
}

void CLoginDlg::setCheck(int id, BOOL on) {
  if (auto* box = dynamic_cast<CButton*>(GetDlgItem(id))) box->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CLoginDlg::isChecked(int id) {
  auto* box = dynamic_cast<CButton*>(GetDlgItem(id));
  return box && box->GetCheck() == BST_CHECKED;
}

// Setting the text tells the change handler, as the system's edit does.
void CLoginDlg::setPasswordText(const QString& text) {
  if (m_passwordBox.m_hWnd) m_passwordBox.SetWindowText(text);
  onPasswordChanged();
}

void CLoginDlg::exchangeFromControls() {
  m_account = m_accountBox.GetEditText();
  // The prompt an empty box shows is no account.
  if (m_accountCount == 0 && m_placeholderShown && m_account == m_services->text(u"Input_Account_Promote"_s))
    m_account.clear();
  m_password = m_passwordBox.GetWindowText();
}

void CLoginDlg::exchangeToControls() {
  m_accountBox.SetEditText(m_account);
  setPasswordText(m_password);
}

void CLoginDlg::fillAccountBox() {
  setCheck(kIdRememberPassword, FALSE);
  setCheck(kIdAutoLogin, FALSE);
  m_accountBox.ResetContent();
  m_accountList.clear();
  setPasswordText(QString());
  const int count = accountCount();
  // Runs from the last record to the first, so records A, B, C become the rows C, B, A.
  // m_accountList is filled in the same order, which lets a row number index it directly. A record
  // that cannot be read still takes a row, and the numbering holds.
  for (int i = count - 1; i >= 0; --i) {
    const SavedAccount saved = readRecord(record(i).get());
    if (i == count - 1) {
      m_accountBox.InsertString(0, saved.account);
      m_accountBox.SetCurSel(0);
      m_account = saved.account;
      setStatus(saved.state);
      m_accountLength = int(saved.account.size());
      if (saved.savePassword) {
        setCheck(kIdRememberPassword, TRUE);
        m_storedDigest = saved.digest;
        setPasswordText(m_services->text(u"MemberPsw"_s));
        // Has to follow setPasswordText, which calls onPasswordChanged and clears this flag once
        // the dialog is ready.
        m_rememberedInUse = TRUE;
      } else {
        m_rememberedInUse = FALSE;
      }
      if (saved.autoLogin) setCheck(kIdAutoLogin, TRUE);
    } else {
      m_accountBox.AddString(saved.account);
    }
    m_accountList.push_back(saved.account);
    m_passwordBox.SetFocus();
    m_passwordBox.SetSel(int(m_passwordBox.GetWindowText().size()), -1);
  }
  if (count == 0) showAccountPrompt(TRUE);
}

CPoint CLoginDlg::CursorPosition() const {
  const QPoint position = QCursor::pos();
  return {position.x(), position.y()};
}

void CLoginDlg::onAccountSelected() {
  const int index = m_accountBox.GetCurSel();
  const int count = accountCount();
  m_password.clear();
  // Turns the row back into a record number: with 3 accounts row 0 is record 2 and row 2 is record
  // 0. With no selection the index is -1, which asks for record 3, gets nothing and falls back to
  // record 0.
  ComPtr<IBaseData> chosen = record(count - 1 - index);
  if (!chosen && count > 0) chosen = record(0);
  const SavedAccount saved = readRecord(chosen.get());
  setStatus(saved.state);
  // A record marked for saving but without a digest counts as not remembered: the check box still
  // shows the mark, yet the password has to be typed.
  const bool remembered = saved.savePassword && !saved.digest.isEmpty();
  if (remembered) {
    setCheck(kIdRememberPassword, TRUE);
    m_storedDigest = saved.digest;
    setPasswordText(m_services->text(u"MemberPsw"_s));
    m_rememberedInUse = TRUE;
  }
  setCheck(kIdAutoLogin, saved.autoLogin);
  if (!remembered) {
    // Without a digest of its own the account must not sign in with the previous one's.
    setPasswordText(QString());
    setCheck(kIdRememberPassword, saved.savePassword);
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
  // The zone is the last 20 pixels of the box: with a right edge at 250, x from 231 to 249 asks
  // for deletion. The choice itself has already taken effect by then.
  if (box.right - 20 < cursor.x && cursor.x < box.right && index >= 0 && size_t(index) < m_accountList.size()) {
    m_accountToDelete = m_accountList[size_t(index)];
    PostMessage(WM_LOGIN_DELETEACCOUNT);
  }
}

void CLoginDlg::onAccountTyped() {
  exchangeFromControls();
  // While text is being erased nothing may be completed, or the part just removed would come
  // straight back.
  if (m_accountBox.IsErasingKeyDown()) {
    setPasswordText(QString());
    setCheck(kIdRememberPassword, FALSE);
    setCheck(kIdAutoLogin, FALSE);
    m_accountBox.Invalidate();
    return;
  }
  const QString typed = m_account;
  for (int i = accountCount() - 1; i >= 0 && !typed.isEmpty(); --i) {
    const SavedAccount saved = readRecord(record(i).get());
    // The completion compares with case, so "An" does not find "anna"; of several matches the last
    // record wins.
    if (!saved.account.startsWith(typed, Qt::CaseSensitive)) continue;
    m_account = saved.account;
    setStatus(saved.state);
    const bool remembered = saved.savePassword && !saved.digest.isEmpty();
    if (remembered) {
      setCheck(kIdRememberPassword, TRUE);
      m_password = m_services->text(u"MemberPsw"_s);
    }
    exchangeToControls();
    if (remembered) m_rememberedInUse = TRUE;
    // Only the completed tail is selected: after typing "an" for "anna" the selection starts at 2,
    // and the next key replaces "na".
    m_accountBox.SetEditSel(int(typed.size()), -1);
    m_storedDigest = saved.digest;
    return;
  }
  setPasswordText(QString());
  setCheck(kIdRememberPassword, FALSE);
  setCheck(kIdAutoLogin, FALSE);
  Invalidate();
}

void CLoginDlg::onPasswordChanged() {
  if (m_rememberedInUse && m_ready) m_rememberedInUse = FALSE;
  m_automatic = FALSE;
  if (m_hWnd) Invalidate();
}

void CLoginDlg::onDeleteRequest() {
  bool found = false;
  // The request was posted, so the account is looked up again in the present list before the user
  // is asked.
  for (int i = accountCount() - 1; i >= 0 && !found; --i)
    found = readRecord(record(i).get()).account == m_accountToDelete;
  if (!found) return;
  CDleAccountDlg question(m_services);
  question.SetAccount(m_accountToDelete);
  if (m_services->runModal(question) != IDOK) return;
  (void)loadAccounts();
  // Besides the rows this sets the password text, which lowers m_automatic again if loadAccounts
  // has just raised it.
  fillAccountBox();
}
