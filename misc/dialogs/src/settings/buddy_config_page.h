// The contact-verification page: how other users may add the user as a contact. The value
// lives on the server; the local copy follows the server's answers only.
#pragma once

#include <array>

#include "port/ui/button.h"
#include "settings/config_page.h"

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kBuddyConfigTemplate = 3736;
inline constexpr int kIdAuthAnyone = 3764;
inline constexpr int kIdAuthVerify = 3765;
inline constexpr int kIdAuthNobody = 3766;

class ZV_TEST_API CBuddyConfigDlg : public CConfigPage {
 public:
  explicit CBuddyConfigDlg(const SettingsEnvironment& environment);
  ~CBuddyConfigDlg() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Save() override;

 private:
  void ShowType(BYTE type);
  void StoreLocally(BYTE type);
  void OnQueryAnswer(LONG code, IBaseData* reply);
  void OnChangeAnswer(LONG code);

  BYTE m_stored = 0;   // the value the server last confirmed
  BYTE m_pending = 0;  // the value sent and not yet answered
  int m_shownRadio = kIdAuthAnyone;
  std::array<CButton, 3> m_radios;
  ComPtr<ReplySink> m_querySink;
  ComPtr<ReplySink> m_changeSink;
};

}  // namespace sundrix::dialogs
