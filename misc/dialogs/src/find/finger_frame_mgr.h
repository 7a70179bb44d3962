// The find service: opens the one find window on its contact or group tab.
#pragma once

#include <memory>

#include "find/find_dlg.h"
#include "frame/sundrix_object.h"
#include "interfaces/platform_core.h"
#include "interfaces/user_dialogs.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

inline constexpr CLSID CLSID_CContactFingerFrameMgr = "{CE6E29A7-C7A6-4B01-99B1-EFBCB416C6CE}"_guid;

class ZV_TEST_API CContactFingerFrameMgr
    : public SundrixObject<CContactFingerFrameMgr, IContactFingerFrameMgr, IdleIMObject> {
 public:
  CContactFingerFrameMgr();

  // IIMObject: the core makes the service as one.

  // Tests put fakes in front of the core before the first call.
  void SetEnvironment(FindEnvironment environment) { m_env = std::move(environment); }
  CFindDlg* FindWindow() { return m_window.get(); }

  HRESULT ShowFindDlg(LONG page) override;
  // The window has gone.
  HRESULT OnFindDlgClosed();

 protected:
  ~CContactFingerFrameMgr() override;

 private:
  FindEnvironment m_env;
  std::unique_ptr<CFindDlg> m_window;
  std::unique_ptr<CFindDlg> m_closedWindow;
};

}  // namespace sundrix::dialogs
