// The page "群资料" of the group management dialog: the group's number, owner, name, notice
// and introduction. Administrators and the owner edit the last three; a change the user
// types tells the dialog (message 1224). Names and notices are shown as plain text.
#pragma once

#include <array>
#include <memory>

#include <QString>

#include "lookkit/flat_edit.h"
#include "lookkit/prefs_page.h"

struct IBaseData;
struct IGroup;

namespace homedeck::groupmgmt {
class GroupMgmtServices;
struct GroupRecord;
}  // namespace homedeck::groupmgmt

class CDlgGroupInfo : public CSAPrefsSubDlg {
 public:
  explicit CDlgGroupInfo(std::shared_ptr<homedeck::groupmgmt::GroupMgmtServices> services);
  ~CDlgGroupInfo() override;

  // Fills the page from the group of a member; editable for administrators and the owner.
  void Load(IGroup* group, DWORD groupNumber);
  // Fills the page from a group record; nothing is editable.
  void ShowRecord(const homedeck::groupmgmt::GroupRecord& record);
  // Writes name, notice and introduction into `data`; false (after telling the user) when
  // the name is empty.
  bool Collect(IBaseData* data);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void SetEditable(bool editable);
  void OnTextChanged(int id);

  std::shared_ptr<homedeck::groupmgmt::GroupMgmtServices> m_services;
  CFlatEdit m_name;
  CFlatEdit m_notice;
  CFlatEdit m_introduction;
  CFlatEdit m_number;
  CFlatEdit m_owner;
  std::array<CWnd, 5> m_labels;
  QString m_loadedName;
  QString m_loadedNotice;
  QString m_loadedIntroduction;
  bool m_loading = false;
};
