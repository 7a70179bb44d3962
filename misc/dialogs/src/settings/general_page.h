// The general page: the main window's and the chat windows' behaviour switches.
#pragma once

#include <array>

#include "port/ui/button.h"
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

class ZV_TEST_API CGeneralDlg : public CConfigPage {
 public:
  explicit CGeneralDlg(const SettingsEnvironment& environment);

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Save() override;

 private:
  // One switch: its control and the value it had when loaded or last saved.
  struct Switch {
    int id;
    bool loaded;
  };
  enum { kAutoStart, kTopMost, kAutoHide, kNoExit, kAutoShow, kSidebar, kSwitchCount };

  void loadSwitches();
  void watch();

  std::array<Switch, kSwitchCount> m_switches;
  std::array<CButton, kSwitchCount + 1> m_buttons;
};

}  // namespace sundrix::dialogs
