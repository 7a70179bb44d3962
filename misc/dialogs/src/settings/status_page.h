// The automatic-status page: whether the status changes by itself after some minutes without
// input, to which status, and whether a full-screen program makes the user busy.
#pragma once

#include <memory>

#include "lookkit/graph_combo.h"
#include "port/ui/button.h"
#include "port/ui/edit.h"
#include "settings/config_page.h"

class CXInfoTip;

namespace sundrix::dialogs {

inline constexpr UINT kStatusTemplate = 3752;
inline constexpr int kIdAutoStatusOn = 3723;
inline constexpr int kIdIdleMinutes = 3863;
inline constexpr int kIdStatusTarget = 3738;
inline constexpr int kIdBusyOnFullScreen = 3725;

class ZV_TEST_API CStatusAndReplyDlg : public CConfigPage {
 public:
  explicit CStatusAndReplyDlg(const SettingsEnvironment& environment);
  ~CStatusAndReplyDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool Save() override;

  const CXInfoTip& Tip() const { return *m_tip; }

 private:
  void FillTargets();

  BOOL m_on = TRUE;
  DWORD m_minutes = 5;
  BYTE m_target = 3;
  BOOL m_busyOnFullScreen = TRUE;
  CButton m_onBox;
  CEdit m_minutesEdit;
  CGraphComboBox m_targets;
  CButton m_busyBox;
  std::unique_ptr<CXInfoTip> m_tip;
};

}  // namespace sundrix::dialogs
