#include "settings/general_page.h"

#include <algorithm>
#include <iterator>

#include "interfaces/homedeck_setting.h"
#include "interfaces/login_account.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/web/web_entry.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// The status values of the sign-in status choices, in list order: online, busy, away, invisible.
constexpr BYTE kStatusOfItem[] = {1, 2, 3, 5};
}  // namespace

CGeneralDlg::CGeneralDlg(const SettingsEnvironment& environment)
    : CConfigPage(kGeneralTemplate, environment),
      m_switches{{{kIdAutoStart, false},
                  {kIdTopMost, false},
                  {kIdAutoHide, true},
                  {kIdNoExit, true},
                  {kIdChatAutoShow, false},
                  {kIdChatSidebar, false}}} {}

BOOL CGeneralDlg::OnInitDialog() {
  CConfigPage::OnInitDialog();
  const DWORD box = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  const DWORD radio = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
  const struct {
    QString text;
    DWORD style;
    CRect rect;
    int id;
  } controls[] = {
      {u"开机时自动启动"_s, box, {20, 10, 200, 30}, kIdAutoStart},
      {u"主窗口总在最前"_s, box, {20, 35, 200, 55}, kIdTopMost},
      {u"主窗口停靠在屏幕边缘时自动隐藏"_s, box, {20, 60, 300, 80}, kIdAutoHide},
      {u"关闭主窗口时最小化到任务栏"_s, radio, {20, 85, 300, 105}, kIdNoExit},
      {u"关闭主窗口时退出程序"_s, radio, {20, 110, 300, 130}, kIdExit},
      {u"收到消息时自动弹出聊天窗口"_s, box, {20, 145, 300, 165}, kIdChatAutoShow},
      {u"聊天窗口显示侧边栏"_s, box, {20, 170, 300, 190}, kIdChatSidebar},
      {u"自动登录"_s, box, {220, 10, 380, 30}, kIdAutoLogin},
  };
  for (size_t i = 0; i < m_buttons.size(); ++i)
    (void)m_buttons[i].Create(controls[i].text, controls[i].style, controls[i].rect, this, UINT(controls[i].id));
  (void)m_loginStatus.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(220, 35, 320, 150), this, kIdLoginStatus);
  loadSwitches();
  startWatch();
  createProfileControls();
  showHeadPicture();
  (void)UpdateProfile();
  return TRUE;
}

void CGeneralDlg::loadSwitches() {
  // Starting with the desktop session is kept, watched and saved, but not offered.
  (void)m_buttons[0].ShowWindow(SW_HIDE);
  if (const auto settings = service<IHomedeckSetting>()) {
    const auto read = [&](auto get, int which) {
      BOOL on = FALSE;
      if (SUCCEEDED(((*settings).*get)(&on))) m_switches[size_t(which)].loaded = on != FALSE;
    };
    read(&IHomedeckSetting::GetAutoStart, kAutoStart);
    read(&IHomedeckSetting::GetTopMost, kTopMost);
    read(&IHomedeckSetting::GetAutoHide, kAutoHide);
    BOOL noExit = TRUE;
    m_switches[kNoExit].loaded = FAILED(settings->GetNoExit(&noExit)) || noExit != FALSE;
  }
  if (const auto chat = service<ITalkpaneSetting>()) {
    BOOL on = FALSE;
    if (SUCCEEDED(chat->GetAutoShow(&on))) m_switches[kAutoShow].loaded = on != FALSE;
    on = FALSE;
    if (SUCCEEDED(chat->GetShowSidebar(&on))) m_switches[kSidebar].loaded = on != FALSE;
  }
  for (const Switch& entry : m_switches) setChecked(entry.id, entry.loaded);
  setChecked(kIdExit, !m_switches[kNoExit].loaded);
  loadAutoLogin();
}

