/*
 * Tests two pages that are created by hand as children of the settings window: the black lists and
 * the update mode. Their lists and buttons are worked directly and Save is called on the page
 * itself, without the window's Apply. Each page has to be destroyed before the window that is its
 * parent.
 */
#include "settings/auto_update_page.h"
#include "settings/black_list_page.h"
#include "settings_fixture.h"

using namespace settings_test;

namespace {

// The page is held by the window but never listed: the tests show it over the window.
class BlackListPageTest : public SettingsTest {
 protected:
  // The lists and the name are filled in before the page is created, because it loads them then.
  // Number 2002 gets no name on purpose.
  void SetUp() override {
    SettingsTest::SetUp();
    rights->blocked = {2001, 2002};
    chat->tempBlocked = {3001};
    contacts->names = {{2001, u"Bob"_s}};
    ASSERT_TRUE(page.Create(page.GetID(), &Open(0)));
  }
  // The child page goes first; the base class then closes its parent window.
  void TearDown() override {
    page.DestroyWindow();
    SettingsTest::TearDown();
  }
  // Selects the row and presses the button for that list: 0 is the black list, anything else the
  // temporary one.
  void RemoveRow(int which, int row) {
    (void)page.List(which).SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    Click(page, which == 0 ? kIdRemoveBlocked : kIdRemoveTempBlocked);
  }

  CInterruptConfigDlg page{env};
};

TEST_F(BlackListPageTest, ListsBothBlackListsAndFillsNamesAsTheyArrive) {
  CListCtrl& blocked = page.List(0);
  ASSERT_EQ(blocked.GetItemCount(), 2);
  EXPECT_EQ(blocked.GetItemText(0, 0), u"2001"_s);
  EXPECT_EQ(blocked.GetItemText(0, 1), u"Bob"_s);
  EXPECT_EQ(blocked.GetItemText(0, 2), u"男"_s);
  EXPECT_EQ(blocked.GetItemText(1, 1), QString());
  EXPECT_EQ(page.List(1).GetItemCount(), 1);

  contacts->names[2002] = u"Carol"_s;
  // Plays the arrival of the contact's data; the page fetches the name again and fills in the
  // existing row.
  page.OnContactInfo(1, 2002);
  EXPECT_EQ(blocked.GetItemText(1, 1), u"Carol"_s);
}

TEST_F(BlackListPageTest, RemovingTheLastRowSavesAnEmptyListAndLeavesTheOtherAlone) {
  RemoveRow(1, 0);
  EXPECT_TRUE(page.Changed());
  EXPECT_EQ(page.List(1).GetItemCount(), 0);
  ASSERT_TRUE(page.Save());
  // One write holding an empty list, not the absence of a write.
  EXPECT_EQ(chat->tempBlackListWrites, std::vector<std::vector<DWORD>>{{}});
  EXPECT_TRUE(rights->blackListWrites.empty()) << "the unchanged black list went to the server";

  RemoveRow(0, 0);
  ASSERT_TRUE(page.Save());
  // The remaining list is sent whole: taking out row 0, number 2001, leaves 2002.
  EXPECT_EQ(rights->blackListWrites, std::vector<std::vector<DWORD>>{{2002}});
}

using UpgradePageTest = SettingsTest;

TEST_F(UpgradePageTest, OnlyAnotherModeCountsAsAChange) {
  settings->updateMode = 2;
  CAutoUpdateDlg page(env);
  ASSERT_TRUE(page.Create(page.GetID(), &Open(0)));
  EXPECT_EQ(page.GetDlgItem(kIdUpdateMode2)->SendMessage(BM_GETCHECK), BST_CHECKED);
  // Pressing the mode already stored must not count as a change; the page compares values, not
  // clicks.
  Click(page, kIdUpdateMode2);
  EXPECT_FALSE(page.Changed());
  Click(page, kIdUpdateMode3);
  EXPECT_TRUE(page.Changed());
  ASSERT_TRUE(page.Save());
  EXPECT_EQ(settings->updateMode, 3);
  page.DestroyWindow();
}

}  // namespace
