/*
 * Builds the basic profile page, fills it from the user's own record and writes the edited values
 * back to a record. OnInitDialog creates the controls and fills the lists before LoadInfo selects
 * in them; LoadInfo also notes the loaded texts and list indexes. OnCommand compares later edits
 * with these to decide whether to report a change, while m_loading keeps the page's own text
 * changes from counting as edits. CollectInfo checks the fields and fills the outgoing record, but
 * the long nickname goes separately through LongNickText.
 */
#include "info/basic_info_page.h"

#include "calendar/birthday_util.h"
#include "info/info_services.h"
#include "info/profile_rules.h"
#include "manager/module_log.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
namespace info = homedeck::info;

namespace {

constexpr COLORREF kLinkColour = RGB(28, 116, 208);
constexpr COLORREF kLinkBackground = RGB(246, 249, 254);
constexpr COLORREF kLabelColour = RGB(9, 22, 47);
constexpr int kCareerCount = 13;
// Item data of the blank first entry of the second area list.
constexpr DWORD_PTR kNoArea = DWORD_PTR(-1);

constexpr int kCaptionX = 20;
constexpr int kValueX = 90;

void MakeText(CStaticText& label, const QString& text, const RECT& rect, CWnd* parent, int id) {
  (void)label.Create(text, WS_CHILD | WS_VISIBLE, rect, parent, UINT(id));
  label.SetStyle(kLabelColour, kLabelColour, FALSE, FALSE);
  label.SetDefaultBrush(CSAPrefsSubDlg::kBackground);
  label.SetDrawTextFormat(DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void MakeList(CComboBox& list, const RECT& rect, CWnd* parent, int id) {
  (void)list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, rect, parent, UINT(id));
}

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

CBasicInfoDlg::CBasicInfoDlg(std::shared_ptr<info::InfoServices> services)
    : CSelfInfoPage(kTemplate, std::move(services)) {}

// Detaches the link before the label window it sits on is destroyed.
CBasicInfoDlg::~CBasicInfoDlg() {
  (void)m_link.Detach();
  if (m_hWnd) DestroyWindow();
}

CComboBox& CBasicInfoDlg::GetList(int id) {
  switch (id) {
    case info::kIdGender:
      return m_gender;
    case info::kIdYear:
      return m_year;
    case info::kIdMonth:
      return m_month;
    case info::kIdDay:
      return m_day;
    case info::kIdProvince:
      return m_province;
    case info::kIdCity:
      return m_city;
    case info::kIdSecondProvince:
      return m_secondProvince;
    case info::kIdSecondCity:
      return m_secondCity;
    // An id not listed above also ends up at the career list.
    default:
      return m_career;
  }
}

void CBasicInfoDlg::CreateControls() {
  const DWORD edit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  const struct {
    const char16_t* text;
    int y;
  } captions[] = {{u"帐号：", 12},    {u"昵称：", 40},  {u"性别：", 70},  {u"生日：", 100},
                  {u"居住地：", 130}, {u"故乡：", 160}, {u"职业：", 190}, {u"个性签名：", 220}};
  for (const auto& caption : captions) {
    auto label = std::make_unique<CStaticText>();
    MakeText(*label, QString::fromUtf16(caption.text), CRect(kCaptionX, caption.y, kValueX, caption.y + 20), this, 0);
    // Kept in the page because the label objects must outlive this loop along with their windows.
    m_captions.push_back(std::move(label));
  }
  MakeText(m_uin, {}, CRect(kValueX, 12, 200, 32), this, info::kIdOwnUin);
  MakeText(m_account, {}, CRect(210, 12, 390, 32), this, info::kIdAccount);
  (void)m_name.Create(edit, CRect(kValueX, 40, 250, 62), this, UINT(info::kIdNameEdit));
  MakeList(m_gender, CRect(kValueX, 70, 170, 92), this, info::kIdGender);
  MakeList(m_year, CRect(kValueX, 100, 160, 122), this, info::kIdYear);
  MakeList(m_month, CRect(165, 100, 215, 122), this, info::kIdMonth);
  MakeList(m_day, CRect(220, 100, 270, 122), this, info::kIdDay);
  MakeText(m_zodiac, {}, CRect(280, 100, 320, 122), this, info::kIdZodiacText);
  MakeText(m_starSign, {}, CRect(325, 100, 395, 122), this, info::kIdStarSignText);
  MakeList(m_province, CRect(kValueX, 130, 210, 152), this, info::kIdProvince);
  MakeList(m_city, CRect(215, 130, 335, 152), this, info::kIdCity);
  MakeList(m_secondProvince, CRect(kValueX, 160, 210, 182), this, info::kIdSecondProvince);
  MakeList(m_secondCity, CRect(215, 160, 335, 182), this, info::kIdSecondCity);
  MakeList(m_career, CRect(kValueX, 190, 250, 212), this, info::kIdCareer);
  (void)m_longNick.Create(edit, CRect(kValueX, 220, 395, 242), this, UINT(info::kIdLongNickEdit));
  (void)m_linkLabel.Create({}, WS_CHILD | WS_VISIBLE, CRect(kValueX, 300, 300, 318), this, UINT(info::kIdSnsLink));
}

BOOL CBasicInfoDlg::OnInitDialog() {
  CSelfInfoPage::OnInitDialog();
  CreateControls();

  m_name.SetLimitText(16);
  m_longNick.SetLimitText(50);
  for (int year = info::kFirstBirthYear; year <= CurrentYear(); ++year) (void)m_year.AddString(QString::number(year));
  for (int month = 1; month <= 12; ++month) (void)m_month.AddString(TwoDigits(month));
  RebuildDays();
  // The list index doubles as the career code that LoadInfo and CollectInfo exchange with the
  // record, so the order of the entries must stay.
  for (int i = 0; i < kCareerCount; ++i)
    (void)m_career.AddString(m_services->Text(info::NumberedKey(u"CONTACT_Career_"_s, i)));
  (void)m_gender.AddString(u"男"_s);
  (void)m_gender.AddString(u"女"_s);
  // Filled lists start without a selection; the record selects.
  for (CComboBox* filled : {&m_year, &m_month, &m_career, &m_gender}) (void)filled->SetCurSel(CB_ERR);

  if (m_services->SubAreas(0))
    FillAreas(m_province, 0, false);
  else
    homedeck::WriteModuleLog(u"DORASSERT", 0, u"" __FILE__, __LINE__, u"OnInitDialog", u"show area error");
  FillAreas(m_secondProvince, 0, true);

  (void)LoadInfo();

  if (m_link.Attach(m_linkLabel.GetSafeHwnd(), 1)) {
    m_link.SetCorlor(kLinkColour, kLinkColour, kLinkBackground);
    (void)m_link.SetLink(m_services->Text(u"GotoMySNS"_s), {}, TRUE);
    m_link.SetNotify(1, info::UM_INFO_CHANGED, 0);
  }
  return TRUE;
}

void CBasicInfoDlg::FillAreas(CComboBox& list, DWORD parent, bool blankFirst) {
  list.ResetContent();
  // The blank entry carries kNoArea, not 0, because 0 is the parent under which the provinces
  // themselves are listed; ListChanged empties the second city list when it is chosen.
  if (blankFirst) (void)list.SetItemData(list.AddString(u"   "_s), kNoArea);
  // Entries show names and carry codes; CollectInfo takes dwCity from this item data.
  for (const DWORD code : m_services->SubAreas(parent).value_or(std::vector<DWORD>{}))
    (void)list.SetItemData(list.AddString(m_services->AreaName(code)), code);
  (void)list.SetCurSel(CB_ERR);
}

// Matches by the displayed name, so the list must already hold entries made from the same
// AreaName.
void CBasicInfoDlg::SelectArea(CComboBox& list, DWORD code) { info::SelectItem(list, m_services->AreaName(code)); }

HRESULT CBasicInfoDlg::LoadInfo() {
  // Before the window exists there is nothing to fill; OnInitDialog loads later.
  if (!m_hWnd) return S_OK;
  if (!m_services->HasContactInfoCore()) return E_FAIL;
  // Setting an edit's text raises EN_CHANGE, which OnCommand could report as the user's edit
  // without this flag.
  m_loading = true;
  if (const ComPtr<IBaseData> record = OwnRecord()) {
    IBaseData* data = record.get();
    QString name;
    (void)BaseData::GetStr(data, u"strName", name);
    m_name.SetWindowText(name);
    m_loadedName = name;
    BYTE gender = 0;
    (void)data->GetByte(u"cGender", &gender);
    // The record's 1 and 2 become indexes 0 and 1; other values leave the selection alone.
    if (gender == 1 || gender == 2) (void)m_gender.SetCurSel(gender - 1);
    WORD year = 0;
    BYTE month = 0;
    BYTE day = 0;
    (void)data->GetWord(u"wBirthYear", &year);
    (void)data->GetByte(u"cBirthMonth", &month);
    (void)data->GetByte(u"cBirthDay", &day);
    info::SelectItem(m_year, QString::number(year));
    info::SelectItem(m_month, TwoDigits(month));
    // The day list depends on year and month, so it is rebuilt after both are selected and before
    // the day is: February 2000 needs 29 entries.
    RebuildDays();
    info::SelectItem(m_day, TwoDigits(day));
    ShowZodiac();
    ShowStarSign();
    DWORD city = 0;
    (void)data->GetDword(u"dwCity", &city);
    // Integer division clears the lower digits: 123456 gives province 120000 and city 123400.
    const DWORD provinceCode = city / 10000 * 10000;
    const DWORD cityCode = city / 100 * 100;
    // The city list must hold this province's cities before SelectArea looks for one. The fill is
    // skipped for 0, which would list the provinces.
    if (provinceCode != 0) FillAreas(m_city, provinceCode, false);
    SelectArea(m_province, provinceCode);
    SelectArea(m_city, cityCode);
    DWORD career = 0;
    (void)data->GetDword(u"dwCareer", &career);
    // The comparison is unsigned and guards the index: with 13 careers, a code of 13 or more is
    // not selected.
    if (career < DWORD(m_career.GetCount())) (void)m_career.SetCurSel(int(career));
  }
  m_uin.SetWindowText(QString::number(m_services->SelfUin()));
  ReloadLongNick();
  m_account.SetWindowText(m_services->Account());
  // These indexes are the baseline for ListChanged. The second province and city are not included,
  // so their baseline is CB_ERR.
  for (const int id : {info::kIdYear, info::kIdMonth, info::kIdDay, info::kIdProvince, info::kIdCity, info::kIdGender,
                       info::kIdCareer})
    m_loaded[id] = GetList(id).GetCurSel();
  m_loading = false;
  return S_OK;
}

void CBasicInfoDlg::ReloadLongNick() {
  if (!m_hWnd) return;
  // LoadInfo calls this with the flag already true, so the old value is put back instead of a
  // plain false, which would end the loading state early.
  const bool wasLoading = std::exchange(m_loading, true);
  m_loadedLongNick = m_services->LongNick(m_services->SelfUin());
  m_longNick.SetWindowText(m_loadedLongNick);
  m_loading = wasLoading;
}

QString CBasicInfoDlg::LongNickText() const {
  return m_longNick.GetSafeHwnd() ? m_longNick.GetWindowText() : QString();
}

void CBasicInfoDlg::RebuildDays() {
  // Read before ResetContent, which drops the entries and the selection. A 31 carried over to
  // April finds only 30 entries.
  const QString shown = m_day.GetCurSel() == CB_ERR ? QString() : m_day.GetLBText(m_day.GetCurSel());
  const int month = info::SelectedNumber(m_month);
  // Without a month the list offers 31 days.
  const int days = month ? homedeck::DaysInMonth(month, info::SelectedNumber(m_year)) : 31;
  m_day.ResetContent();
  for (int day = 1; day <= days; ++day) (void)m_day.AddString(TwoDigits(day));
  (void)m_day.SetCurSel(CB_ERR);
  if (!shown.isEmpty()) info::SelectItem(m_day, shown);
}

void CBasicInfoDlg::ShowZodiac() { m_zodiac.SetWindowText(homedeck::ZodiacAnimalName(info::SelectedNumber(m_year))); }

void CBasicInfoDlg::ShowStarSign() {
  m_starSign.SetWindowText(homedeck::StarSignName(info::SelectedNumber(m_month), info::SelectedNumber(m_day)));
}

void CBasicInfoDlg::ListChanged(int id) {
  switch (id) {
    case info::kIdYear:
      ShowZodiac();
      // The year decides the length of February.
      RebuildDays();
      break;
    case info::kIdMonth:
      // The days come first because the star sign reads the day left selected after the rebuild.
      RebuildDays();
      ShowStarSign();
      break;
    case info::kIdDay:
      ShowStarSign();
      break;
    case info::kIdProvince: {
      const int index = m_province.GetCurSel();
      // Refilling leaves no city selected, so CollectInfo refuses the page until one is chosen.
      if (index != CB_ERR) FillAreas(m_city, DWORD(m_province.GetItemData(index)), false);
      break;
    }
    case info::kIdSecondProvince: {
      const int index = m_secondProvince.GetCurSel();
      const DWORD_PTR code = index == CB_ERR ? kNoArea : m_secondProvince.GetItemData(index);
      m_secondCity.ResetContent();
      if (code != kNoArea) FillAreas(m_secondCity, DWORD(code), false);
      const auto loaded = m_loaded.find(id);
      // A second province other than the loaded one preselects its first city.
      if (index != (loaded == m_loaded.end() ? CB_ERR : loaded->second)) (void)m_secondCity.SetCurSel(0);
      break;
    }
    default:
      break;
  }
  const auto loaded = m_loaded.find(id);
  // Going back to the loaded index sends no new notification; one already sent is not withdrawn
  // here.
  if (GetList(id).GetCurSel() != (loaded == m_loaded.end() ? CB_ERR : loaded->second)) NotifyInfoChanged();
}

BOOL CBasicInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(DWORD(wParam));
  const WORD code = HIWORD(DWORD(wParam));
  // By the Windows rules SetCurSel sends no CBN_SELCHANGE, so this branch needs no m_loading test.
  if (code == CBN_SELCHANGE) {
    switch (id) {
      case info::kIdYear:
      case info::kIdMonth:
      case info::kIdDay:
      case info::kIdProvince:
      case info::kIdCity:
      case info::kIdSecondProvince:
      case info::kIdSecondCity:
      case info::kIdGender:
      case info::kIdCareer:
        ListChanged(id);
        return TRUE;
      default:
        break;
    }
  }
  if (code == EN_CHANGE && !m_loading) {
    if (id == info::kIdNameEdit) {
      const QString text = m_name.GetWindowText();
      // An empty name is reported even when the loaded name was empty too.
      if (text.isEmpty() || text != m_loadedName) NotifyInfoChanged();
      return TRUE;
    }
    if (id == info::kIdLongNickEdit) {
      if (m_longNick.GetWindowText() != m_loadedLongNick) NotifyLongNickChanged();
      return TRUE;
    }
  }
  return CSelfInfoPage::OnCommand(wParam, lParam);
}

LRESULT CBasicInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The link's click.
  if (message == info::UM_INFO_CHANGED) {
    m_services->GotoSelfPage();
    return 0;
  }
  return CSelfInfoPage::WindowProc(message, wParam, lParam);
}

