// The hot-key page: the key that sends a chat message and the two global hot keys.
#pragma once

#include <array>

#include "lookkit/button_ex.h"
#include "port/ui/button.h"
#include "settings/config_page.h"
#include "settings/hot_key_field.h"

namespace sundrix::dialogs {

inline constexpr UINT kHotKeyTemplate = 3745;
inline constexpr int kIdSendByEnter = 3769;
inline constexpr int kIdSendByOtherKey = 3768;
inline constexpr int kIdPickUpKey = 3828;
inline constexpr int kIdCameraKey = 3829;
inline constexpr int kIdDefaultKeys = 3737;
inline constexpr WORD kDefaultPickUpKey = 858;  // control + shift + Z
inline constexpr WORD kDefaultCameraKey = 836;  // control + shift + D

class ZV_TEST_API CHotKeyConfigDlg : public CConfigPage {
 public:
  explicit CHotKeyConfigDlg(const SettingsEnvironment& environment);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Save() override;

  CHotKeyField& Field(int which) { return m_fields[size_t(which)]; }

 private:
  void Watch();

  int m_sendKeyRadio = kIdSendByEnter;
  std::array<WORD, 2> m_loaded{};
  std::array<CButton, 2> m_radios;
  std::array<CHotKeyField, 2> m_fields;
  CButtonEx m_defaults;
};

}  // namespace sundrix::dialogs
