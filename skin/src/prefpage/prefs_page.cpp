/*
 * Gives preference pages their shared font, colours and key handling, with default OnApply and
 * UpdateInfo that just report success. Keys pass through PreTranslateMessage before the dialog
 * sees them, while erasing and control colours both use kBackground, so labels blend into the
 * page.
 */
#include "lookkit/prefs_page.h"

using namespace Qt::StringLiterals;

namespace {

// The stock null brush: paints nothing.
const CBrush* NullBrush() {
  static const CBrush brush;
  return &brush;
}

}  // namespace

CSAPrefsSubDlg::CSAPrefsSubDlg() : CSAPrefsSubDlg(0, nullptr) {}

CSAPrefsSubDlg::CSAPrefsSubDlg(UINT templateId, CWnd*) : CDialog(templateId, nullptr), m_id(templateId) {
  m_font.CreateFont(9, 0, 0, 90, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  m_brush.CreateSolidBrush(kBackground);
  m_templateStyle = WS_CHILD;
}

CSAPrefsSubDlg::~CSAPrefsSubDlg() = default;

void CSAPrefsSubDlg::EditLimitText(UINT controlId, int limit) {
  if (CWnd* control = GetDlgItem(int(controlId))) control->SendMessage(EM_LIMITTEXT, WPARAM(limit), 0);
}

void CSAPrefsSubDlg::EnableDlgItem(UINT controlId, BOOL enable) {
  if (CWnd* control = GetDlgItem(int(controlId))) control->EnableWindow(enable);
}

BOOL CSAPrefsSubDlg::OnApply(IBaseData*) { return TRUE; }

HRESULT CSAPrefsSubDlg::UpdateInfo() { return 0; }

BOOL CSAPrefsSubDlg::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (dc) dc->FillSolidRect(client, kBackground);
  return TRUE;
}

BOOL CSAPrefsSubDlg::OnInitDialog() {
  // Set before the base initialisation, so that code run from there already finds the page's font.
  SetFont(&m_font, TRUE);
  return CDialog::OnInitDialog();
}

BOOL CSAPrefsSubDlg::PreTranslateMessage(MSG* msg) {
  // Swallowed here, since the stock dialog would take Escape as cancel and close the page on its
  // own.
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    CWnd* focus = GetFocus();
    // The class name is tested as well because other control classes use the same style bit for
    // something else.
    if (focus && IsChild(focus) && (focus->GetStyle() & ES_WANTRETURN) &&
        focus->GetClassName().compare(u"EDIT"_s, Qt::CaseInsensitive) == 0) {
      // Returning TRUE stops the translation that would have produced this WM_CHAR, so it is sent
      // by hand; VK_RETURN and the carriage return character are both 13.
      focus->SendMessage(WM_CHAR, msg->wParam, msg->lParam);
      return TRUE;
    }
    // Enter never presses the default button of a page.
    return FALSE;
  }
  return CDialog::PreTranslateMessage(msg);
}

const CBrush* CSAPrefsSubDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  if (!dc) return nullptr;
  switch (kind) {
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
      dc->SetBkMode(TRANSPARENT);
      dc->SetTextColor(RGB(50, 65, 115));
      dc->SetBkColor(kBackground);
      return NullBrush();
    case CTLCOLOR_STATIC:
      dc->SetTextColor(RGB(9, 22, 47));
      // Read-only edits keep their standard background.
      if (control && control->GetClassName() == u"Edit"_s) return nullptr;
      dc->SetBkMode(TRANSPARENT);
      dc->SetBkColor(kBackground);
      return &m_brush;
    default:
      return nullptr;
  }
}

LRESULT CSAPrefsSubDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
  return CDialog::WindowProc(message, wParam, lParam);
}
