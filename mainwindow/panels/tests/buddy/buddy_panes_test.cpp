/*
 * Tests the buddy and recent lists from outside: first through the panel object that owns both and
 * passes group panels on to a placeholder, then through events sent to a loaded page. Panel calls
 * work once CreateBuddyPanel has made the windows. For events, a test changes the shared state
 * first and then names the changed id, because the page reads the new facts back from the
 * services.
 */
#include <gtest/gtest.h>

#include "buddy/buddy_panes.h"
#include "page_fixture.h"

using namespace Qt::StringLiterals;
using namespace panels_test;

namespace {

class BuddyPanes : public ::testing::Test, protected PageFixture {};

TEST_F(BuddyPanes, ServeTheBuddyAndRecentListsAndHandTheRestOn) {
  state->folders = {{1, u"我的好友"_s}};
  state->recentKeys[kRecentPerson] = {20001};
  auto panes = homedeck::NewBuddyPanels(homedeck::NewPlaceholderPanels(), std::make_shared<FakePanelServices>(state));
  EXPECT_FALSE(panes->BuddyPanelExists());
  panes->LoadBuddyList();  // before the windows: nothing
  // These ten exist before any window does; creating the windows adds two more.
  EXPECT_TRUE(state->registered.size() == 10u);

  panes->CreateBuddyPanel(&main);
  ASSERT_TRUE(panes->BuddyPanelExists());
  auto* buddy = dynamic_cast<CContactPage*>(main.FindChildById(CContactPage::kControlId));
  ASSERT_NE(buddy, nullptr);
  auto* recent = dynamic_cast<CRecentPanel*>(buddy->GetDlgItem(CRecentPanel::kControlId));
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(state->registered.size(), 12u);

  panes->LoadBuddyList();
  EXPECT_EQ(buddy->FindFolder(1), 0);
  panes->ReloadRecentList();
  EXPECT_EQ(recent->GetItemCount(0), 1);

  panes->Layout(CRect(10, 20, 210, 620));
  CRect place;
  buddy->GetWindowRect(&place);
  main.ScreenToClient(&place);
  // From the given area 10, 20, 210, 620: left is 10 + 1, top 20 + 171, bottom 620 - 40, and right
  // stays 210.
  EXPECT_EQ(place, CRect(11, 191, 210, 580));

  main.ShowWindow(SW_SHOW);
  panes->Show(homedeck::MainPanels::BuddyList, true);
  panes->Show(homedeck::MainPanels::RecentList, false);
  EXPECT_TRUE(buddy->IsWindowVisible());
  EXPECT_FALSE(recent->IsWindowVisible());
  panes->CreateGroupPanel(&main);  // the stand-in's group lists
  panes->HideAll();
  EXPECT_FALSE(buddy->IsWindowVisible());
}

TEST_F(BuddyPanes, ContactNoLongerABuddyLeavesBothListsAndItsChat) {
  state->folders = {{1, u"我的好友"_s}};
  addContact(1, 20001, u"张三"_s);
  state->recentKeys[kRecentPerson] = {20001};
  CContactPage& p = loaded();
  p.ReloadRecentList();
  p.StartFlash(20001);
  // The event carries just a uin, so the contact must be gone from its folder before the event is
  // sent.
  state->folderContacts[1].clear();
  EXPECT_EQ(p.OnPresentationEvt(20001), S_OK);
  int folder = -1, item = -1;
  EXPECT_FALSE(p.FindItem(20001, folder, item));
  EXPECT_TRUE(p.Flashes().empty());
  EXPECT_EQ(p.GetRecent().GetItemCount(0), 0);
  EXPECT_EQ(state->recentDeleted, (std::vector<std::pair<DWORD, BYTE>>{{20001, kRecentPerson}}));
  EXPECT_EQ(state->closed, (std::vector<std::pair<DWORD, LONG>>{{20001, kChatSessionBuddy}}));

  // Without the service the page cannot tell whether the contact has left, so it reports failure.
  state->presentationService = false;
  EXPECT_EQ(p.OnPresentationEvt(20001), E_FAIL);
}

TEST_F(BuddyPanes, FolderEventsAddRenameAndDropRows) {
  state->folders = {{1, u"我的好友"_s}};
  CContactPage& p = loaded();
  state->folders[12] = u"同事"_s;
  EXPECT_EQ(p.OnFolderEvt(12), S_OK);
  ASSERT_GE(row(12), 0);
  EXPECT_EQ(p.m_folders[row(12)].name, u"同事"_s);
  state->folders[12] = u"老同事"_s;
  EXPECT_EQ(p.OnFolderEvt(12), S_OK);
  EXPECT_EQ(p.m_folders[row(12)].name, u"老同事"_s);
  state->folders.erase(12);
  EXPECT_EQ(p.OnFolderEvt(12), S_OK);
  EXPECT_EQ(row(12), -1);
  // Folder 1 stays even when Kernel forgets it.
  state->folders.erase(1);
  EXPECT_EQ(p.OnFolderEvt(1), S_OK);
  EXPECT_EQ(row(1), 0);
}

}  // namespace
