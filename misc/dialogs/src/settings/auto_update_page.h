// The upgrade page: how the client upgrades itself. The settings window holds and saves it
// but does not list it.
#pragma once

#include <array>

#include "port/ui/button.h"
#include "settings/config_page.h"

namespace sundrix::dialogs {

inline constexpr UINT kAutoUpdateTemplate = 3754;
inline constexpr int kIdUpdateMode1 = 3730;
inline constexpr int kIdUpdateMode2 = 3731;
inline constexpr int kIdUpdateMode3 = 3732;

class ZV_TEST_API CAutoUpdateDlg : public CConfigPage {
 public:
  explicit CAutoUpdateDlg(const SettingsEnvironment& environment);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool Save() override;

 private:
  BYTE m_mode = 0;
  std::array<CButton, 3> m_modes;
};

}  // namespace sundrix::dialogs
