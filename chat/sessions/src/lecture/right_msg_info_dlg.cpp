/*
 * Swaps a read-only text and an edit box that cover the same area. OnCommand opens the editor on
 * the edit command and ends the edit when NoticeEditor reports a lost focus. A changed text goes
 * to the parent, and m_notice stays as it was until SetNoticeText is called.
 */
#include "lecture/right_msg_info_dlg.h"

#include "port/ui/commctrl.h"
#include "port/ui/winuser.h"

using namespace Qt::StringLiterals;

LRESULT CChannelRightMsgInfoDlg::NoticeEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
  if (message == WM_KILLFOCUS) (void)NotifyParent(EN_KILLFOCUS);
  return result;
}

CChannelRightMsgInfoDlg::CChannelRightMsgInfoDlg() = default;
CChannelRightMsgInfoDlg::~CChannelRightMsgInfoDlg() = default;

BOOL CChannelRightMsgInfoDlg::Create(CWnd* parent, const RECT& rect, UINT id) {
  if (!CWnd::Create(QString(), QString(), WS_CHILD | WS_VISIBLE, rect, parent, id)) return FALSE;
  // Children are placed relative to the panel, so (10, 20, 210, 60) becomes (0, 0, 200, 40).
  const RECT inside{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  return m_display.Create(m_notice, WS_CHILD | WS_VISIBLE, inside, this, talkpane::kNoticeDisplayId) &&
         m_editor.Create(WS_CHILD | ES_AUTOHSCROLL, inside, this, talkpane::kNoticeEditorId);
}

void CChannelRightMsgInfoDlg::SetNoticeText(const QString& text) {
  m_notice = text;
  if (m_display.GetSafeHwnd()) m_display.SetWindowText(text);
}

void CChannelRightMsgInfoDlg::StartEditing() {
  m_display.ShowWindow(SW_HIDE);
  m_editor.SetWindowText(m_notice);
  m_editor.SetSel(0, -1);
  m_editing = true;
  m_editor.SetFocus();
  m_editor.ShowWindow(SW_SHOW);
}

void CChannelRightMsgInfoDlg::EndEditing() {
  // Hiding the editor can itself cause a focus loss; with the flag cleared first, a nested call
  // returns here.
  if (!m_editing) return;
  m_editing = false;
  QString text = m_editor.GetWindowText();
  // An emptied notice is sent as one space, and nothing is sent if the notice already was one.
  if (text.isEmpty()) text = u" "_s;
  m_editor.ShowWindow(SW_HIDE);
  m_display.ShowWindow(SW_SHOW);
  if (text != m_notice && GetParent())
    (void)GetParent()->SendMessage(talkpane::kNoticeChangedMessage, reinterpret_cast<WPARAM>(text.utf16()), 0);
}

BOOL CChannelRightMsgInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == talkpane::kNoticeEditCommand) {
    StartEditing();
    return TRUE;
  }
  if (LOWORD(wParam) == talkpane::kNoticeEditorId && HIWORD(wParam) == EN_KILLFOCUS) {
    EndEditing();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}
