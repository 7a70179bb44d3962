/*
 * Checks the general settings page: the profile with the signs derived from the birth date, the
 * preselected area, and automatic sign-in. Tests fill the fake contact, account and settings
 * records first and then open the page, because it reads them on opening. Changes made in the
 * window are checked by what the fakes were asked to save.
 */
#include "frame/settings_helpers.h"
#include "lookkit/graph_combo.h"
#include "settings/general_page.h"
#include "settings_fixture.h"

using namespace settings_test;

namespace {

using GeneralPageTest = SettingsTest;

TEST(StarSign, DaysAfterTheTwentiethTakeTheMonthsSecondSign) {
  // Day 20 still has the month's first sign and day 21 the second. The year's end wraps round,
  // with 31 December and 1 January sharing a sign, and an impossible month or day gives an empty
  // text.
  const struct {
    int month, day;
    QString sign;
  } cases[] = {{3, 20, u"双鱼座"_s}, {3, 21, u"白羊座"_s}, {12, 31, u"魔蝎座"_s},
               {1, 1, u"魔蝎座"_s},  {13, 1, QString()},   {12, 42, QString()}};
  for (const auto& c : cases) EXPECT_EQ(sundrix::StarSignText(c.month, c.day), c.sign) << c.month << "/" << c.day;
}

TEST_F(GeneralPageTest, TheProfileShowsBirthSignsAndPreselectsTheArea) {
  (void)contacts->own->SetStr(u"strName", u"Alice");
  (void)contacts->own->SetByte(u"cGender", 2);
  (void)contacts->own->SetWord(u"wBirthYear", 2000);
  (void)contacts->own->SetByte(u"cBirthMonth", 3);
  (void)contacts->own->SetByte(u"cBirthDay", 21);
  (void)contacts->own->SetDword(u"dwCity", 440305);
  CConfigDlg& window = Open(0);
  CWnd& page = *window.Page(0);
  EXPECT_EQ(page.GetDlgItem(kIdNickname)->GetWindowText(), u"Alice"_s);
  EXPECT_EQ(page.GetDlgItem(kIdOwnUin)->GetWindowText(), u"1000"_s);
  EXPECT_EQ(page.GetDlgItem(kIdFemale)->SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(page.GetDlgItem(kIdZodiac)->GetWindowText(), u"龙"_s);
  EXPECT_EQ(page.GetDlgItem(kIdStarSign)->GetWindowText(), u"白羊座"_s);
  // Selections count from 0, so March is entry 2 and day 21 is entry 20.
  EXPECT_EQ(static_cast<CComboBox*>(page.GetDlgItem(kIdBirthMonth))->GetCurSel(), 2);
  EXPECT_EQ(static_cast<CComboBox*>(page.GetDlgItem(kIdBirthDay))->GetCurSel(), 20);
  // The province of the first two digits, the city of the first four.
  EXPECT_EQ(subAreaRequests, (std::vector<DWORD>{0, 440000}));
  auto* province = static_cast<CComboBox*>(page.GetDlgItem(kIdProvince));
  auto* city = static_cast<CComboBox*>(page.GetDlgItem(kIdCity));
  EXPECT_EQ(province->GetLBText(province->GetCurSel()), u"区440000"_s);
  EXPECT_EQ(city->GetLBText(city->GetCurSel()), u"区440300"_s);
}

TEST_F(GeneralPageTest, TheOwnNumberShowsWithoutTheOwnRecord) {
  contacts->ownKnown = false;
  CWnd& page = *Open(0).Page(0);
  EXPECT_EQ(page.GetDlgItem(kIdOwnUin)->GetWindowText(), u"1000"_s);
  EXPECT_EQ(page.GetDlgItem(kIdNickname)->GetWindowText(), QString());
}

TEST_F(GeneralPageTest, AutomaticSignInIsSavedWithTheSignInStatus) {
  // The own account is second in the list, so a status of 1 would mean that the first account was
  // read by mistake.
  accounts->accounts = {{999, 1, false}, {1000, 3, false}};
  CConfigDlg& window = Open(0);
  CWnd& page = *window.Page(0);
  // Status 3 is shown as entry 2 of the list.
  EXPECT_EQ(static_cast<CComboBox*>(page.GetDlgItem(kIdLoginStatus))->GetCurSel(), 2);
  EXPECT_FALSE(page.GetDlgItem(kIdLoginStatus)->IsWindowVisible());
  ClickBox(page, kIdAutoLogin);
  // Apply is enabled with a delay after the change, so the clock has to move before it is checked.
  clock->advance(400);
  EXPECT_TRUE(window.GetDlgItem(kIdConfigApply)->IsWindowEnabled());
  Click(window, kIdConfigApply);
  // A single update carries both the loaded status 3 and the new switch, and the accounts are
  // saved once.
  EXPECT_EQ(accounts->updates, (std::vector<FakeAccounts::Saved>{{0, 3, true}}));
  EXPECT_EQ(accounts->saves, 1);
  EXPECT_TRUE(settings->topMostWrites.empty()) << "an unchanged switch was written";
}

}  // namespace
