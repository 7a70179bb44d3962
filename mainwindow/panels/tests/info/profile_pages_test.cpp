/*
 * Drives the my-profile dialog as a user would and checks what its pages load, mark as changed,
 * refuse and send. Each test starts with show(), because basic() and command() go through the
 * dialog pointer it sets. Input goes through pick, type and command, which raise the controls' own
 * notifications. The outcome is then read from the controls, from InfoChanged() or from the boxes
 * and uploads recorded by the fakes. GoogleTest builds a new fixture per test, so no record or
 * edit carries over.
 */
#include "profile_fixture.h"

namespace {

using namespace info_test;

QString SelectedText(CComboBox& list) {
  // With nothing selected the index is CB_ERR, which is no valid entry, so an empty text is
  // returned instead.
  const int index = list.GetCurSel();
  return index == CB_ERR ? QString() : list.GetLBText(index);
}

TEST_F(ProfileTest, BasicPageLoadsTheOwnRecord) {
  show();
  EXPECT_EQ(basic().NameEdit().GetWindowText(), u"张三"_s);
  EXPECT_EQ(basic().LongNickEdit().GetWindowText(), u"旧签名"_s);
  EXPECT_EQ(basic().GetDlgItem(info::kIdOwnUin)->GetWindowText(), u"10001"_s);
  EXPECT_EQ(basic().GetDlgItem(info::kIdAccount)->GetWindowText(), u"me@zv"_s);
  EXPECT_EQ(SelectedText(basic().GetList(info::kIdGender)), u"男"_s);
  EXPECT_EQ(SelectedText(basic().GetList(info::kIdYear)), u"1980"_s);
  EXPECT_EQ(SelectedText(basic().GetList(info::kIdMonth)), u"01"_s);
  EXPECT_EQ(SelectedText(basic().GetList(info::kIdDay)), u"31"_s);
  // The animal depends on the year number alone: 31 January 1980 reads as monkey although it falls
  // before that year's lunar new year.
  EXPECT_EQ(basic().GetDlgItem(info::kIdZodiacText)->GetWindowText(), u"猴"_s);
  EXPECT_EQ(basic().GetDlgItem(info::kIdStarSignText)->GetWindowText(), u"水瓶座"_s);
  EXPECT_EQ(basic().GetList(info::kIdCareer).GetCurSel(), 2);
  // Residence 110105: the province with the last four digits cleared, the city with two.
  EXPECT_EQ(SelectedText(basic().GetList(info::kIdProvince)), u"北京市"_s);
  EXPECT_EQ(SelectedText(basic().GetList(info::kIdCity)), u"北京城区"_s);
  // Only the cities of the selected province are listed, here two of the three in the table.
  EXPECT_EQ(basic().GetList(info::kIdCity).GetCount(), 2);
  // The year list runs from 1909 to this year; the second area list starts with a blank.
  CComboBox& years = basic().GetList(info::kIdYear);
  EXPECT_EQ(years.GetLBText(0), u"1909"_s);
  EXPECT_EQ(years.GetLBText(years.GetCount() - 1), QString::number(QDate::currentDate().year()));
  EXPECT_EQ(basic().GetList(info::kIdSecondProvince).GetLBText(0), u"   "_s);
  // The blank entry plus the two provinces.
  EXPECT_EQ(basic().GetList(info::kIdSecondProvince).GetCount(), 3);
}

TEST_F(ProfileTest, BirthdayListsFollowTheCalendar) {
  show();
  CComboBox& year = basic().GetList(info::kIdYear);
  CComboBox& day = basic().GetList(info::kIdDay);
  // Covers a century year that is a leap year (2000), an ordinary leap year, a common year and the
  // first year of the list.
  const std::pair<int, int> februaries[] = {{2000, 29}, {2004, 29}, {2001, 28}, {1909, 28}};
  // Index 1 is February. The loaded day, the 31st, does not exist there, so the day list has to
  // shrink.
  pick(basic().GetList(info::kIdMonth), 1);
  for (const auto& [y, days] : februaries) {
    pick(year, info::FindItem(year, QString::number(y)));
    EXPECT_EQ(day.GetCount(), days) << y;
    EXPECT_EQ(basic().GetDlgItem(info::kIdZodiacText)->GetWindowText(), homedeck::ZodiacAnimalName(y));
  }
  // A day that still exists stays selected when the month changes.
  pick(year, info::FindItem(year, u"2000"_s));
  // Index 28 exists in February only in a leap year, hence the switch back to 2000 first.
  pick(day, 28);  // the 29th
  pick(basic().GetList(info::kIdMonth), 3);
  EXPECT_EQ(day.GetCount(), 30);
  EXPECT_EQ(SelectedText(day), u"29"_s);
  EXPECT_EQ(basic().GetDlgItem(info::kIdStarSignText)->GetWindowText(), u"金牛座"_s);
  pick(day, 19);  // the 20th
  // 20 April still counts as Aries, while the 29th above is already Taurus.
  EXPECT_EQ(basic().GetDlgItem(info::kIdStarSignText)->GetWindowText(), u"白羊座"_s);
}

TEST_F(ProfileTest, ListsMarkTheDialogOnlyWhenTheyLeaveTheLoadedEntry) {
  show();
  CComboBox& career = basic().GetList(info::kIdCareer);
  // Picking the loaded entry again still raises the selection notice, so the page has to compare
  // with the loaded value and not just react to the notice.
  pick(career, 2);
  EXPECT_FALSE(m_dialog->InfoChanged());
  pick(career, 3);
  EXPECT_TRUE(m_dialog->InfoChanged());
}

TEST_F(ProfileTest, ProvincesRefillTheirCities) {
  show();
  pick(basic().GetList(info::kIdProvince), 1);
  CComboBox& city = basic().GetList(info::kIdCity);
  ASSERT_EQ(city.GetCount(), 1);
  EXPECT_EQ(city.GetLBText(0), u"上海城区"_s);
  // The first pair leaves the city open after a change of province, so OK is refused until the
  // user picks one. The second pair below selects its first city by itself.
  EXPECT_EQ(city.GetCurSel(), CB_ERR);
  EXPECT_TRUE(m_dialog->InfoChanged());
  command(IDOK);
  EXPECT_EQ(boxTexts(), std::vector<QString>{u"居住地不能为空!"_s});

  // The second pair: a province fills its cities and selects the first.
  CComboBox& second = basic().GetList(info::kIdSecondCity);
  // Index 1 is Beijing here because of the leading blank; in the first province list the same
  // index is Shanghai.
  pick(basic().GetList(info::kIdSecondProvince), 1);
  ASSERT_EQ(second.GetCount(), 2);
  EXPECT_EQ(second.GetCurSel(), 0);
  pick(basic().GetList(info::kIdSecondProvince), 0);
  EXPECT_EQ(second.GetCount(), 0);
}

TEST_F(ProfileTest, NamesAreCheckedBeforeAnythingIsSent) {
  show();
  // The first two are too short. "Li 2" is long enough but contains a space and a digit, and the
  // last name has a full-width letter, which does not pass as a letter.
  const std::pair<QString, QString> refused[] = {
      {u"李"_s, u"名字不能少于2个字符!"_s},
      {u""_s, u"名字不能少于2个字符!"_s},
      {u"Li 2"_s, u"名字只能是2~16个字母或汉字，请重新输入!"_s},
      {u"李Ｍ"_s, u"名字只能是2~16个字母或汉字，请重新输入!"_s},
  };
  for (const auto& [name, text] : refused) {
    // Cleared each round so that the comparison sees only the box of this attempt.
    m_services->boxes.clear();
    type(basic().NameEdit(), name);
    command(IDOK);
    EXPECT_EQ(boxTexts(), std::vector<QString>{text}) << name.toStdString();
  }
  EXPECT_TRUE(m_services->infoUploads.empty());
  // The name edit takes 16 characters at most.
  EXPECT_EQ(basic().NameEdit().GetLimitText(), 16u);
  EXPECT_EQ(basic().LongNickEdit().GetLimitText(), 50u);
  type(basic().NameEdit(), u"李Ming"_s);
  command(IDOK);
  // Chinese characters and plain letters may be mixed. The upload is left unanswered, as only the
  // sending matters here.
  EXPECT_EQ(m_services->infoUploads.size(), 1u);
}

TEST_F(ProfileTest, ANameTypedAndRestoredStaysMarked) {
  show();
  type(basic().NameEdit(), u"李四"_s);
  type(basic().NameEdit(), u"张三"_s);
  // Unlike the lists, the name edit marks the dialog at the first different text and does not take
  // the mark back when the old name returns.
  EXPECT_TRUE(m_dialog->InfoChanged());
}

TEST_F(ProfileTest, TheSnsLinkOpensTheOwnPageWithoutMarkingAChange) {
  show();
  // Sent to the basic page itself, this message opens the own page and does not mark a change,
  // whatever its name suggests.
  basic().SendMessage(info::UM_INFO_CHANGED);
  EXPECT_EQ(m_services->selfPageVisits, 1);
  EXPECT_FALSE(m_dialog->InfoChanged());
}

TEST_F(ProfileTest, InvestmentPageReadsAndWritesItsBitSets) {
  show();
  m_dialog->SendMessage(info::UM_SHOW_PAGE, 1);
  CRichInfoDlg& rich = m_dialog->RichPage();
  EXPECT_EQ(rich.LevelList().GetCurSel(), 2);
  EXPECT_EQ(SelectedText(rich.YearList()), u"2001"_s);
  EXPECT_EQ(rich.YearList().GetLBText(0), u"1991"_s);
  // The ids do not follow the order of the bits: bit 0 is box 6062, bit 1 is 6007 and bit 10 is
  // 6070.
  EXPECT_EQ(rich.GetBox(6062)->GetCheck(), BST_CHECKED);  // experience bit 0
  EXPECT_EQ(rich.GetBox(6007)->GetCheck(), BST_CHECKED);  // bit 1
  EXPECT_EQ(rich.GetBox(6008)->GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(rich.GetBox(7306)->GetCheck(), BST_CHECKED);  // selection mode bit 7
  EXPECT_EQ(rich.GetBox(7307)->GetCheck(), BST_CHECKED);  // operating style bit 3
  EXPECT_FALSE(m_dialog->InfoChanged());

  rich.GetBox(6070)->SendMessage(BM_CLICK);  // experience bit 10
  EXPECT_TRUE(m_dialog->InfoChanged());
  ComPtr<IBaseData> data;
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  ASSERT_TRUE(rich.CollectInfo(data.get()));
  DWORD experience = 0, modes = 0, style = 0, level = 0, year = 0;
  (void)data->GetDword(u"dwInvestExperience", &experience);
  (void)data->GetDword(u"dwSelStkMode", &modes);
  (void)data->GetDword(u"dwOperateStyle", &style);
  (void)data->GetDword(u"dwInvestLevel", &level);
  (void)data->GetDword(u"dwStockYears", &year);
  // Bits 0 and 1 were loaded and bit 10 was added: 1 + 2 + 1024 = 1027. The sets that were not
  // touched must come back exactly as loaded.
  EXPECT_EQ(experience, 0b100'0000'0011u);
  EXPECT_EQ(modes, 0b1000'0001u);
  EXPECT_EQ(style, 0b1000u);
  EXPECT_EQ(level, 2u);
  // The year itself is written, not its position in a list that begins at 1991.
  EXPECT_EQ(year, 2001u);
}

TEST_F(ProfileTest, ContactPageMarksEditedFieldsAndWritesAllFive) {
  show();
  m_dialog->SendMessage(info::UM_SHOW_PAGE, 2);
  CContactInfoDlg& page = m_dialog->ContactPage();
  EXPECT_EQ(page.GetEdit(6022)->GetWindowText(), u"z@zv"_s);
  EXPECT_EQ(page.GetEdit(6025)->GetWindowText(), u"139"_s);
  EXPECT_EQ(page.GetEdit(6026)->GetLimitText(), 40u);
  // Entering the text that is already there is no edit, so the mark must stay off until the fax
  // number below really changes.
  type(*page.GetEdit(6022), u"z@zv"_s);
  EXPECT_FALSE(m_dialog->InfoChanged());
  type(*page.GetEdit(6024), u"010"_s);
  EXPECT_TRUE(m_dialog->InfoChanged());
  ComPtr<IBaseData> data;
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  ASSERT_TRUE(page.CollectInfo(data.get()));
  EXPECT_EQ(Str(data.get(), u"strEmail"), u"z@zv"_s);
  EXPECT_EQ(Str(data.get(), u"strFax"), u"010"_s);
  // Phone and address have no value in the own record, so only the presence of the keys is
  // checked: untouched and empty fields are written too.
  for (const char16_t* key : {u"strMobile", u"strPhone", u"strAddress"}) EXPECT_TRUE(Has(data.get(), key));
}

}  // namespace
