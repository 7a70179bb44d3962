/*
 * Shows the general switches, the automatic sign-in and a read-only view of the user's own
 * profile. Each switch remembers the value last loaded or stored; the timer compares the boxes
 * with these values to detect edits, and Save writes only those that differ. The profile half is
 * built after the switches, filled by UpdateProfile from several services, and never saved. Its
 * combo boxes rely on item positions and item data set when they are filled, so the controls must
 * exist before any profile data is shown.
 */
#include "settings/general_page.h"

#include <algorithm>
#include <iterator>

#include "frame/settings_helpers.h"
#include "interfaces/contact_info.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/im_center.h"
#include "interfaces/login_account.h"
#include "interfaces/long_nick.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/web/display_files.h"
#include "kernel/web/web_entry.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// The status values of the sign-in status choices, in list order: online, busy, away, invisible.
constexpr BYTE kStatusOfItem[] = {1, 2, 3, 5};
}  // namespace

// These values stand wherever LoadSwitches cannot read a setting: hiding at the screen edge and
// staying open on close start on, the others off.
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
  // Row i creates m_buttons[i]. LoadSwitches hides the automatic start by position 0, so that row
  // has to stay first.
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
  // The boxes take their loaded values before the watch starts, since a tick would otherwise
  // compare empty boxes with the defaults.
  LoadSwitches();
  StartWatch();
  // Also fills the month, day and province boxes, from which UpdateProfile then selects.
  CreateProfileControls();
  ShowHeadPicture();
  (void)UpdateProfile();
  return TRUE;
}

void CGeneralDlg::LoadSwitches() {
  // Starting with the desktop session is kept, watched and saved, but not offered.
  (void)m_buttons[0].ShowWindow(SW_HIDE);
  if (const auto settings = Service<IHomedeckSetting>()) {
    // Takes a getter as a member pointer and stores its value only on success, so a failed call
    // keeps the default.
    const auto read = [&](auto get, int which) {
      BOOL on = FALSE;
      if (SUCCEEDED(((*settings).*get)(&on))) m_switches[size_t(which)].loaded = on != FALSE;
    };
    read(&IHomedeckSetting::GetAutoStart, kAutoStart);
    read(&IHomedeckSetting::GetTopMost, kTopMost);
    read(&IHomedeckSetting::GetAutoHide, kAutoHide);
    BOOL noExit = TRUE;
    // Reads as on when the call fails, so closing the main window does not end the program by
    // accident.
    m_switches[kNoExit].loaded = FAILED(settings->GetNoExit(&noExit)) || noExit != FALSE;
  }
  if (const auto chat = Service<ITalkpaneSetting>()) {
    BOOL on = FALSE;
    if (SUCCEEDED(chat->GetAutoShow(&on))) m_switches[kAutoShow].loaded = on != FALSE;
    on = FALSE;
    if (SUCCEEDED(chat->GetShowSidebar(&on))) m_switches[kSidebar].loaded = on != FALSE;
  }
  for (const Switch& entry : m_switches) SetChecked(entry.id, entry.loaded);
  // The two closing choices share one switch; this button shows its opposite and has no entry of
  // its own in m_switches.
  SetChecked(kIdExit, !m_switches[kNoExit].loaded);
  LoadAutoLogin();
}

void CGeneralDlg::LoadAutoLogin() {
  // The status at sign-in is kept beside the automatic sign-in, but not offered.
  (void)m_loginStatus.ShowWindow(SW_HIDE);
  if (const auto accounts = Service<ILoginAccountMgr>()) {
    ComPtr<IBaseArray> list;
    if (BaseData::CreateArray(list.Put()) && SUCCEEDED(accounts->GetAccountList(list.get()))) {
      UINT count = 0;
      (void)list->GetCount(&count);
      // Looks for the signed-in user among the stored accounts. Without a match m_autoLogin and
      // m_status keep their earlier values.
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> account;
        if (FAILED(list->GetData(i, account.Put())) || BaseData::ReadDword(account.get(), u"dwUin") != SelfUin())
          continue;
        BOOL autoLogin = FALSE;
        (void)account->GetBool(u"boolAutoLogin", &autoLogin);
        m_autoLogin = autoLogin != FALSE;
        m_status = BaseData::ReadByte(account.get(), u"cState");
      }
    }
  }
  // Must be added in the order of kStatusOfItem, as the item number is used as an index into it.
  for (const QString& text : {DOR::LoadStringW(u"OnLine"_s), DOR::LoadStringW(u"Busy"_s), DOR::LoadStringW(u"Away"_s),
                              DOR::LoadStringW(u"Invisible"_s)})
    (void)m_loginStatus.AddString(text);
  // Turns the status into its list position: 5 (invisible) is item 3. A status outside the table,
  // such as 4, selects nothing.
  const auto item = std::find(std::begin(kStatusOfItem), std::end(kStatusOfItem), m_status);
  (void)m_loginStatus.SetCurSel(item == std::end(kStatusOfItem) ? -1 : int(item - std::begin(kStatusOfItem)));
  SetChecked(kIdAutoLogin, m_autoLogin);
}

