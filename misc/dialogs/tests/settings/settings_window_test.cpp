/*
 * Checks the settings window as a whole: which page it opens on, when Apply is enabled, how OK,
 * Apply and Cancel save, and what happens when a save fails. The tests change boxes on real pages
 * and read the result from the fakes. Time moves only when a test advances the clock, so some
 * confirm a change after the watches have ticked and one does so before.
 */
#include <gtest/gtest.h>

#include "settings/buddy_config_page.h"
#include "settings/config_dlg.h"
#include "settings/general_page.h"
#include "settings/hot_key_page.h"
#include "settings_fixture.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using namespace settings_test;

namespace {

using SettingsWindowTest = SettingsTest;

TEST_F(SettingsWindowTest, OpensOnThePageAskedForAndASecondOpenOnlyRaises) {
  CConfigDlg& window = Open(3);
  EXPECT_EQ(window.CurrentPage(), 3);
  EXPECT_EQ(window.PageList().GetCurSel(), 3);
  EXPECT_TRUE(window.Page(3)->IsWindowVisible());
  EXPECT_FALSE(window.Page(0)->IsWindowVisible());
  // The second request succeeds, but its page number is ignored: the window stays on page 3.
  EXPECT_EQ(manager->ShowConfigDlg(5), S_OK);
  EXPECT_EQ(manager->ConfigWindow(), &window);
  EXPECT_EQ(window.CurrentPage(), 3);
}

// An index out of range still opens the window, with no page visible, and picking an entry from
// the list must work from there.
TEST_F(SettingsWindowTest, AnIndexPastThePagesShowsNoPage) {
  CConfigDlg& window = Open(7);
  for (int i = 0; i < window.PageCount(); ++i)
    EXPECT_FALSE(window.Page(i)->GetSafeHwnd() && window.Page(i)->IsWindowVisible()) << i;
  window.PageList().SetCurSel(0);
  // Setting the selection in code sends no notification, so the command is sent separately.
  Click(window, kIdPageList);
  EXPECT_EQ(window.CurrentPage(), 0);
  EXPECT_TRUE(window.Page(0)->IsWindowVisible());
}

TEST_F(SettingsWindowTest, TheChangeWatchEnablesApplyAndApplyStoresTheChange) {
  CConfigDlg& window = Open(0);
  CWnd* apply = window.GetDlgItem(kIdConfigApply);
  EXPECT_FALSE(apply->IsWindowEnabled());
  ClickBox(*window.Page(0), kIdTopMost);
  clock->advance(200);  // the page notices
  clock->advance(200);  // the window notices
  EXPECT_TRUE(apply->IsWindowEnabled());
  Click(window, kIdConfigApply);
  EXPECT_EQ(settings->topMostWrites, std::vector<BOOL>{TRUE});
  // Saving takes the new state as the baseline, which turns the button off without waiting for the
  // clock.
  EXPECT_FALSE(apply->IsWindowEnabled());
  EXPECT_FALSE(window.Changed());

  // A further change enables Apply again.
  ClickBox(*window.Page(0), kIdChatSidebar);
  clock->advance(400);
  EXPECT_TRUE(apply->IsWindowEnabled());
  Click(window, kIdConfigOk);
  EXPECT_EQ(chat->sidebar, TRUE);
  EXPECT_EQ(manager->ConfigWindow(), nullptr);
  EXPECT_TRUE(homedeck->boxes.empty());
}

// Saving runs in a fixed order and stops at the first failure: the topmost switch comes before the
// chat switch on page 0, and page 0 before page 1. Each of the three has a change here, so a save
// that ran on would show.
TEST_F(SettingsWindowTest, AFailedSaveStopsTheOrderAndKeepsTheWindowOpen) {
  settings->topMostAnswer = E_FAIL;
  CConfigDlg& window = Open(0);
  ClickBox(*window.Page(0), kIdTopMost);
  ClickBox(*window.Page(0), kIdChatAutoShow);
  window.SelectPage(1);  // the verification page, changed too
  (void)window.Page(1)->GetDlgItem(kIdAuthAnyone)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
  ClickBox(*window.Page(1), kIdAuthNobody);
  clock->advance(400);
  Click(window, kIdConfigOk);
  EXPECT_EQ(homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"网络连接超时，请重试！"_s, homedeck::kBoxOk}}));
  EXPECT_EQ(manager->ConfigWindow(), &window);
  EXPECT_EQ(chat->autoShow, FALSE) << "saving went on past the failed switch";
  EXPECT_TRUE(rights->sent.empty()) << "a later page was saved";
  // The change stays pending, so the user can try again from the open window.
  EXPECT_TRUE(window.Page(0)->Changed());
}

TEST_F(SettingsWindowTest, ClosingWithChangesAsksWhetherToSave) {
  // The answer E_FAIL discards the change and closes; S_OK saves and closes, unless the save
  // fails, in which case the window stays.
  const struct {
    HRESULT answer;
    bool saveFails;
    bool stored;
    bool staysOpen;
  } cases[] = {
      {E_FAIL, false, false, false},
      {S_OK, false, true, false},
      {S_OK, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << c.saveFails);
    // The second case stores TRUE; without this reset the click in the third would switch the box
    // off instead of on.
    settings->topMost = FALSE;
    settings->topMostWrites.clear();
    settings->topMostAnswer = c.saveFails ? E_FAIL : S_OK;
    homedeck->boxes.clear();
    homedeck->answers[u"ShowMessageBox"_s] = c.answer;
    CConfigDlg& window = Open(0);
    ClickBox(*window.Page(0), kIdTopMost);
    clock->advance(400);
    Click(window, kIdConfigCancel);
    // Stops the test here if no question was asked, because front() on an empty list is undefined.
    ASSERT_FALSE(homedeck->boxes.empty());
    // Just the first box is compared, since a failed save may add its own message after the
    // question.
    EXPECT_EQ(homedeck->boxes.front(), (Box{u"提示"_s, u"是否保存？"_s, homedeck::kBoxOkCancel}));
    EXPECT_EQ(settings->topMost, c.stored ? TRUE : FALSE);
    EXPECT_EQ(manager->ConfigWindow() != nullptr, c.staysOpen);
    // After the failing case the window is still open; with S_OK left in place, Cancel would try
    // to save again instead of closing.
    homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;
    if (manager->ConfigWindow()) Click(*manager->ConfigWindow(), kIdConfigCancel);
  }
}

// The pages notice a change on their 200 ms watch; OK or Cancel pressed before it ticks must
// not lose the change.
TEST_F(SettingsWindowTest, AChangeConfirmedBeforeTheWatchTicksIsNotLost) {
  CConfigDlg& window = Open(2);
  ClickBox(*window.Page(2), kIdSendByEnter);
  ClickBox(*window.Page(2), kIdSendByOtherKey);
  // No clock step comes before this, so OK has to look for changes itself.
  Click(window, kIdConfigOk);
  EXPECT_EQ(chat->sendByEnter, FALSE);
  EXPECT_EQ(manager->ConfigWindow(), nullptr);

  homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;
  CConfigDlg& again = Open(0);
  ClickBox(*again.Page(0), kIdTopMost);
  Click(again, kIdConfigCancel);
  EXPECT_EQ(homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"是否保存？"_s, homedeck::kBoxOkCancel}}))
      << "Cancel closed without asking";
}

}  // namespace