void CGeneralDlg::loadAutoLogin() {
  // The status at sign-in is kept beside the automatic sign-in, but not offered.
  (void)m_loginStatus.ShowWindow(SW_HIDE);
  if (const auto accounts = service<ILoginAccountMgr>()) {
    ComPtr<IBaseArray> list;
    if (BaseData::CreateArray(list.put()) && SUCCEEDED(accounts->GetAccountList(list.get()))) {
      UINT count = 0;
      (void)list->GetCount(&count);
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> account;
        if (FAILED(list->GetData(i, account.put())) || BaseData::ReadDword(account.get(), u"dwUin") != selfUin())
          continue;
        BOOL autoLogin = FALSE;
        (void)account->GetBool(u"boolAutoLogin", &autoLogin);
        m_autoLogin = autoLogin != FALSE;
        m_status = BaseData::ReadByte(account.get(), u"cState");
      }
    }
  }
  for (const QString& text : {DOR::LoadStringW(u"OnLine"_s), DOR::LoadStringW(u"Busy"_s), DOR::LoadStringW(u"Away"_s),
                              DOR::LoadStringW(u"Invisible"_s)})
    (void)m_loginStatus.AddString(text);
  const auto item = std::find(std::begin(kStatusOfItem), std::end(kStatusOfItem), m_status);
  (void)m_loginStatus.SetCurSel(item == std::end(kStatusOfItem) ? -1 : int(item - std::begin(kStatusOfItem)));
  setChecked(kIdAutoLogin, m_autoLogin);
}

BYTE CGeneralDlg::chosenStatus() {
  const int item = m_loginStatus.GetCurSel();
  return item >= 0 && item < int(std::size(kStatusOfItem)) ? kStatusOfItem[item] : m_status;
}

bool CGeneralDlg::saveAutoLogin() {
  const bool on = checked(kIdAutoLogin);
  if (on == m_autoLogin) return true;
  const auto accounts = service<ILoginAccountMgr>();
  ComPtr<IBaseData> entry;
  if (accounts && BaseData::CreateData(entry.put())) {
    (void)entry->SetByte(u"cState", chosenStatus());
    (void)entry->SetBool(u"boolAutoLogin", on ? TRUE : FALSE);
    (void)accounts->SetConfig(entry.get());
    (void)accounts->SaveConfig();
  }
  m_autoLogin = on;
  return true;
}

LRESULT CGeneralDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kWatchTimer) {
    watch();
    return 0;
  }
  if (message == WM_PROFILE_LINK) {
    (void)Util::Web::GotoEntry3();
    return 0;
  }
  return CConfigPage::WindowProc(message, wParam, lParam);
}

void CGeneralDlg::watch() {
  bool differs = checked(kIdAutoLogin) != m_autoLogin;
  for (const Switch& entry : m_switches) differs = differs || checked(entry.id) != entry.loaded;
  if (const BYTE status = chosenStatus(); status != m_status) {
    m_status = status;
    differs = true;
  }
  if (!differs) return;
  m_changed = true;
  stopWatch();
}

bool CGeneralDlg::Save() {
  const auto settings = service<IHomedeckSetting>();
  const auto store = [&](int which, HRESULT (IHomedeckSetting::*set)(BOOL)) {
    Switch& entry = m_switches[size_t(which)];
    const bool on = checked(entry.id);
    if (on == entry.loaded) return true;
    if (!settings || FAILED(((*settings).*set)(on ? TRUE : FALSE))) return false;
    entry.loaded = on;
    return true;
  };
  if (!store(kAutoStart, &IHomedeckSetting::SetAutoStart) || !saveAutoLogin() ||
      !store(kTopMost, &IHomedeckSetting::SetTopMost) || !store(kAutoHide, &IHomedeckSetting::SetAutoHide) ||
      !store(kNoExit, &IHomedeckSetting::SetNoExit))
    return false;
  const auto chat = service<ITalkpaneSetting>();
  if (!chat) return false;
  for (const auto& [which, set] :
       {std::pair{kAutoShow, &ITalkpaneSetting::SetAutoShow}, std::pair{kSidebar, &ITalkpaneSetting::SetShowSidebar}}) {
    Switch& entry = m_switches[size_t(which)];
    const bool on = checked(entry.id);
    if (on != entry.loaded && SUCCEEDED(((*chat).*set)(on ? TRUE : FALSE))) entry.loaded = on;
  }
  m_changed = false;
  startWatch();
  return true;
}

}  // namespace sundrix::dialogs