// Falls back to m_status when nothing is selected, so an unlisted status does not look like an
// edit to Watch.
BYTE CGeneralDlg::ChosenStatus() {
  const int item = m_loginStatus.GetCurSel();
  return item >= 0 && item < int(std::size(kStatusOfItem)) ? kStatusOfItem[item] : m_status;
}

bool CGeneralDlg::SaveAutoLogin() {
  const bool on = Checked(kIdAutoLogin);
  // An unchanged box leaves the account store untouched.
  if (on == m_autoLogin) return true;
  const auto accounts = Service<ILoginAccountMgr>();
  ComPtr<IBaseData> entry;
  if (accounts && BaseData::CreateData(entry.Put())) {
    (void)entry->SetByte(u"cState", ChosenStatus());
    (void)entry->SetBool(u"boolAutoLogin", on ? TRUE : FALSE);
    (void)accounts->SetConfig(entry.get());
    (void)accounts->SaveConfig();
  }
  m_autoLogin = on;
  return true;
}

LRESULT CGeneralDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kWatchTimer) {
    Watch();
    return 0;
  }
  // Sent by the links set up in CreateProfileControls when one is clicked.
  if (message == WM_PROFILE_LINK) {
    (void)Util::Web::GotoEntry3(m_env.lookUp);
    return 0;
  }
  return CConfigPage::WindowProc(message, wParam, lParam);
}

// Compares every control with its remembered value. On the first difference it raises the flag and
// stops the timer; Save starts it again.
void CGeneralDlg::Watch() {
  bool differs = Checked(kIdAutoLogin) != m_autoLogin;
  for (const Switch& entry : m_switches) differs = differs || Checked(entry.id) != entry.loaded;
  if (const BYTE status = ChosenStatus(); status != m_status) {
    // The new status is taken over at once, so this difference shows up in a single pass only;
    // from then on m_changed carries it.
    m_status = status;
    differs = true;
  }
  if (!differs) return;
  m_changed = true;
  StopWatch();
}

// Writes the differing switches, main window first, then the chat window. The flag is cleared and
// the watch restarted only at the end, so a false result leaves the page marked as changed.
bool CGeneralDlg::Save() {
  const auto settings = Service<IHomedeckSetting>();
  const auto store = [&](int which, HRESULT (IHomedeckSetting::*set)(BOOL)) {
    Switch& entry = m_switches[size_t(which)];
    const bool on = Checked(entry.id);
    // An unchanged switch succeeds even when the service is missing.
    if (on == entry.loaded) return true;
    if (!settings || FAILED(((*settings).*set)(on ? TRUE : FALSE))) return false;
    // Remembered one by one, so that a retry after a later failure writes only what is still open.
    entry.loaded = on;
    return true;
  };
  // The chain stops at the first failure, and the settings after it are not attempted.
  if (!store(kAutoStart, &IHomedeckSetting::SetAutoStart) || !SaveAutoLogin() ||
      !store(kTopMost, &IHomedeckSetting::SetTopMost) || !store(kAutoHide, &IHomedeckSetting::SetAutoHide) ||
      !store(kNoExit, &IHomedeckSetting::SetNoExit))
    return false;
  const auto chat = Service<ITalkpaneSetting>();
  if (!chat) return false;
  for (const auto& [which, set] :
       {std::pair{kAutoShow, &ITalkpaneSetting::SetAutoShow}, std::pair{kSidebar, &ITalkpaneSetting::SetShowSidebar}}) {
    Switch& entry = m_switches[size_t(which)];
    const bool on = Checked(entry.id);
    // A failed write here does not fail the save. The old value stays in loaded, so the restarted
    // watch sees the difference and marks the page as changed again.
    if (on != entry.loaded && SUCCEEDED(((*chat).*set)(on ? TRUE : FALSE))) entry.loaded = on;
  }
  m_changed = false;
  StartWatch();
  return true;
}

// The general page's read-only view of the user's own profile.
namespace {
// These ids, the enum below and the table in CreateProfileControls share one order. A new box must
// go to the same position in all three, or a value appears under the wrong label.
constexpr int kEditIds[] = {kIdNickname, kIdOwnUin, kIdAccountName, kIdZodiac, kIdStarSign, kIdLongNickname};
enum { kNickname, kOwnUin, kAccountName, kZodiac, kStarSign, kLongNickname };
constexpr COLORREF kLinkText = RGB(9, 22, 47);
constexpr COLORREF kLinkHover = RGB(28, 116, 208);
constexpr COLORREF kLinkBackground = RGB(240, 244, 247);
}  // namespace

