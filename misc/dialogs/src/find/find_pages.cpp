/*
 * Sets up child dialogs that hold the input fields of a find and leave Enter and Escape to their
 * parent. The base class passes the keys up, and passes the focus down to the field that the
 * derived page names in FirstField. The derived pages create their controls in OnInitDialog, after
 * the base class has run its own.
 */
#include "find/find_pages.h"

#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
constexpr CSize kPageSize{360, 90};
}  // namespace

CFindPage::CFindPage(UINT templateId) : CCorlorDlg(templateId, nullptr) {
  m_templateSize = kPageSize;
  m_templateStyle = WS_CHILD;
}

BOOL CFindPage::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    if (CWnd* parent = GetParent()) (void)parent->SendMessage(WM_KEYDOWN, msg->wParam, 0);
    // TRUE ends the message here, so neither key reaches the edit field or the dialog's own
    // handling, even when there is no parent.
    return TRUE;
  }
  return CCorlorDlg::PreTranslateMessage(msg);
}

LRESULT CFindPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFOCUS) {
    (void)FirstField().SetFocus();
    return 0;
  }
  return CCorlorDlg::WindowProc(message, wParam, lParam);
}

CExactFindPage::CExactFindPage() : CFindPage(kExactFindTemplate) {}

BOOL CExactFindPage::OnInitDialog() {
  CFindPage::OnInitDialog();
  (void)m_account.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(90, 20, 300, 42), this, kIdAccount);
  m_account.SetLimitText(kAccountLimit);
  m_account.SetWindowText(QString());
  m_account.SetInputPromote(DOR::LoadStringW(u"Find_Input_ID"_s));
  (void)m_account.SetFocus();
  // FALSE tells the dialog manager that the focus is already set; with TRUE it would choose a
  // control itself.
  return FALSE;
}

CFindByNamePage::CFindByNamePage() : CFindPage(kFindByNameTemplate) {}

BOOL CFindByNamePage::OnInitDialog() {
  CFindPage::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_name.Create(child | ES_AUTOHSCROLL, CRect(90, 8, 300, 30), this, kIdName);
  m_name.SetLimitText(kNameLimit);
  m_name.SetInputPromote(DOR::LoadStringW(u"Find_Input_Name"_s));
  (void)m_sex.Create(child | CBS_DROPDOWNLIST, CRect(90, 36, 190, 200), this, kIdSex);
  (void)m_years.Create(child | CBS_DROPDOWNLIST, CRect(90, 62, 300, 220), this, kIdYears);
  const QString any = DOR::LoadStringW(u"Condition_Ignore"_s);
  // The order carries meaning: the index is later used as the sex value, 0 any, 1 male, 2 female.
  for (const QString& text : {any, u"男"_s, u"女"_s}) (void)m_sex.AddString(text);
  (void)m_years.AddString(any);
  // After "any" at 0 these texts become entries 1 to 4, which must stay in step with the cases of
  // StockYearsOf.
  for (const QString& range : {DOR::LoadStringW(u"Stock_Range_0"_s), DOR::LoadStringW(u"Stock_Range_1"_s),
                               DOR::LoadStringW(u"Stock_Range_2"_s), DOR::LoadStringW(u"Stock_Range_3"_s)})
    (void)m_years.AddString(range);
  (void)m_sex.SetCurSel(0);
  (void)m_years.SetCurSel(0);
  return TRUE;
}

// Keeps the choices in members, which start at 0 like the selections made in OnInitDialog, so both
// agree before the first change.
BOOL CFindByNamePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == CBN_SELCHANGE) {
    if (LOWORD(wParam) == kIdSex) m_sexIndex = m_sex.GetCurSel();
    if (LOWORD(wParam) == kIdYears) m_yearsIndex = m_years.GetCurSel();
    return TRUE;
  }
  return CFindPage::OnCommand(wParam, lParam);
}

}  // namespace sundrix::dialogs
