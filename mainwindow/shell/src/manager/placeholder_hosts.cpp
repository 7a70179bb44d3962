/*
 * Implements the dialog interface by refusing: creators return null, modal runs report a cancel,
 * and the remark and pop-up requests do nothing. The manager's ordinary failure paths handle these
 * answers, so callers need no special case. Hiding all skinned dialogs is the one request really
 * carried out.
 */
#include "manager/placeholder_hosts.h"

#include "lookkit/base_dlg.h"

namespace homedeck {

namespace {

class PlaceholderDialogs final : public ShellDialogs {
 public:
  CWnd* NewContactInfo(DWORD, LONG) override { return nullptr; }
  GroupOptionDialog* NewGroupOption(DWORD) override { return nullptr; }
  // Cancel is not consent to the manager: its message and input boxes then answer E_FAIL, while
  // its picker operations return S_OK regardless.
  INT_PTR RunPicker(LONG, LONG, IBaseArray*, CWnd*) override { return IDCANCEL; }
  HWND OpenMessageRecord(HWND, DWORD, const QString&, LONG, BOOL) override { return nullptr; }
  void ShowRemark(DWORD) override {}
  INT_PTR RunMessageBox(const QString&, const QString&, UINT, CWnd*) override { return IDCANCEL; }
  INT_PTR RunInputBox(const QString&, const QString&, LONG, QString*) override { return IDCANCEL; }
  void PopupNotice(const QString&, const QString&, const QString&, LONG) override {}
  std::unique_ptr<CWnd> NewQuestionDialog(DWORD_PTR) override { return nullptr; }
  std::unique_ptr<QuestionCentre> NewQuestionCentre(BYTE, DWORD_PTR) override { return nullptr; }
  std::unique_ptr<CWnd> NewGroupHall(HWND) override { return nullptr; }
  std::unique_ptr<LectureNotice> NewLectureNotice(CWnd*) override { return nullptr; }
  void HideAllSkinnedDialogs() override { (void)CBaseDlg::HideWnd_All(); }
};

}  // namespace

std::unique_ptr<ShellDialogs> NewPlaceholderDialogs() { return std::make_unique<PlaceholderDialogs>(); }

}  // namespace homedeck
