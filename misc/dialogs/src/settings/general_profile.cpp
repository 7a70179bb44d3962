// The general page's read-only view of the user's own profile.
#include "frame/settings_helpers.h"
#include "interfaces/contact_info.h"
#include "interfaces/im_center.h"
#include "interfaces/long_nick.h"
#include "kernel/web/display_files.h"
#include "kernel/web/web_entry.h"
#include "port/bstr.h"
#include "settings/general_page.h"
#include "shared/field_read.h"
#include "shared/module_log.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// Slot i of m_edits is created with kEditIds[i], and the enum below names the same slots for
// UpdateProfile, so both lists must keep the same order.
constexpr int kEditIds[] = {kIdNickname, kIdOwnUin, kIdAccountName, kIdZodiac, kIdStarSign, kIdLongNickname};
enum { kNickname, kOwnUin, kAccountName, kZodiac, kStarSign, kLongNickname };
constexpr COLORREF kLinkText = RGB(9, 22, 47);
constexpr COLORREF kLinkHover = RGB(28, 116, 208);
constexpr COLORREF kLinkBackground = RGB(240, 244, 247);
}  // namespace

// Everything built here only displays: the edits are read-only, and the gender, birthday and area
// controls are disabled. It has to run before UpdateProfile, which writes into these controls and
// relies on the order of the list entries added here.
void CGeneralDlg::createProfileControls() {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  for (size_t i = 0; i < m_edits.size(); ++i) {
    // The six edits form two columns of three: slots 0 to 2 at x 20, slots 3 to 5 at x 210, with i
    // % 3 as the row. Slot 4 therefore lands at x 210, y 205 + 26 = 231.
    const int left = i < 3 ? 20 : 210;
    const int top = 205 + int(i % 3) * 26;
    (void)m_edits[i].Create(child | ES_READONLY | ES_AUTOHSCROLL, CRect(left, top, left + 170, top + 22), this,
                            UINT(kEditIds[i]));
  }
  (void)m_genders[0].Create(u"男"_s, child | BS_AUTORADIOBUTTON | WS_DISABLED | WS_GROUP, CRect(20, 290, 70, 310), this,
                            kIdMale);
  (void)m_genders[1].Create(u"女"_s, child | BS_AUTORADIOBUTTON | WS_DISABLED, CRect(75, 290, 125, 310), this,
                            kIdFemale);
  (void)m_month.Create(child | CBS_DROPDOWNLIST | WS_DISABLED, CRect(130, 290, 180, 400), this, kIdBirthMonth);
  (void)m_day.Create(child | CBS_DROPDOWNLIST | WS_DISABLED, CRect(185, 290, 235, 400), this, kIdBirthDay);
  (void)m_province.Create(child | CBS_DROPDOWNLIST | WS_DISABLED, CRect(20, 320, 140, 450), this, kIdProvince);
  (void)m_city.Create(child | CBS_DROPDOWNLIST | WS_DISABLED, CRect(145, 320, 265, 450), this, kIdCity);
  // The head picture is kept out of sight on this page.
  (void)m_head.Create(CRect(300, 200, 300, 200), this, kIdHeadPicture);
  (void)m_uploadText.Create(QString(), child, CRect(300, 290, 380, 310), this, kIdUploadHead);
  (void)m_modifyText.Create(QString(), child, CRect(300, 315, 380, 335), this, kIdModifyHead);

  // Both links open the profile web page through the page, never on their own.
  const struct {
    CStatic& label;
    CHyperLink& link;
    QString text;
  } links[] = {{m_uploadText, m_uploadLink, DOR::LoadStringW(u"UploadHead"_s)},
               {m_modifyText, m_modifyLink, DOR::LoadStringW(u"ModifyHead"_s)}};
  // Attach takes the label's window handle, so the labels must already have been created above.
  // Both links register the same message with the same arguments.
  for (const auto& entry : links) {
    entry.label.SetWindowText(entry.text);
    (void)entry.link.Attach(entry.label.GetSafeHwnd(), 1);
    entry.link.SetCorlor(kLinkText, kLinkHover, kLinkBackground);
    entry.link.SetNotify(1, WM_PROFILE_LINK, 0);
  }
  // The empty rectangle leaves the modify link with no visible or clickable area, although its
  // label and link exist.
  m_modifyText.MoveWindow(0, 0, 0, 0);

  // Entries start at 01 and ascend, so an entry's index is its value minus one. UpdateProfile
  // depends on that when it selects a month or day.
  for (int month = 1; month <= 12; ++month) (void)m_month.AddString(u"%1"_s.arg(month, 2, 10, QChar(u'0')));
  for (int day = 1; day <= 31; ++day) (void)m_day.AddString(u"%1"_s.arg(day, 2, 10, QChar(u'0')));
  // Parent 0 asks for the top level, the provinces. The city list stays empty until UpdateProfile
  // knows the province.
  fillAreas(m_province, 0);
}

