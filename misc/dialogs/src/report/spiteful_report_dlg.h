// The abuse report dialog: names the reported person (in a group or discussion, the member
// the user picks by name), shows their recent messages, collects the ones double-clicked as
// evidence and sends the report once. The window deletes itself
// when it closes and enables the chat window it was opened from again.
#pragma once

#include <memory>

#include "frame/module_services.h"
#include "lookkit/button_ex.h"
#include "modeless/self_deleting_dlg.h"
#include "port/ui/edit.h"
#include "port/ui/static.h"
#include "port/visibility.h"
#include "report/report_record_view.h"

class CSearchList;
class CSelectWnd;

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kReportTemplate = 9082;
inline constexpr int kIdReportedLabel = 3844;
inline constexpr int kIdRecordsLabel = 3845;
inline constexpr int kIdEvidenceLabel = 3846;
inline constexpr int kIdReportedName = 3847;
inline constexpr int kIdEvidence = 3849;
inline constexpr int kIdReportedMember = 10098;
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
  CReportRecordView& RecordView() { return m_records; }
  bool Submitted() const { return m_submitted; }
  // The member picker of a group or discussion report; null for a person's report.
  CSelectWnd* MemberBox() const { return m_memberBox.get(); }
  CSearchList* MemberList() const { return m_memberList.get(); }
  DWORD ChosenMember() const { return m_member; }

 private:
  CSpitefulReportDlg(BYTE kind, DWORD id, CWnd* parent, ServiceSource lookUp);
  ~CSpitefulReportDlg() override;
  void Prepare();
  void CreateMemberPicker();
  void OnMemberText(const QString& text, LPARAM code);
  void OnMemberChosen(const QString& name, DWORD uin);
  void HideMemberList();
  void Submit();
  void OnReply(LONG code);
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
  std::unique_ptr<CSelectWnd> m_memberBox;
  std::unique_ptr<CSearchList> m_memberList;
};

}  // namespace sundrix::dialogs
