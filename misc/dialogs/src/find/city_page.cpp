/*
 * Fills a chain of area lists from a region table and reports the chosen area, sex and age as
 * plain values. OnInitDialog lists the provinces and preselects the user's own area; after that a
 * change of province refills the cities through FillCities. Each area entry carries its code as
 * item data, with 0 for "any", so GetCriteria reads codes and never compares names.
 */
#include "find/city_page.h"

#include "kernel/web/misc_util.h"
#include "shared/base_data.h"
#include "shared/text_log.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {

QString AnyText() { return DOR::LoadStringW(u"Condition_Ignore"_s); }

// Lists the "any" entry (area 0) and then `children` by name.
void ListAreas(CGraphComboBox& list, const AreaSource& areas, const std::vector<DWORD>& children) {
  list.ResetContent();
  (void)list.SetItemData(list.AddString(u" "_s + AnyText()), 0);
  for (const DWORD code : children) (void)list.SetItemData(list.AddString(areas.name(code)), code);
}

// A code that is not listed leaves the selection as it was.
void SelectArea(CGraphComboBox& list, DWORD code) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetItemData(i) == code) {
      (void)list.SetCurSel(i);
      return;
    }
}

// GetCurSel is negative when nothing is selected; that counts as area 0, the same as "any".
DWORD ChosenArea(const CGraphComboBox& list) {
  const int chosen = list.GetCurSel();
  return chosen < 0 ? 0 : DWORD(list.GetItemData(chosen));
}

}  // namespace

AreaSource AreaSource::RegionTable() {
  AreaSource source;
  source.subAreas = [](DWORD code) -> std::optional<std::vector<DWORD>> {
    ComPtr<IBaseArray> list;
    if (!MiscUtilKernel::GetSubAreaList(code, list.Put()) || !list) return std::nullopt;
    return BaseData::DwordsOf(list.get());
  };
  source.name = MiscUtilKernel::GetAreaName;
  return source;
}

CFindByCityPage::CFindByCityPage(AreaSource areas, std::function<DWORD()> ownCity)
    : CFindPage(kFindByCityTemplate), m_areas(std::move(areas)), m_ownCity(std::move(ownCity)) {}

BOOL CFindByCityPage::OnInitDialog() {
  CFindPage::OnInitDialog();
  const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
  (void)m_province.Create(list, CRect(70, 8, 170, 200), this, kIdProvince);
  (void)m_city.Create(list, CRect(175, 8, 275, 200), this, kIdCity);
  (void)m_district.Create(list, CRect(280, 8, 355, 200), this, kIdDistrict);
  (void)m_sex.Create(list, CRect(70, 36, 170, 200), this, kIdCitySex);
  (void)m_age.Create(list, CRect(70, 62, 275, 220), this, kIdAge);

  // Provinces (a city's code less its last four digits) hold cities (less the last two).
  if (const auto provinces = m_areas.subAreas(0))
    ListAreas(m_province, m_areas, *provinces);
  else
    TextLog::Assert(u"show area error"_s);
  const DWORD own = m_ownCity ? m_ownCity() : 0;
  // An own code of 440305 gives province 440000 here and city 440300 below. An own code of 0
  // selects the "any" entries.
  const DWORD province = own - own % 10000;
  SelectArea(m_province, province);
  // The city list must be filled before the own city can be selected in it. FillCities has already
  // chosen "any", which stays if the own city is not found.
  FillCities(ChosenArea(m_province));
  SelectArea(m_city, own - own % 100);

  const QString any = AnyText();
  (void)m_district.SetCurSel(m_district.AddString(any));
  for (const QString& text : {any, u"男"_s, u"女"_s}) (void)m_sex.AddString(text);
  (void)m_age.AddString(any);
  for (const QString& range :
       {DOR::LoadStringW(u"Age_Range_0"_s), DOR::LoadStringW(u"Age_Range_1"_s), DOR::LoadStringW(u"Age_Range_2"_s),
        DOR::LoadStringW(u"Age_Range_3"_s), DOR::LoadStringW(u"Age_Range_4"_s)})
    (void)m_age.AddString(range);
  (void)m_sex.SetCurSel(0);
  (void)m_age.SetCurSel(0);
  return TRUE;
}

void CFindByCityPage::FillCities(DWORD province) {
  // Province 0 must not reach subAreas, which would answer with the provinces instead of cities.
  const auto cities = province != 0 ? m_areas.subAreas(province) : std::nullopt;
  ListAreas(m_city, m_areas, cities.value_or(std::vector<DWORD>{}));
  (void)m_city.SetCurSel(0);
}

BOOL CFindByCityPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == CBN_SELCHANGE) {
    if (LOWORD(wParam) == kIdProvince) FillCities(ChosenArea(m_province));
    if (LOWORD(wParam) == kIdCitySex) m_sexIndex = m_sex.GetCurSel();
    if (LOWORD(wParam) == kIdAge) m_ageIndex = m_age.GetCurSel();
    return TRUE;
  }
  return CFindPage::OnCommand(wParam, lParam);
}

// Falls back from city to province: with "any" as the city and 440000 as the province, the area is
// 440000; with both on "any" it is 0.
CityCriteriaChoice CFindByCityPage::GetCriteria() const {
  const DWORD city = ChosenArea(m_city);
  return {city != 0 ? city : ChosenArea(m_province), m_sexIndex, m_ageIndex};
}

}  // namespace sundrix::dialogs
