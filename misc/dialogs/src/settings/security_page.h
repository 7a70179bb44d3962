// The security page: two links to the platform's web pages. The settings window holds it but
// does not list it.
#pragma once

#include "lookkit/statics.h"
#include "port/ui/gdi.h"
#include "port/ui/static.h"
#include "settings/config_page.h"

namespace sundrix::dialogs {

inline constexpr UINT kSecurityTemplate = 3748;
inline constexpr int kIdSecurityLink1 = 3788;
inline constexpr int kIdSecurityLink2 = 3789;
inline constexpr UINT WM_SECURITY_LINK1 = 1125;
inline constexpr UINT WM_SECURITY_LINK2 = 1126;

class ZV_TEST_API CSecurityDlg : public CConfigPage {
 public:
  explicit CSecurityDlg(const SettingsEnvironment& environment);

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Save() override { return true; }

 private:
  CStatic m_texts[2];
  CHyperLink m_links[2];
  CFont m_underlined;
};

}  // namespace sundrix::dialogs
