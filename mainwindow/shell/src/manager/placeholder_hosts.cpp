#include "manager/placeholder_hosts.h"

#include "lookkit/base_dlg.h"
#include "port/ui/message_box.h"

namespace homedeck {

namespace {

UINT BoxType(UINT kind) {
  switch (kind) {
    case 2:
      return MB_YESNO | MB_ICONQUESTION;
    case 3:
      return MB_OKCANCEL | MB_ICONQUESTION;
    default:
      return MB_OK | MB_ICONINFORMATION;
  }
}

class PlaceholderDialogs final : public ShellDialogs {
 public:
  CWnd* NewContactInfo(DWORD, LONG) override { return nullptr; }
  GroupOptionDialog* NewGroupOption() override { return nullptr; }
  INT_PTR RunPicker(LONG, LONG, IBaseArray*, CWnd*) override { return IDCANCEL; }
  HWND OpenMessageRecord(HWND, DWORD, const QString&) override { return nullptr; }
  void ShowRemark(DWORD) override {}
  INT_PTR RunMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) override {
    return ::MessageBox(parent ? parent->GetSafeHwnd() : nullptr, text, caption, BoxType(kind));
  }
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
