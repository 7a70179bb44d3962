// The find window's page for finding people by area, sex and age.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "find/find_pages.h"
#include "lookkit/graph_combo.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

inline constexpr UINT kFindByCityTemplate = 3785;
inline constexpr int kIdProvince = 3724;
inline constexpr int kIdCity = 3726;
inline constexpr int kIdDistrict = 3787;
inline constexpr int kIdCitySex = 3788;
inline constexpr int kIdAge = 3789;

// The region table: the child areas of a code (0: the provinces), none when the table is
// missing, and the name of an area.
struct AreaSource {
  std::function<std::optional<std::vector<DWORD>>(DWORD)> subAreas;
  std::function<QString(DWORD)> name;

  static AreaSource RegionTable();
};

struct CityCriteriaChoice {
  DWORD area = 0;  // the chosen city, else the chosen province, else 0
  int sex = 0;
  int age = 0;
};

class ZV_TEST_API CFindByCityPage : public CFindPage {
 public:
  // `ownCity` gives the area code of the user's own city, which the lists start on.
  CFindByCityPage(AreaSource areas, std::function<DWORD()> ownCity);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  CityCriteriaChoice GetCriteria() const;

 protected:
  CWnd& FirstField() override { return m_province; }

 private:
  void FillCities(DWORD province);

  AreaSource m_areas;
  std::function<DWORD()> m_ownCity;
  CGraphComboBox m_province;
  CGraphComboBox m_city;
  CGraphComboBox m_district;
  CGraphComboBox m_sex;
  CGraphComboBox m_age;
  int m_sexIndex = 0;
  int m_ageIndex = 0;
};

}  // namespace sundrix::dialogs