// Appends the areas below parent and stores each code as item data, which selectArea compares
// later. It does not clear the combo, so a caller that refills one must reset it first. An empty
// result is logged and leaves the combo as it was.
void CGeneralDlg::fillAreas(CGraphComboBox& combo, DWORD parent) {
  const std::vector<DWORD> areas = m_env.subAreas ? m_env.subAreas(parent) : std::vector<DWORD>();
  if (areas.empty()) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"show area error");
    return;
  }
  for (const DWORD code : areas) {
    const int item = combo.AddString(m_env.areaName(code));
    (void)combo.SetItemData(item, code);
  }
}

// Matches an item by its code or, if the code has a name, by equal text. The loop runs to the end,
// so the last match wins; without a match the selection stays as it was.
void CGeneralDlg::selectArea(CGraphComboBox& combo, DWORD code) {
  const QString name = m_env.areaName ? m_env.areaName(code) : QString();
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == code || (!name.isEmpty() && combo.GetLBText(i) == name)) (void)combo.SetCurSel(i);
}

// Turns the head index from the user's own contact record into a picture file path. If the service
// or the record is unavailable, the picture is left unchanged.
void CGeneralDlg::showHeadPicture() {
  const auto contacts = service<IContactInfoCore>();
  ComPtr<IBaseData> own;
  if (!contacts || FAILED(contacts->GetContactInfo(selfUin(), 1, own.put())) || !own) return;
  const WORD headIndex = BaseData::ReadWord(own.get(), u"wHeadIndex");
  m_head.SetPicture(StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(selfUin(), headIndex)));
}

// Fails before touching a control if the window or the contact record is not there. Past that
// point it returns true, and a missing long-nickname or account service only leaves that edit
// unchanged. It may be called repeatedly to refresh the view.
bool CGeneralDlg::UpdateProfile() {
  if (!GetSafeHwnd()) return false;
  const auto contacts = service<IContactInfoCore>();
  ComPtr<IBaseData> own;
  if (!contacts || FAILED(contacts->GetContactInfo(selfUin(), 3, own.put())) || !own) return false;
  m_edits[kNickname].SetWindowText(BaseData::ReadStr(own.get(), u"strName"));
  m_edits[kOwnUin].SetWindowText(QString::number(selfUin()));
  const BYTE gender = BaseData::ReadByte(own.get(), u"cGender");
  // Only 1 (first button) and 2 (second button) are shown; another value leaves both buttons as
  // they are.
  if (gender == 1 || gender == 2) {
    m_genders[0].SetCheck(gender == 1 ? BST_CHECKED : BST_UNCHECKED);
    m_genders[1].SetCheck(gender == 2 ? BST_CHECKED : BST_UNCHECKED);
  }
  const int year = BaseData::ReadWord(own.get(), u"wBirthYear");
  const int month = BaseData::ReadByte(own.get(), u"cBirthMonth");
  // The lists begin at 01, so month 3 selects index 2. A stored 0 gives index -1, the Win32 value
  // for no selection.
  const int day = BaseData::ReadByte(own.get(), u"cBirthDay");
  (void)m_month.SetCurSel(month - 1);
  (void)m_day.SetCurSel(day - 1);
  m_edits[kZodiac].SetWindowText(ZodiacText(year));
  m_edits[kStarSign].SetWindowText(StarSignText(month, day));

  const DWORD city = BaseData::ReadDword(own.get(), u"dwCity");
  // Integer division clears the last four digits to get the province: 123456 becomes 120000. The
  // city lookup below clears only the last two, giving 123400.
  const DWORD province = city / 10000 * 10000;
  if (province != 0) {
    // fillAreas appends, so without this reset a second update would list the cities twice. The
    // refill must also precede selectArea, which searches only items already in the list.
    m_city.ResetContent();
    fillAreas(m_city, province);
  }
  selectArea(m_province, province);
  selectArea(m_city, city / 100 * 100);

  if (const auto longNicks = service<ILongNickName>()) {
    ComPtr<IBaseData> entry;
    if (SUCCEEDED(longNicks->GetLongNickInfo(selfUin(), entry.put())))
      m_edits[kLongNickname].SetWindowText(BaseData::ReadStr(entry.get(), u"strLongNickname"));
  }
  if (const auto center = service<IIMCenter>()) {
    BSTR account = nullptr;
    if (SUCCEEDED(center->GetAccount(&account))) m_edits[kAccountName].SetWindowText(toQString(account));
    // The caller owns the returned BSTR. The pointer starts as null, which SysFreeString accepts,
    // so this call also covers a failed GetAccount that left it untouched.
    SysFreeString(account);
  }
  return true;
}

}  // namespace sundrix::dialogs
