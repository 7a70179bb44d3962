/*
 * Offers three radio buttons for how upgrades are handled, shows the stored mode on opening and
 * writes a new one back on save. A click only changes m_mode and raises the changed flag; Save is
 * what reaches the setting service.
 */
#include "settings/auto_update_page.h"

#include "interfaces/homedeck_setting.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

CAutoUpdateDlg::CAutoUpdateDlg(const SettingsEnvironment& environment)
    : CConfigPage(kAutoUpdateTemplate, environment) {}

BOOL CAutoUpdateDlg::OnInitDialog() {
  CConfigPage::OnInitDialog();
  const QString labels[] = {u"有新版本时自动升级"_s, u"有新版本时提示我"_s, u"不检查新版本"_s};
  for (size_t i = 0; i < m_modes.size(); ++i)
    (void)m_modes[i].Create(labels[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON,
                            CRect(20, 20 + int(i) * 30, 300, 40 + int(i) * 30), this, UINT(kIdUpdateMode1 + int(i)));
  if (const auto settings = Service<IHomedeckSetting>()) (void)settings->GetUpdateMode(SelfUin(), &m_mode);
  // Modes count from 1, so mode 2 checks 3730 + 2 - 1 = 3731. A mode of 0 or above 3 leaves the
  // buttons clear.
  if (m_mode >= 1 && m_mode <= 3) SetChecked(kIdUpdateMode1 + m_mode - 1, true);
  m_changed = false;
  return TRUE;
}

BOOL CAutoUpdateDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED || id < kIdUpdateMode1 || id > kIdUpdateMode3)
    return CConfigPage::OnCommand(wParam, lParam);
  const BYTE mode = BYTE(id - kIdUpdateMode1 + 1);
  // Clicking the button of the current mode is no edit and must not raise the flag.
  if (mode != m_mode) {
    m_mode = mode;
    m_changed = true;
  }
  return TRUE;
}

bool CAutoUpdateDlg::Save() {
  if (m_changed)
    if (const auto settings = Service<IHomedeckSetting>()) (void)settings->SetUpdateMode(SelfUin(), m_mode);
  m_changed = false;
  return true;
}

}  // namespace sundrix::dialogs
