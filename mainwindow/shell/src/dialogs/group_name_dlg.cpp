/*
 * Edits one string that serves as both first text and result: OnInitDialog puts it into the edit
 * and OnOK takes it back trimmed. The OK and Cancel buttons come from the shared helper, and the
 * refusal box runs through the same services object, so whoever supplies that object also controls
 * the box.
 */
#include "dialogs/group_name_dlg.h"

#include "dialogs/dialog_buttons.h"
#include "dialogs/dialog_labels.h"
#include "dialogs/message_dlg.h"
#include "manager/dialog_templates.h"

using namespace Qt::StringLiterals;
namespace dlg = homedeck::dialogs;

CDlgGroupName::CDlgGroupName(const QString& title, const QString& prompt, CWnd* parent,
                             std::shared_ptr<dlg::DialogServices> services)
    : CCommonDlg(homedeck::templates::kFolderName, parent),
      m_services(std::move(services)),
      m_strTitle(title),
      m_strPrompt(prompt) {
  m_templateSize = {260, 130};
}

CDlgGroupName::~CDlgGroupName() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgGroupName::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  dlg::MakeOkCancel(*this, m_ok, m_cancel);

  SetWindowText(m_strTitle);
  SetCaption(m_strTitle, FALSE);
  dlg::MakeLabel(m_prompt, m_strPrompt, CRect(20, 40, 240, 58), this, dlg::kIdNamePrompt);
  (void)m_edit.Create(child | ES_AUTOHSCROLL, CRect(20, 62, 240, 84), this, dlg::kIdNameEdit);
  m_edit.SetWindowText(m_strName);
  m_edit.SetLimitText(dlg::kGroupNameLimit);
  (void)m_edit.SetFocus();
  return TRUE;
}

void CDlgGroupName::OnOK() {
  // Stored before the test, so a blank entry empties the name even if the dialog is cancelled
  // afterwards. "  Team " becomes "Team".
  m_strName = m_edit.GetWindowText().trimmed();
  if (m_strName.isEmpty()) {
    CMessageDlg box(this, m_services);
    box.SetContent(u"提示"_s, u"分组名称不能为空!"_s, dlg::kKindOk, 0);
    (void)m_services->RunModal(box);
    // Returning without the base's OnOK is what keeps the dialog open.
    return;
  }
  CDialog::OnOK();
}
