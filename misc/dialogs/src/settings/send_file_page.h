// The file-transfer page: where received files go and how cautious the client is with them.
#pragma once

#include <array>

#include "lookkit/button_ex.h"
#include "lookkit/flat_edit.h"
#include "lookkit/graph_combo.h"
#include "port/ui/button.h"
#include "settings/config_page.h"

namespace sundrix::dialogs {

inline constexpr UINT kSendFileTemplate = 3756;
inline constexpr int kIdSaveReceived = 3722;
inline constexpr int kIdReceiveFolder = 3648;
inline constexpr int kIdChooseFolder = 3743;
// Code reaches these three through kDegreeIds, whose order gives the degree.
inline constexpr int kIdSafeDegree0 = 3818;
inline constexpr int kIdSafeDegree1 = 3819;
inline constexpr int kIdSafeDegree2 = 3820;
inline constexpr int kIdSafeDegreeText = 3735;

class ZV_TEST_API CSendFileDlg : public CConfigPage {
 public:
  explicit CSendFileDlg(const SettingsEnvironment& environment);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Save() override;

 private:
  void PickFolder();

  // The choice as last loaded or saved, not as now shown; the timer compares the box with it.
  BOOL m_save = TRUE;
  // An index into m_degrees, 0 to 2, though a loaded value may be larger and then selects no
  // button.
  DWORD m_degree = 0;
  CButton m_saveBox;
  CFlatEdit m_folder;
  CButtonEx m_choose;
  std::array<CButton, 3> m_degrees;
  // Disabled for input; it mirrors the chosen radio button.
  CGraphComboBox m_degreeText;
};

}  // namespace sundrix::dialogs
