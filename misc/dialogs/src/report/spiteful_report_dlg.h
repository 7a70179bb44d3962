// The abuse report dialog: names the reported person, shows their recent messages, collects
// the ones double-clicked as evidence and sends the report once. The window deletes itself
// when it closes and enables the chat window it was opened from again.
#pragma once

#include "frame/module_services.h"
#include "lookkit/button_ex.h"
#include "modeless/self_deleting_dlg.h"
#include "port/ui/edit.h"
#include "port/ui/static.h"
#include "port/visibility.h"
#include "report/report_record_view.h"

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kReportTemplate = 9082;
inline constexpr int kIdReportedLabel = 3844;
inline constexpr int kIdRecordsLabel = 3845;
inline constexpr int kIdEvidenceLabel = 3846;
inline constexpr int kIdReportedName = 3847;
inline constexpr int kIdEvidence = 3849;
inline constexpr int kIdReportSubmit = 3668;
inline constexpr int kIdReportCancel = 3669;

class ZV_TEST_API CSpitefulReportDlg : public CSelfDeletingDlg {
 public:
  // Opens the dialog for report kind `kind` about `id` over `parent`, which stays disabled
  // while the dialog is open.
  static CSpitefulReportDlg* Open(BYTE kind, DWORD id, CWnd* parent, ServiceSource lookUp = LookUpService);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override { close(); }
  void DrawBackImage(CDC* dc, CRect rect) override;
  CReportRecordView& recordView() { return m_records; }
  bool submitted() const { return m_submitted; }

 private:
  CSpitefulReportDlg(BYTE kind, DWORD id, CWnd* parent, ServiceSource lookUp);
  ~CSpitefulReportDlg() override;
  void prepare();
  void submit();
  void onReply(LONG code);
  void close();

  ServiceSource m_lookUp;
  BYTE m_kind = 0;
  DWORD m_id = 0;
  DWORD m_member = 0;
  bool m_submitted = false;
  CWnd* m_parent = nullptr;
  ComPtr<ReplySink> m_sink;
  CReportRecordView m_records;
  CStatic m_reportedLabel;
  CStatic m_recordsLabel;
  CStatic m_evidenceLabel;
  CEdit m_reportedName;
  CEdit m_evidence;
  CButtonEx m_submit;
  CButtonEx m_cancel;
};

}  // namespace sundrix::dialogs
