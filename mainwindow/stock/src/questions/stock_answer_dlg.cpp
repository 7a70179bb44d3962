/*
 * Builds its controls in OnInitDialog around the text stored by SetTarget, and OnOK sends the
 * typed answer to the stored target window. SetTarget may be called before or after the window
 * exists, since it keeps the text and also updates a label already there.
 */
#include "questions/stock_answer_dlg.h"

#include "port/ui/message_box.h"

using namespace Qt::StringLiterals;
using namespace homedeck::questions;

CStockAnswerDlg::CStockAnswerDlg() : CCommonDlg(kAnswerTemplate, nullptr) { m_templateSize = {360, 230}; }

CStockAnswerDlg::~CStockAnswerDlg() {
  if (m_hWnd) DestroyWindow();
}

void CStockAnswerDlg::SetTarget(HWND target, DWORD index, const QString& question) {
  m_target = target;
  m_index = index;
  // A text of 66 characters becomes 68 long, 63 plus five dots, while one of 65 stays whole.
  m_question = question.size() > 65 ? question.left(63) + u"....."_s : question;
  if (m_questionText.GetSafeHwnd()) m_questionText.SetWindowText(m_question);
}

BOOL CStockAnswerDlg::OnInitDialog() {
  CenterWindow();
  CCommonDlg::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_questionText.Create(m_question, WS_CHILD | WS_VISIBLE, CRect(20, 40, 340, 76), this, kIdAnswerQuestion);
  (void)m_answer.Create(child | ES_AUTOHSCROLL, CRect(20, 100, 340, 124), this, kIdAnswerEdit);
  m_answer.SetLimitText(kAnswerLimit);
  (void)m_ok.Create(u"确定"_s, child, CRect(190, 190, 260, 214), this, IDOK);
  (void)m_cancel.Create(u"取消"_s, child, CRect(270, 190, 340, 214), this, IDCANCEL);
  m_ok.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  SetWindowText(u"回答问题"_s);
  SetCaption(u"回答问题"_s, FALSE);
  return TRUE;
}

void CStockAnswerDlg::OnOK() {
  QString answer = m_answer.GetWindowText();
  if (answer.isEmpty()) {
    (void)::MessageBox(GetSafeHwnd(), u"回复内容不能为空"_s, u"提示："_s, MB_OK);
    return;
  }
  // SendMessage returns only after the target has handled the message, so wParam may point to this
  // local string; a posted message would find it gone.
  if (m_target) (void)::SendMessage(m_target, UM_ANSWER_QUESTION, WPARAM(&answer), LPARAM(m_index));
  m_answer.SetWindowText(QString());
  CloseDialog();
}
