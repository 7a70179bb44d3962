#include "port/ui/dialog.h"

#include <QEventLoop>
#include <QWidget>

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}

CDialog::~CDialog() {
  if (m_modalLoop) m_modalLoop->quit();
}

BOOL CDialog::createWindow(DWORD extraStyle) {
  m_ended = false;
  const RECT rect{0, 0, m_templateSize.cx, m_templateSize.cy};
  if (!CreateEx(0, QStringLiteral("#32770"), GetWindowText(), (m_templateStyle & ~WS_VISIBLE) | extraStyle, rect,
                m_pParentWnd, m_templateId))
    return FALSE;
  if (!(m_templateStyle & WS_CHILD)) CenterWindow();
  Dispatch(WM_INITDIALOG, 0, 0);
  return m_hWnd ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd || !createWindow(0)) return -1;
  QEventLoop loop;
  if (!m_ended) {
    m_modalLoop = &loop;
    widget()->setWindowModality(Qt::ApplicationModal);
    ShowWindow(SW_SHOW);
    loop.exec();
    m_modalLoop = nullptr;
  }
  DestroyWindow();
  return m_result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_templateId = templateId;
  if (parent) m_pParentWnd = parent;
  if (!createWindow(0)) return FALSE;
  if (m_templateStyle & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

void CDialog::EndDialog(int result) {
  m_result = result;
  m_ended = true;
  if (m_modalLoop) m_modalLoop->quit();
  ShowWindow(SW_HIDE);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return FALSE;
  if (msg->wParam == VK_RETURN) {
    CWnd* button = GetDlgItem(int(m_defId));
    if (button && (!button->IsWindowVisible() || !button->IsWindowEnabled())) return TRUE;
    SendMessage(WM_COMMAND, MAKEWPARAM(m_defId, BN_CLICKED), 0);
    return TRUE;
  }
  if (msg->wParam == VK_ESCAPE) {
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
  }
  return FALSE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(DWORD(wParam)) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
  switch (LOWORD(DWORD(wParam))) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_CLOSE:
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