// Writes fields while checking them, so after a false return the record holds only those handled
// before the failure. A page whose window was never made adds nothing and still returns true.
bool CBasicInfoDlg::CollectInfo(IBaseData* data) {
  if (!m_hWnd) return true;
  const QString name = m_name.GetWindowText();
  (void)data->SetStr(u"strName", BaseData::Wide(name));
  switch (info::CheckName(name)) {
    case info::NameCheck::TooShort:
      ShowMessage(u"名字不能少于2个字符!"_s);
      return false;
    case info::NameCheck::BadCharacters:
      ShowMessage(u"名字只能是2~16个字母或汉字，请重新输入!"_s);
      return false;
    case info::NameCheck::Ok:
      break;
  }
  const int year = info::SelectedNumber(m_year);
  const int month = info::SelectedNumber(m_month);
  const int day = info::SelectedNumber(m_day);
  (void)data->SetWord(u"wBirthYear", WORD(year));
  (void)data->SetByte(u"cBirthMonth", BYTE(month));
  (void)data->SetByte(u"cBirthDay", BYTE(day));
  // Any part below 1 counts as missing, so a birthday lacking only its day is refused.
  if (year < 1 || month < 1 || day < 1) {
    ShowMessage(u"生日不能为空!"_s);
    return false;
  }
  (void)data->SetByte(u"cGender", m_gender.GetCurSel() == 0 ? 1 : 2);
  const int city = m_city.GetCurSel();
  // The residence is stored as the city code alone; LoadInfo derives the province from it, so the
  // province list is not written.
  if (city == CB_ERR || m_city.GetItemData(city) == 0) {
    ShowMessage(u"居住地不能为空!"_s);
    return false;
  }
  (void)data->SetDword(u"dwCity", DWORD(m_city.GetItemData(city)));
  (void)data->SetDword(u"dwCareer", DWORD(std::max(m_career.GetCurSel(), 0)));
  return true;
}
