// The "基本资料" page of the my-profile dialog: name, gender, birthday with its zodiac texts,
// residence, career, account and long nickname.
#pragma once

#include "info/self_info_page.h"
#include "lookkit/statics.h"
#include "port/ui/combo_box.h"
#include "port/ui/edit.h"
#include "port/visibility.h"

namespace homedeck::info {
inline constexpr int kIdNameEdit = 6021;
inline constexpr int kIdLongNickEdit = 6022;
inline constexpr int kIdOwnUin = 6030;
inline constexpr int kIdProvince = 6051;
inline constexpr int kIdCity = 6052;
inline constexpr int kIdStarSignText = 6053;
inline constexpr int kIdZodiacText = 6054;
inline constexpr int kIdAccount = 6056;
inline constexpr int kIdSecondProvince = 6057;
inline constexpr int kIdSecondCity = 6058;
inline constexpr int kIdYear = 6061;
inline constexpr int kIdMonth = 6062;
inline constexpr int kIdDay = 6063;
inline constexpr int kIdCareer = 6071;
inline constexpr int kIdSnsLink = 6281;
inline constexpr int kIdGender = 7311;
inline constexpr int kFirstBirthYear = 1909;
}  // namespace homedeck::info

class ZV_TEST_API CBasicInfoDlg : public CSelfInfoPage {
 public:
  static constexpr UINT kTemplate = 6023;

  explicit CBasicInfoDlg(std::shared_ptr<homedeck::info::InfoServices> services);
  ~CBasicInfoDlg() override;

  bool CollectInfo(IBaseData* data) override;
  HRESULT LoadInfo() override;
  // Takes the cached long nickname again as the loaded one.
  void ReloadLongNick();
  // The long nickname as typed, saved by the dialog.
  QString LongNickText() const;

  CComboBox& GetList(int id);
  CEdit& NameEdit() { return m_name; }
  CEdit& LongNickEdit() { return m_longNick; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void FillAreas(CComboBox& list, DWORD parent, bool blankFirst);
  void RebuildDays();
  void ShowZodiac();
  void ShowStarSign();
  void ListChanged(int id);
  void SelectArea(CComboBox& list, DWORD code);

  CEdit m_name;
  CEdit m_longNick;
  CComboBox m_gender;
  CComboBox m_year;
  CComboBox m_month;
  CComboBox m_day;
  CComboBox m_province;
  CComboBox m_city;
  CComboBox m_secondProvince;
  CComboBox m_secondCity;
  CComboBox m_career;
  CStaticText m_zodiac;
  CStaticText m_starSign;
  CStaticText m_uin;
  CStaticText m_account;
  CStaticText m_linkLabel;
  std::vector<std::unique_ptr<CStaticText>> m_captions;
  CHyperLink m_link;
  QString m_loadedName;
  QString m_loadedLongNick;
  // Loaded list indexes by control id.
  std::map<int, int> m_loaded;
  bool m_loading = false;
};
