/*
 * Edits the rules for changing the user's status automatically. OnInitDialog loads them into the
 * members and fills the controls, and OnCommand copies the check boxes and the target back as they
 * change. The minutes are different: they stay text in the edit field until Save parses and checks
 * them. Save then writes to two places, first the stored settings and after that the status
 * service, which receives the interval in seconds.
 */
#include "settings/status_page.h"

#include "interfaces/contact_status.h"
#include "interfaces/homedeck_setting.h"
#include "lookkit/info_tip.h"
#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// These two numbers are what m_target holds and what is sent as wStatusChangeTo.
constexpr BYTE kAway = 3;
constexpr BYTE kBusy = 2;
constexpr DWORD kDefaultMinutes = 5;
constexpr int kTipShowMs = 2000;
}  // namespace

CStatusAndReplyDlg::CStatusAndReplyDlg(const SettingsEnvironment& environment)
    : CConfigPage(kStatusTemplate, environment), m_tip(std::make_unique<CXInfoTip>()) {}

// Defined here because the header just declares CXInfoTip, and unique_ptr needs the complete type
// to delete it.
CStatusAndReplyDlg::~CStatusAndReplyDlg() = default;

BOOL CStatusAndReplyDlg::OnInitDialog() {
  CConfigPage::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_onBox.Create(u"在无操作时自动切换状态"_s, child | BS_AUTOCHECKBOX, CRect(20, 20, 250, 40), this,
                       kIdAutoStatusOn);
  (void)m_minutesEdit.Create(child | ES_AUTOHSCROLL, CRect(40, 48, 80, 68), this, kIdIdleMinutes);
  (void)m_targets.Create(child | CBS_DROPDOWNLIST, CRect(160, 48, 260, 200), this, kIdStatusTarget);
  (void)m_busyBox.Create(u"运行全屏程序时自动切换为忙碌"_s, child | BS_AUTOCHECKBOX, CRect(20, 80, 300, 100), this,
                         kIdBusyOnFullScreen);

  // Set before the read, so the target is kAway when there is no settings service.
  m_target = kAway;
  if (const auto settings = Service<IHomedeckSetting>())
    (void)settings->GetStatusConfig(SelfUin(), &m_on, &m_minutes, &m_target, &m_busyOnFullScreen);
  m_onBox.SetCheck(m_on ? BST_CHECKED : BST_UNCHECKED);
  if (m_on) {
    FillTargets();
    m_minutesEdit.SetWindowText(QString::number(m_minutes));
  } else {
    (void)m_minutesEdit.EnableWindow(FALSE);
    (void)m_targets.EnableWindow(FALSE);
  }
  m_busyBox.SetCheck(m_busyOnFullScreen ? BST_CHECKED : BST_UNCHECKED);
  m_changed = false;
  // Two characters match the upper bound of 99 that Save accepts.
  m_minutesEdit.SetLimitText(2);
  (void)m_tip->Create(this);
  return TRUE;
}

// Entry 0 is kAway and entry 1 is kBusy; OnCommand relies on this order when it turns the
// selection back into a status.
void CStatusAndReplyDlg::FillTargets() {
  (void)m_targets.AddString(u"离开"_s);
  (void)m_targets.AddString(u"忙碌"_s);
  (void)m_targets.SetCurSel(m_target == kAway ? 0 : 1);
}

BOOL CStatusAndReplyDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kIdAutoStatusOn && code == BN_CLICKED) {
    m_changed = true;
    // An automatic check box has already flipped when the click is reported, so this reads the new
    // state.
    m_on = m_onBox.GetCheck() == BST_CHECKED;
    (void)m_minutesEdit.EnableWindow(m_on);
    (void)m_targets.EnableWindow(m_on);
    return TRUE;
  }
  if (id == kIdBusyOnFullScreen && code == BN_CLICKED) {
    m_changed = true;
    m_busyOnFullScreen = m_busyBox.GetCheck() == BST_CHECKED;
    return TRUE;
  }
  if (id == kIdIdleMinutes && code == EN_CHANGE) {
    m_changed = true;
    return TRUE;
  }
  if (id == kIdStatusTarget && code == CBN_SELCHANGE) {
    m_changed = true;
    m_target = m_targets.GetCurSel() == 0 ? kAway : kBusy;
    return TRUE;
  }
  return CConfigPage::OnCommand(wParam, lParam);
}

bool CStatusAndReplyDlg::Save() {
  // An untouched page counts as saved, without validation or writing.
  if (!m_changed) return true;
  bool numeric = false;
  const uint typed = m_minutesEdit.GetWindowText().trimmed().toUInt(&numeric);
  // Empty text or text such as "7x" leaves numeric false, and "0" fails the lower bound; " 7 " is
  // trimmed and accepted as 7.
  if (!numeric || typed < 1 || typed > 99) {
    CRect edit;
    m_minutesEdit.GetWindowRect(&edit);
    const POINT anchor{edit.left, edit.bottom};
    m_tip->SetShowDelay(0);
    m_tip->Show(DOR::LoadStringW(u"StatusTimeInvalid"_s), TRUE, &anchor);
    m_tip->SetTimerHide(kTipShowMs);
    // The bad entry is replaced by 5 and the save is refused. m_changed stays set, so the next
    // Save goes through with 5 unless the user types something else.
    m_minutes = kDefaultMinutes;
    m_minutesEdit.SetWindowText(QString::number(kDefaultMinutes));
    return false;
  }
  m_minutes = typed;
  if (const auto settings = Service<IHomedeckSetting>())
    (void)settings->SetStatusConfig(SelfUin(), m_on, m_minutes, m_target, m_busyOnFullScreen);
  const auto status = Service<IContactStatusMgr>();
  ComPtr<IBaseData> config;
  // The stored settings are already written here. m_changed stays set on this failure, so a later
  // Save repeats both writes.
  if (!status || !BaseData::CreateData(config.Put())) return false;
  (void)config->SetBool(u"bEnableAutoChange", TRUE);
  (void)config->SetBool(u"bAutoChangeIfNoInputEvent", m_on);
  (void)config->SetBool(u"bAwayIfLockComputer", TRUE);
  (void)config->SetBool(u"bBusyIfAppFullScreen", m_busyOnFullScreen);
  (void)config->SetDword(u"nIntervalOfNoInputEvent_Sec", m_minutes * 60);
  (void)config->SetWord(u"wStatusChangeTo", m_target);
  (void)status->SetAutoChangeConfig(config.get());
  m_changed = false;
  return true;
}

}  // namespace sundrix::dialogs
