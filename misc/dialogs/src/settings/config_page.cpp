/*
 * Supplies what the settings pages share: access to the user and area data, checkbox helpers and
 * the timer that drives change detection. The base class only starts, stops and triggers the
 * timer; each page that uses it handles WM_TIMER itself.
 */
#include "settings/config_page.h"

#include "kernel/contacts/contact_util.h"
#include "kernel/web/misc_util.h"
#include "port/ui/button.h"
#include "shared/base_data.h"

namespace sundrix::dialogs {

namespace {
constexpr UINT kPageWatchPeriodMs = 200;
}  // namespace

SettingsEnvironment SettingsEnvironment::Platform() {
  SettingsEnvironment environment;
  environment.selfUin = [] { return ContactUtil::GetSelfUin(LookUpService); };
  environment.areaName = MiscUtilKernel::GetAreaName;
  environment.subAreas = [](DWORD parent) {
    ComPtr<IBaseArray> areas;
    // A failed lookup gives an empty list, which callers treat as no table.
    if (!MiscUtilKernel::GetSubAreaList(parent, areas.Put())) return std::vector<DWORD>();
    return BaseData::DwordsOf(areas.get());
  };
  return environment;
}

// Only a reference is kept, so the environment must outlive the page.
CConfigPage::CConfigPage(UINT templateId, const SettingsEnvironment& environment)
    : CSAPrefsSubDlg(templateId, nullptr), m_env(environment) {
  m_templateSize = {402, 364};
}

// False as well when the control does not exist.
bool CConfigPage::Checked(int id) {
  CWnd* control = GetDlgItem(id);
  return control && control->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void CConfigPage::SetChecked(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) (void)control->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
}

void CConfigPage::CatchUp() {
  // SendMessage runs the page's handler before returning, so Changed() is up to date afterwards. A
  // page never shown has no window and no edits.
  if (GetSafeHwnd()) (void)SendMessage(WM_TIMER, kWatchTimer);
}

void CConfigPage::StartWatch() { (void)SetTimer(kWatchTimer, kPageWatchPeriodMs); }

void CConfigPage::StopWatch() { (void)KillTimer(kWatchTimer); }

}  // namespace sundrix::dialogs
