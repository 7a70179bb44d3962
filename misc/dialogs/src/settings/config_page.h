// What the settings window's pages share: the services they reach, a changed flag that the
// window polls, and a save step the window runs when the user confirms.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "frame/module_services.h"
#include "lookkit/prefs_page.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

struct SettingsEnvironment {
  ServiceSource lookUp = LookUpService;
  std::function<DWORD()> selfUin;
  std::function<QString(DWORD)> areaName;
  std::function<std::vector<DWORD>(DWORD)> subAreas;  // empty when the table cannot be had

  static SettingsEnvironment Platform();
};

class ZV_TEST_API CConfigPage : public CSAPrefsSubDlg {
 public:
  CConfigPage(UINT templateId, const SettingsEnvironment& environment);

  bool Changed() const { return m_changed; }
  // Runs the change watch once more, so a change made since its last tick is saved too.
  void CatchUp();
  // Stores what the page shows; false keeps the changed flag.
  virtual bool Save() = 0;

 protected:
  template <class I>
  ComPtr<I> Service() const {
    return FindService<I>(m_env.lookUp);
  }
  DWORD SelfUin() const { return m_env.selfUin ? m_env.selfUin() : 0; }
  bool Checked(int id);
  void SetChecked(int id, bool on);
  // The page's 200 ms change watch (timer 0).
  void StartWatch();
  void StopWatch();
  // The layer takes no timer 0.
  static constexpr UINT_PTR kWatchTimer = 1;

  const SettingsEnvironment& m_env;
  bool m_changed = false;
};

}  // namespace sundrix::dialogs
