// The page "群设置" of the group management dialog: the user's own message setting of the
// group (stored at once when collected) and the group's join option, which only
// administrators and the owner may change. A click on another choice tells the dialog
// (message 1224).
#pragma once

#include <array>
#include <memory>

#include "lookkit/prefs_page.h"
#include "port/ui/button.h"
#include "port/visibility.h"

struct IBaseData;
struct IGroup;

namespace homedeck::groupmgmt {
class GroupMgmtServices;
struct GroupRecord;
}  // namespace homedeck::groupmgmt

class ZV_TEST_API CDlgGroupSetting : public CSAPrefsSubDlg {
 public:
  explicit CDlgGroupSetting(std::shared_ptr<homedeck::groupmgmt::GroupMgmtServices> services);
  ~CDlgGroupSetting() override;

  void Load(DWORD groupNumber, IGroup* group);
  void ShowRecord(const homedeck::groupmgmt::GroupRecord& record);
  // Writes the receive setting (and with `withJoinOption` the join option) into `data`,
  // storing the receive setting with the group at once. Always true.
  bool Collect(IBaseData* data, bool withJoinOption);

  // The remembered choices: receive-mode index 0 to 2 (-1 none), join option 1 to 3 (0 none).
  int ReceiveIndex() const { return m_receiveIndex; }
  DWORD JoinOption() const { return m_joinOption; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void CheckReceive(int index);
  void CheckJoin(DWORD option);
  int CheckedReceive();
  DWORD CheckedJoin();

  std::shared_ptr<homedeck::groupmgmt::GroupMgmtServices> m_services;
  std::array<CButton, 3> m_receive;
  std::array<CButton, 3> m_join;
  CWnd m_receiveLabel;
  CWnd m_joinLabel;
  DWORD m_group = 0;
  int m_receiveIndex = -1;
  DWORD m_joinOption = 0;
};
