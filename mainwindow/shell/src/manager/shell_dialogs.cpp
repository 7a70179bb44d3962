/*
 * Routes the manager's dialog requests to the areas that build the dialogs, handing most of them
 * the service object they work over. Four of these objects can be supplied by the caller and are
 * settled once in the constructor; the one for the shell's own boxes is always the core's. Most
 * dialogs are made anew per request and pass to the caller or manage themselves, but the remark
 * dialog is a single member reused for every Uin.
 */
#include "manager/shell_dialogs.h"

#include "dialog/dlg_msg_record.h"
#include "dialogs/dialog_services.h"
#include "dialogs/remark_dlg.h"
#include "dialogs/shell_boxes.h"
#include "events/teach_sys_msg_dlg.h"
#include "groupmgmt/group_option_dlg.h"
#include "groupmgmt/groupmgmt_services.h"
#include "hall/group_hall_dlg.h"
#include "info/friend_info_dlg.h"
#include "info/info_services.h"
#include "lookkit/base_dlg.h"
#include "picker/dlg_group_select.h"
#include "picker/picker_services.h"
#include "questions/question_dialogs.h"
#include "questions/question_services.h"

namespace homedeck {

namespace {

class ProgramDialogs final : public ShellDialogs {
 public:
  // Each service is chosen independently, so a test may supply just one: with only picker set, the
  // picker works over that object while the other three come from the core factories.
  explicit ProgramDialogs(PanelDialogServices panels) {
    m_info = panels.info ? std::move(panels.info) : info::NewCoreInfoServices();
    m_groups = panels.groups ? std::move(panels.groups) : groupmgmt::NewCoreGroupMgmtServices();
    m_picker = panels.picker ? std::move(panels.picker) : picker::NewCorePickerServices();
    m_questions = panels.questions ? std::move(panels.questions) : questions::CoreQuestionServices();
  }

  CWnd* NewContactInfo(DWORD uin, LONG mode) override { return info::NewContactInfo(uin, mode, m_info); }
  GroupOptionDialog* NewGroupOption(DWORD group) override { return groupmgmt::NewGroupOptionDialog(group, m_groups); }
  // Mode 1 hands the chosen Uins to `parent` (the group's member page) as it asked.
  INT_PTR RunPicker(LONG mode, LONG number, IBaseArray* preset, CWnd* parent) override {
    return picker::RunContactPicker(mode, number, preset, parent, m_picker);
  }
  HWND OpenMessageRecord(HWND parent, DWORD peer, const QString& key, LONG kind, BOOL link) override {
    return records::OpenMessageRecord(parent, peer, key, kind, link);
  }
  // `owner` is the group asked, or the group the centre preselects.
  std::unique_ptr<CWnd> NewQuestionDialog(DWORD_PTR owner) override {
    // The manager passes a pointer-sized value; only its low 32 bits go on as the group number.
    return questions::NewQuestionDialog(DWORD(owner), m_questions);
  }
  std::unique_ptr<QuestionCentre> NewQuestionCentre(BYTE value, DWORD_PTR owner) override {
    return questions::NewQuestionCentre(value, DWORD(owner), m_questions);
  }

  void ShowRemark(DWORD uin) override { m_remark.ShowModeless(uin); }
  INT_PTR RunMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) override {
    // The namespace is required: an unqualified call would find this member function first instead
    // of the free one.
    return dialogs::RunMessageBox(m_services, caption, text, kind, parent);
  }
  INT_PTR RunInputBox(const QString& caption, const QString& text, LONG kind, QString* typed) override {
    return dialogs::RunInputBox(m_services, caption, text, kind, typed);
  }
  void PopupNotice(const QString& caption, const QString& text, const QString& third, LONG kind) override {
    dialogs::OpenPopupNotice(m_services, caption, text, third, kind);
  }
  std::unique_ptr<CWnd> NewGroupHall(HWND mainWindow) override { return homedeck::NewGroupHall(mainWindow); }
  std::unique_ptr<LectureNotice> NewLectureNotice(CWnd* parent) override { return events::NewTeachNotice(parent); }
  void HideAllSkinnedDialogs() override { (void)CBaseDlg::HideWnd_All(); }

 private:
  std::shared_ptr<info::InfoServices> m_info;
  std::shared_ptr<groupmgmt::GroupMgmtServices> m_groups;
  std::shared_ptr<picker::PickerServices> m_picker;
  // Must stay declared before m_remark, whose initialiser reads it. Members are initialised in
  // declaration order, so swapping the two would hand the remark dialog a pointer not yet
  // constructed.
  std::shared_ptr<dialogs::DialogServices> m_services = dialogs::CoreDialogServices();
  std::shared_ptr<questions::QuestionServices> m_questions;
  CDlgReMark m_remark{m_services};
};

}  // namespace

// Called without an argument, all four services are null and the constructor fills in the core
// ones.
std::unique_ptr<ShellDialogs> NewShellDialogs(PanelDialogServices panels) {
  return std::make_unique<ProgramDialogs>(std::move(panels));
}

}  // namespace homedeck
