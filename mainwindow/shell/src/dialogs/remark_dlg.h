// Shows and edits the remark of one contact and uploads it through the contact-remark
// service. Run modally by the contact panels, or kept by the manager and shown modelessly;
// a modeless dialog closes by destroying its window, so it can be shown again.
#pragma once

#include <memory>

#include <QString>

#include "dialogs/dialog_services.h"
#include "interfaces/callback_sinks.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "port/visibility.h"

namespace homedeck::dialogs {
inline constexpr int kIdRemarkEdit = 6021;
inline constexpr UINT kRemarkLimit = 8;
class RemarkResultSink;
}  // namespace homedeck::dialogs

class ZV_TEST_API CDlgReMark : public CCommonDlg {
 public:
  explicit CDlgReMark(
      std::shared_ptr<homedeck::dialogs::DialogServices> services = homedeck::dialogs::CoreDialogServices());
  ~CDlgReMark() override;

  // Set by the opener before the dialog is shown.
  DWORD m_dwUin = 0;
  // 1 when run with DoModal, 0 when shown modelessly.
  int m_nModal = 0;

  // The modeless form: takes the contact, creates the window when it has none (no parent),
  // shows it and brings it to the front. An open window switched to another contact shows
  // that contact's remark.
  void ShowModeless(DWORD uin);

  // Reads the contact's remark into the member and the edit.
  void LoadRemark();
  // The upload's answer: -2 closes the dialog, anything else shows a box and keeps it open.
  LRESULT OnUploadRemarkResult(LONG code, DWORD key, IBaseData* data);

  const QString& Remark() const { return m_strRemark; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override { OnCancel(); }

 private:
  void close(int result);

  std::shared_ptr<homedeck::dialogs::DialogServices> m_services;
  QString m_strRemark;
  ComPtr<homedeck::dialogs::RemarkResultSink> m_sink;
  CFlatEdit m_edit;
  CButtonEx m_ok;
  CButtonEx m_cancel;
};
