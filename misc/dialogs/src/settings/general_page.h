// The general page: the main window's and the chat windows' behaviour switches, the
// automatic sign-in of this account, and a read-only view of the user's own profile.
#pragma once

#include <array>

#include "frame/picture_static.h"
#include "lookkit/flat_edit.h"
#include "lookkit/graph_combo.h"
#include "lookkit/statics.h"
#include "port/ui/button.h"
#include "port/ui/static.h"
#include "settings/config_page.h"

namespace sundrix::dialogs {

inline constexpr UINT kGeneralTemplate = 3718;
inline constexpr int kIdAutoStart = 3751;
inline constexpr int kIdTopMost = 3753;
inline constexpr int kIdAutoHide = 3755;
inline constexpr int kIdNoExit = 3757;
inline constexpr int kIdExit = 3759;
inline constexpr int kIdChatAutoShow = 3727;
inline constexpr int kIdChatSidebar = 3729;
inline constexpr int kIdAutoLogin = 3761;
inline constexpr int kIdLoginStatus = 3790;
inline constexpr int kIdUploadHead = 3873;
inline constexpr int kIdModifyHead = 3872;
inline constexpr int kIdHeadPicture = 3871;
inline constexpr int kIdNickname = 3856;
inline constexpr int kIdOwnUin = 3626;
inline constexpr int kIdAccountName = 3651;
inline constexpr int kIdMale = 3859;
inline constexpr int kIdFemale = 3861;
inline constexpr int kIdBirthMonth = 3865;
inline constexpr int kIdBirthDay = 3866;
inline constexpr int kIdZodiac = 3874;
inline constexpr int kIdStarSign = 3875;
inline constexpr int kIdProvince = 3868;
inline constexpr int kIdCity = 3736;
inline constexpr int kIdLongNickname = 3869;
inline constexpr UINT WM_PROFILE_LINK = 1344;

class ZV_TEST_API CGeneralDlg : public CConfigPage {
 public:
  explicit CGeneralDlg(const SettingsEnvironment& environment);

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Save() override;
  // Shows the own profile; false without the contact information.
  bool UpdateProfile();

 private:
  // One switch: its control and the value it had when loaded or last saved.
  struct Switch {
    int id;
    bool loaded;
  };
  enum { kAutoStart, kTopMost, kAutoHide, kNoExit, kAutoShow, kSidebar, kSwitchCount };

  void CreateProfileControls();
  void ShowHeadPicture();
  void LoadSwitches();
  void LoadAutoLogin();
  bool SaveAutoLogin();
  BYTE ChosenStatus();
  void FillAreas(CGraphComboBox& combo, DWORD parent);
  void SelectArea(CGraphComboBox& combo, DWORD code);
  void Watch();

  std::array<Switch, kSwitchCount> m_switches;
  bool m_autoLogin = false;
  BYTE m_status = 0;
  std::array<CButton, kSwitchCount + 2> m_buttons;
  CGraphComboBox m_loginStatus;
  CPictureStatic m_head;
  CStatic m_uploadText, m_modifyText;
  CHyperLink m_uploadLink, m_modifyLink;
  std::array<CFlatEdit, 6> m_edits;
  // The profile's heading and a label before each box: the six edits, gender, birthday, area.
  std::array<CStatic, 10> m_profileLabels;
  std::array<CButton, 2> m_genders;
  CGraphComboBox m_month, m_day, m_province, m_city;
};

}  // namespace sundrix::dialogs
