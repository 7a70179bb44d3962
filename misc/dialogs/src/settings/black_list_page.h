// The black-list page: the server's black list and the temporary-session black list, each
// with a button that removes the selected row. The settings window holds and saves it but
// does not list it.
#pragma once

#include <array>

#include "lookkit/button_ex.h"
#include "port/ui/list_ctrl.h"
#include "settings/config_page.h"

class ContactInfoEventSink;
struct IContactIMInfoEvt;

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kBlackListTemplate = 3742;
inline constexpr int kIdBlackList = 3710;
inline constexpr int kIdTempBlackList = 3713;
inline constexpr int kIdRemoveBlocked = 3770;
inline constexpr int kIdRemoveTempBlocked = 3771;

class ZV_TEST_API CInterruptConfigDlg : public CConfigPage {
 public:
  explicit CInterruptConfigDlg(const SettingsEnvironment& environment);
  ~CInterruptConfigDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Save() override;

  // A user's information arrived: their rows show it.
  void OnContactInfo(LONG event, DWORD uin);
  CListCtrl& List(int which) { return m_lists[size_t(which)]; }

 private:
  // Adds a row for the Uin; false when the user's name is not known yet.
  bool AddRow(CListCtrl& list, DWORD uin);
  bool ShowPerson(CListCtrl& list, int row, DWORD uin);
  void Remove(int which);

  std::array<CListCtrl, 2> m_lists;
  std::array<CButtonEx, 2> m_removeButtons;
  std::array<bool, 2> m_edited{};
  ComPtr<ContactInfoEventSink> m_infoSink;
  ComPtr<ReplySink> m_fetchSink;
};

}  // namespace sundrix::dialogs