// Creates the labels and boxes of the profile, all read-only or disabled, then the picture and the
// two links, and fills the lists that do not depend on the user.
void CGeneralDlg::CreateProfileControls() {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  // Two columns of a label and its box; the long nickname takes a row of its own.
  const struct {
    QString label;
    CRect box;
  } edits[] = {
      {u"昵称"_s, {62, 222, 195, 244}}, {u"号码"_s, {252, 222, 385, 244}}, {u"帐号"_s, {62, 250, 195, 272}},
      {u"生肖"_s, {62, 306, 120, 328}}, {u"星座"_s, {252, 306, 330, 328}}, {u"签名"_s, {252, 250, 385, 272}},
  };
  static_assert(std::size(edits) == std::tuple_size_v<decltype(m_edits)>);
  (void)m_profileLabels[0].Create(u"个人资料"_s, child, CRect(20, 198, 200, 216), this);
  // Label 0 is the heading. Six boxes plus gender, birthday and area follow, so the counter ends
  // at 10 and m_profileLabels needs room for that many.
  size_t label = 1;
  // Places the label left of its box: for a box starting at x 62 it runs from 18 to 58, three
  // pixels lower than the box to line up with its text.
  const auto labelBefore = [&](const QString& text, const CRect& box) {
    (void)m_profileLabels[label++].Create(text, child, CRect(box.left - 44, box.top + 3, box.left - 4, box.bottom),
                                          this);
  };
  for (size_t i = 0; i < m_edits.size(); ++i) {
    labelBefore(edits[i].label, edits[i].box);
    (void)m_edits[i].Create(child | ES_READONLY | ES_AUTOHSCROLL, edits[i].box, this, UINT(kEditIds[i]));
  }
  // The rectangle only positions the label; the two buttons bring their own.
  labelBefore(u"性别"_s, CRect(62, 278, 160, 300));
  (void)m_genders[0].Create(u"男"_s, child | BS_AUTORADIOBUTTON | WS_DISABLED | WS_GROUP, CRect(62, 280, 107, 300),
                            this, kIdMale);
  (void)m_genders[1].Create(u"女"_s, child | BS_AUTORADIOBUTTON | WS_DISABLED, CRect(110, 280, 155, 300), this,
                            kIdFemale);
  labelBefore(u"生日"_s, CRect(252, 278, 360, 300));
  (void)m_month.Create(child | CBS_DROPDOWNLIST | WS_DISABLED, CRect(252, 278, 302, 400), this, kIdBirthMonth);
  (void)m_day.Create(child | CBS_DROPDOWNLIST | WS_DISABLED, CRect(307, 278, 357, 400), this, kIdBirthDay);
  labelBefore(u"地区"_s, CRect(62, 334, 300, 356));
  (void)m_province.Create(child | CBS_DROPDOWNLIST | WS_DISABLED, CRect(62, 334, 182, 460), this, kIdProvince);
  (void)m_city.Create(child | CBS_DROPDOWNLIST | WS_DISABLED, CRect(187, 334, 307, 460), this, kIdCity);
  // The head picture is kept out of sight on this page.
  (void)m_head.Create(CRect(300, 200, 300, 200), this, kIdHeadPicture);
  (void)m_uploadText.Create(QString(), child, CRect(315, 336, 395, 356), this, kIdUploadHead);
  (void)m_modifyText.Create(QString(), child, CRect(300, 315, 380, 335), this, kIdModifyHead);

  // Both links open the profile web page through the page, never on their own.
  const struct {
    CStatic& label;
    CHyperLink& link;
    QString text;
  } links[] = {{m_uploadText, m_uploadLink, DOR::LoadStringW(u"UploadHead"_s)},
               {m_modifyText, m_modifyLink, DOR::LoadStringW(u"ModifyHead"_s)}};
  for (const auto& entry : links) {
    entry.label.SetWindowText(entry.text);
    (void)entry.link.Attach(entry.label.GetSafeHwnd(), 1);
    entry.link.SetCorlor(kLinkText, kLinkHover, kLinkBackground);
    // Makes a click arrive at this page as WM_PROFILE_LINK, which WindowProc turns into opening
    // the web page.
    entry.link.SetNotify(1, WM_PROFILE_LINK, 0);
  }
  // Shrinks the second link to nothing, so it exists but cannot be seen or clicked.
  m_modifyText.MoveWindow(0, 0, 0, 0);

  // Adds 01 to 12 in order, so month m is item m - 1; UpdateProfile depends on this, and likewise
  // for the days.
  for (int month = 1; month <= 12; ++month) (void)m_month.AddString(u"%1"_s.arg(month, 2, 10, QChar(u'0')));
  for (int day = 1; day <= 31; ++day) (void)m_day.AddString(u"%1"_s.arg(day, 2, 10, QChar(u'0')));
  // Parent 0 stands for the top level, the provinces.
  FillAreas(m_province, 0);
}

