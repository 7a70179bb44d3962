// The close-choice question and the offline notice the main window's commands ask of it.
#include "window/main_window_ops.h"

#include "dialogs/close_msg_dlg.h"
#include "manager/dialog_templates.h"

using namespace Qt::StringLiterals;
using namespace homedeck;

// Both outputs are set only on IDOK, so the caller must look at the result before using them.
INT_PTR CHomedeckDlg::Ops::RunCloseChoice(int* choice, bool* remember) {
  CCloseMsgDlg dialog;
  const INT_PTR result = *dialog.DoModal();
  if (result == IDOK) {
    *choice = dialog.m_nChoice;
    *remember = dialog.m_nRemember != 0;
  }
  return result;
}

// m_offlineNotice takes the box over only once Create has succeeded; after a failure the next call
// starts afresh.
void CHomedeckDlg::Ops::ShowOfflineNotice(const QString& text) {
  if (!m_offlineNotice) {
    auto notice = std::make_unique<CMessageDlg>();
    notice->SetContent(u"提示"_s, text, dialogs::kKindOk, 0);
    if (!notice->Create(templates::kMessageBox, nullptr)) return;
    m_offlineNotice = std::move(notice);
  }
  m_offlineNotice->ShowWindow(SW_SHOW);
}

// Hiding keeps the box, so the next notice needs no new window.
void CHomedeckDlg::Ops::HideOfflineNotice() {
  if (m_offlineNotice) m_offlineNotice->ShowWindow(SW_HIDE);
}
