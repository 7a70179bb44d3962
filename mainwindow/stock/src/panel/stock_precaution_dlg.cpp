/*
 * Builds the precaution form in code and keeps what OK last read. OnInitDialog creates and places
 * the controls, then clears them; OnCommand sends the OK button to OnOK, which copies the form
 * into m_read. The reset link reports through kMsgReset, which WindowProc turns into
 * ClearConditions. SetMode may be called before the window exists, but then it only stores the
 * mode.
 */
#include "panel/stock_precaution_dlg.h"

#include "lookkit/statics.h"
#include "port/ui/commctrl.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kRow = 30;

}  // namespace

CStockPrecautionDlg::CStockPrecautionDlg() : CDialog(kTemplateId), m_resetLink(std::make_unique<CHyperLink>()) {
  m_templateSize = CSize(kWidth, kHeight);
}

CStockPrecautionDlg::~CStockPrecautionDlg() {
  // The link is detached while the label it is attached to still has its window.
  if (m_resetLink) (void)m_resetLink->Detach();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CStockPrecautionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Centres the dialog: on a 1920 by 1080 screen its corner lands at (760, 390).
  MoveWindow((GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2, kWidth,
             kHeight);
  for (int i = 0; i < kConditions; ++i) {
    // Tops run 12, 42, 72, 102, 132, so the last edit ends at 154, clear of the text line at 170.
    const int top = 12 + kRow * i;
    m_checks[i].Create({}, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(16, top, 36, top + 20), this,
                       kFirstCheckId + UINT(i));
    m_edits[i].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, CRect(40, top, 200, top + 22),
                      this, kFirstEditId + UINT(i));
  }
  m_text.Create({}, WS_CHILD | WS_VISIBLE, CRect(16, 170, 380, 188), this, kTextId);
  m_secondText.Create({}, WS_CHILD | WS_VISIBLE, CRect(16, 192, 380, 210), this, kSecondTextId);
  m_resetLabel.Create(u"重置"_s, WS_CHILD | WS_VISIBLE, CRect(220, 12, 280, 30), this, kResetLinkId);
  m_combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(220, 42, 380, 200), this, kComboId);
  m_ok.Create(u"确定"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(200, 240, 280, 264), this, kOkId);
  m_second.Create(u"取消"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(290, 240, 370, 264), this,
                  kSecondButtonId);
  SetDefID(kOkId);

  // Hidden until a call of SetMode(0) finds the window created.
  m_resetLabel.ShowWindow(SW_HIDE);
  m_combo.ShowWindow(SW_HIDE);
  m_text.SetWindowText({});
  m_secondText.SetWindowText({});
  ClearConditions();
  if (m_resetLink->Attach(m_resetLabel.GetSafeHwnd(), -1)) {
    m_resetLink->SetCorlor(RGB(0, 0, 200), RGB(0, 0, 200), RGB(200, 200, 200));
    m_resetLink->SetNotify(1, kMsgReset, kResetLinkId);
  }
  return TRUE;
}

void CStockPrecautionDlg::SetMode(LONG mode) {
  m_mode = mode;
  // Another mode is only stored and leaves the controls as they are.
  if (mode != 0 || !GetSafeHwnd()) return;
  m_resetLabel.ShowWindow(SW_SHOW);
  m_combo.ShowWindow(SW_SHOW);
  m_text.ShowWindow(SW_HIDE);
}

void CStockPrecautionDlg::ClearConditions() {
  for (int i = 0; i < kConditions; ++i) {
    // The handle tests allow a call before the controls are created.
    if (m_checks[i].GetSafeHwnd()) m_checks[i].SetCheck(BST_UNCHECKED);
    if (m_edits[i].GetSafeHwnd()) m_edits[i].SetWindowText({});
  }
}

// OK reads the form and keeps the dialog open.
void CStockPrecautionDlg::OnOK() {
  // The base OnOK is not called, as it would end the dialog.
  for (int i = 0; i < kConditions; ++i) {
    m_read.checked[i] = m_checks[i].GetCheck() == BST_CHECKED;
    m_read.values[i] = m_edits[i].GetWindowText();
  }
}

BOOL CStockPrecautionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kOkId:
      OnOK();
      return TRUE;
    case kSecondButtonId:
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CStockPrecautionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgReset) {
    ClearConditions();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