// Appends the areas below parent, each with its code as item data for SelectArea. It does not
// clear the box; a caller that refills one has to do so first.
void CGeneralDlg::FillAreas(CGraphComboBox& combo, DWORD parent) {
  const std::vector<DWORD> areas = m_env.subAreas ? m_env.subAreas(parent) : std::vector<DWORD>();
  // A missing lookup and a missing table end up the same way: a log entry, and the box stays as it
  // is.
  if (areas.empty()) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"show area error");
    return;
  }
  for (const DWORD code : areas) {
    const int item = combo.AddString(m_env.areaName(code));
    (void)combo.SetItemData(item, code);
  }
}

// Matches by code or, failing that, by name, for entries whose code differs from the one in the
// profile. The last match wins, and without a match the selection stays unchanged.
void CGeneralDlg::SelectArea(CGraphComboBox& combo, DWORD code) {
  const QString name = m_env.areaName ? m_env.areaName(code) : QString();
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == code || (!name.isEmpty() && combo.GetLBText(i) == name)) (void)combo.SetCurSel(i);
}

void CGeneralDlg::ShowHeadPicture() {
  const auto contacts = Service<IContactInfoCore>();
  ComPtr<IBaseData> own;
  // Without the user's own record the head index is unknown, and no picture is set.
  if (!contacts || FAILED(contacts->GetContactInfo(SelfUin(), 1, own.Put())) || !own) return;
  const WORD headIndex = BaseData::ReadWord(own.get(), u"wHeadIndex");
  m_head.SetPicture(
      StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(m_env.lookUp, SelfUin(), headIndex)));
}

// Fills the profile boxes from the services and can be run again to refresh them. It returns false
// without a window or without the user's own contact record; in the latter case the number,
// account and long nickname are already shown.
bool CGeneralDlg::UpdateProfile() {
  if (!GetSafeHwnd()) return false;
  // The number and the account are the sign-in's: shown even before the own contact record is.
  m_edits[kOwnUin].SetWindowText(QString::number(SelfUin()));
  if (const auto center = Service<IIMCenter>()) {
    BSTR account = nullptr;
    if (SUCCEEDED(center->GetAccount(&account))) m_edits[kAccountName].SetWindowText(ToQString(account));
    // Freed on both paths; SysFreeString accepts null, which is what a failed call may leave here.
    SysFreeString(account);
  }
  if (const auto longNicks = Service<ILongNickName>()) {
    ComPtr<IBaseData> entry;
    if (SUCCEEDED(longNicks->GetLongNickInfo(SelfUin(), entry.Put())))
      m_edits[kLongNickname].SetWindowText(BaseData::ReadStr(entry.get(), u"strLongNickname"));
  }
  const auto contacts = Service<IContactInfoCore>();
  ComPtr<IBaseData> own;
  if (!contacts || FAILED(contacts->GetContactInfo(SelfUin(), 3, own.Put())) || !own) return false;
  m_edits[kNickname].SetWindowText(BaseData::ReadStr(own.get(), u"strName"));
  const BYTE gender = BaseData::ReadByte(own.get(), u"cGender");
  // Any other value means the gender is not known, and both buttons stay as they are.
  if (gender == 1 || gender == 2) {
    m_genders[0].SetCheck(gender == 1 ? BST_CHECKED : BST_UNCHECKED);
    m_genders[1].SetCheck(gender == 2 ? BST_CHECKED : BST_UNCHECKED);
  }
  const int year = BaseData::ReadWord(own.get(), u"wBirthYear");
  // A month or day of 0 becomes item -1 further down, which clears the selection.
  const int month = BaseData::ReadByte(own.get(), u"cBirthMonth");
  const int day = BaseData::ReadByte(own.get(), u"cBirthDay");
  (void)m_month.SetCurSel(month - 1);
  (void)m_day.SetCurSel(day - 1);
  m_edits[kZodiac].SetWindowText(ZodiacText(year));
  m_edits[kStarSign].SetWindowText(StarSignText(month, day));

  const DWORD city = BaseData::ReadDword(own.get(), u"dwCity");
  // Area codes hold the province in the leading digits and the city in the next two. For example
  // 440305 gives province 440000 here and city 440300 below.
  const DWORD province = city / 10000 * 10000;
  // Without a province the city box is left alone; filling it for parent 0 would list the
  // provinces there.
  if (province != 0) {
    // FillAreas appends, so the cities of an earlier call have to go first.
    m_city.ResetContent();
    FillAreas(m_city, province);
  }
  SelectArea(m_province, province);
  // Drops the last two digits, since the box lists cities and not the districts below them.
  SelectArea(m_city, city / 100 * 100);
  return true;
}

}  // namespace sundrix::dialogs
