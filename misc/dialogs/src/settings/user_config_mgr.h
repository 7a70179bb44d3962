// The settings service: opens the one settings window on a page.
#pragma once

#include <memory>

#include "frame/sundrix_object.h"
#include "interfaces/platform_core.h"
#include "interfaces/user_dialogs.h"
#include "port/visibility.h"
#include "settings/config_page.h"

namespace sundrix::dialogs {

class CConfigDlg;

inline constexpr CLSID CLSID_CUserConfigMgr = "{C1076FA3-5287-488E-ACFF-8B6CBEDA5F92}"_guid;

class ZV_TEST_API CUserConfigMgr : public SundrixObject<CUserConfigMgr, IUserConfigMgr, IdleIMObject> {
 public:
  CUserConfigMgr();

  // Tests put fakes in front of the core before the first call.
  void SetEnvironment(SettingsEnvironment environment) { m_env = std::move(environment); }
  CConfigDlg* ConfigWindow() { return m_window.get(); }

  HRESULT ShowConfigDlg(LONG page) override;
  HRESULT OnConfigDlgClosed() override;

 protected:
  ~CUserConfigMgr() override;

 private:
  SettingsEnvironment m_env;
  std::unique_ptr<CConfigDlg> m_window;
  std::unique_ptr<CConfigDlg> m_closedWindow;
};

}  // namespace sundrix::dialogs
