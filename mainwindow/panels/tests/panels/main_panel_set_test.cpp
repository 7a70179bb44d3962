#include <gtest/gtest.h>

#include <set>

#include <QWidget>

#include "buddy/buddy_panes.h"
#include "buddy/contact_page.h"
#include "cards/contact_card.h"
#include "group/group_panes.h"
#include "group/main_group_panel.h"
// The fakes of the buddy page, the contact card and the group page.
#include "../buddy/panel_fakes.h"
#include "../cards/card_fakes.h"
#include "../group/group_fakes.h"
#include "panels/main_panels_factory.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"

using namespace Qt::StringLiterals;
using homedeck::MainPanels;

namespace {

constexpr DWORD kSelf = panels_test::kSelf;
constexpr DWORD kFriend = 20001;
constexpr DWORD kHallGroup = CGroupPanel::kServiceGroup;
constexpr DWORD kDiscussion = 70;
const CRect kArea(10, 20, 210, 620);
const CRect kListPlace(11, 191, 210, 580);  // kArea's list rectangle in the parent

// The composed panes over the fakes of the buddy page, the group page and the contact card,
// under a hidden main window.
class MainPanelSetTest : public ::testing::Test {
 protected:
  MainPanelSetTest() : main({}) {
    main.MoveWindow(0, 0, 300, 700);
    buddy->folders = {{1, u"我的好友"_s}};
    buddy->folderContacts[1] = {kFriend};
    buddy->info[kFriend] = panels_test::ContactRecord{u"张三"_s, 3, 0};
    buddy->recentKeys[homedeck::panels::kRecentPerson] = {kFriend};
    group->channels = {{1, u"我的群"_s, 1, 2}};
    group->groups[kHallGroup] = {u"客服"_s, 1, 1, {1}};
    card->contacts[kSelf] = {u"我自己"_s, 2, 3, 0, 0, 0};

    auto groupPanes = std::make_unique<homedeck::GroupPanes>(std::make_unique<CMainGroupPanel>(
        std::make_shared<group_test::FakeGroupCore>(group), std::make_unique<group_test::RecordingCard>(groupCard)));
    groupPage = &groupPanes->GetPanel();
    auto ownCard = std::make_unique<CMiniCard>(std::make_shared<cards_test::FakeCardServices>(card));
    miniCard = ownCard.get();
    panes = std::make_unique<homedeck::MainPanelSet>(
        homedeck::NewBuddyPanels(homedeck::NewPlaceholderPanels(),
                                 std::make_shared<panels_test::FakePanelServices>(buddy),
                                 [log = hoverCards](homedeck::panels::CardKind kind) {
                                   return std::make_unique<panels_test::FakeCard>(log, kind);
                                 }),
        std::move(groupPanes), std::move(ownCard));
  }

  // Creates and loads every list as the main window does at sign-in.
  void signIn() {
    panes->CreateBuddyPanel(&main);
    panes->LoadBuddyList();
    panes->ReloadRecentList();
    panes->CreateGroupPanel(&main);
    buddyPage = dynamic_cast<CContactPage*>(main.FindChildById(CContactPage::kControlId));
    ASSERT_NE(buddyPage, nullptr);
  }
  CWnd* window(MainPanels::Pane pane) {
    switch (pane) {
      case MainPanels::BuddyList:
        return buddyPage;
      case MainPanels::RecentList:
        return &buddyPage->GetRecent();
      case MainPanels::GroupList:
        return groupPage;
      case MainPanels::DiscussionList:
        return &groupPage->DiscussList();
    }
    return nullptr;
  }
  // The windows under the main window made from the window class (the stand-ins' classes).
  std::vector<CWnd*> windowsOfClass(const QString& className) {
    std::vector<CWnd*> found;
    for (QWidget* child : main.Widget()->findChildren<QWidget*>())
      if (CWnd* owner = port::ui::WindowOf(child); owner && owner->GetClassName() == className) found.push_back(owner);
    return found;
  }
  static CRect placeIn(const CWnd& parent, const CWnd& window) {
    CRect rect;
    window.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
  }
  static bool shown(const CWnd* window) { return !window->Widget()->isHidden(); }
  // The key of the list's current row, 0 without one.
  static DWORD selectedKey(const CContactListCtrl& list) {
    if (list.m_selection.empty()) return 0;
    const auto [folder, item] = list.m_selection.front();
    return list.m_folders.at(std::size_t(folder)).items.at(std::size_t(item)).id;
  }

  testing_support::ScopedManualClock timers;
  testing_ui::UiCore core{kSelf};
  std::shared_ptr<panels_test::PanelState> buddy = std::make_shared<panels_test::PanelState>();
  std::shared_ptr<panels_test::FakeCard::Log> hoverCards = std::make_shared<panels_test::FakeCard::Log>();
  std::shared_ptr<group_test::State> group = std::make_shared<group_test::State>();
  std::shared_ptr<group_test::RecordingCard::Log> groupCard = std::make_shared<group_test::RecordingCard::Log>();
  std::shared_ptr<cards_test::CardState> card = std::make_shared<cards_test::CardState>();
  testing_ui::RecordingWindow main;
  CMainGroupPanel* groupPage = nullptr;
  CMiniCard* miniCard = nullptr;
  std::unique_ptr<homedeck::MainPanelSet> panes;
  CContactPage* buddyPage = nullptr;
};

TEST_F(MainPanelSetTest, CreatesTheRealListsOnlyAndLaysThemOut) {
  EXPECT_FALSE(panes->BuddyPanelExists());
  panes->Layout(kArea);  // before the windows: nothing
  ASSERT_NO_FATAL_FAILURE(signIn());
  EXPECT_TRUE(panes->BuddyPanelExists());

  // The buddy page with its recent list, the group page with its discussion list, all loaded;
  // no stand-in list was made beside them.
  EXPECT_EQ(buddyPage->GetParent(), &main);
  EXPECT_GE(buddyPage->FindFolder(1), 0);
  EXPECT_EQ(buddyPage->GetRecent().GetItemCount(0), 1);
  EXPECT_EQ(groupPage->GetParent(), &main);
  EXPECT_EQ(groupPage->DiscussList().GetParent(), &main);
  EXPECT_EQ(groupPage->GetItemCount(groupPage->FindFolder(1)), 1);
  EXPECT_TRUE(windowsOfClass(u"PlaceholderList"_s).empty());

  panes->Layout(kArea);
  for (MainPanels::Pane pane : {MainPanels::BuddyList, MainPanels::GroupList, MainPanels::DiscussionList})
    EXPECT_EQ(placeIn(main, *window(pane)), kListPlace) << "pane " << pane;
}

TEST_F(MainPanelSetTest, ShowAndFocusReachOnlyTheirPane) {
  ASSERT_NO_FATAL_FAILURE(signIn());
  main.ShowWindow(SW_SHOW);
  const MainPanels::Pane all[] = {MainPanels::BuddyList, MainPanels::RecentList, MainPanels::GroupList,
                                  MainPanels::DiscussionList};
  for (MainPanels::Pane pane : all) {
    SCOPED_TRACE(pane);
    panes->HideAll();
    for (MainPanels::Pane other : all) EXPECT_FALSE(shown(window(other))) << "after HideAll: " << other;
    panes->Show(pane, true);
    for (MainPanels::Pane other : all) EXPECT_EQ(shown(window(other)), other == pane) << "pane " << other;
  }

  for (MainPanels::Pane pane : {MainPanels::BuddyList, MainPanels::GroupList, MainPanels::DiscussionList}) {
    SCOPED_TRACE(pane);
    panes->Show(pane, true);
    main.Widget()->activateWindow();
    panes->Focus(pane);
    CWnd* expected = window(pane);
    EXPECT_TRUE(testing_support::runUntil([expected] { return CWnd::GetFocus() == expected; }));
  }
}

TEST_F(MainPanelSetTest, SelectsTheRowOfThePanesList) {
  // Before the windows the lists are empty and nothing is selected.
  panes->SelectRow(MainPanels::BuddyList, kFriend);
  ASSERT_NO_FATAL_FAILURE(signIn());
  groupPage->DiscussList().AddItem(0, u"讨论"_s, 0, kDiscussion, CContactListCtrl::kDiscussItem, 0, 0, 0);
  EXPECT_EQ(selectedKey(*buddyPage), 0u);

  panes->SelectContact(kFriend);
  panes->SelectRow(MainPanels::GroupList, kHallGroup);
  panes->SelectRow(MainPanels::DiscussionList, kDiscussion);
  panes->SelectRow(MainPanels::RecentList, kFriend);  // the recent list has no selection to make
  EXPECT_EQ(selectedKey(*buddyPage), kFriend);
  EXPECT_EQ(selectedKey(*groupPage), kHallGroup);
  EXPECT_EQ(selectedKey(groupPage->DiscussList()), kDiscussion);
  EXPECT_TRUE(buddyPage->GetRecent().m_selection.empty());
}

TEST_F(MainPanelSetTest, HandsGroupCommandsToTheGroupPageAndTheStockPanelToItsStandIn) {
  ASSERT_NO_FATAL_FAILURE(signIn());
  panes->CreateDiscussion(kSelf);
  EXPECT_EQ(group_test::DiscussionPicks(*group->manager), (std::vector<std::pair<DWORD, DWORD>>{{kSelf, 0}}));
  panes->JoinHallGroup();
  EXPECT_EQ(group->sessions->opened, (std::vector<std::pair<DWORD, LONG>>{{kHallGroup, 1}}));

  panes->EnsureStockPanel(&main);
  panes->EnsureStockPanel(&main);
  const std::vector<CWnd*> stocks = windowsOfClass(u"StockPanel"_s);
  ASSERT_EQ(stocks.size(), 1u);
  CWnd* stock = stocks.front();
  panes->LayoutStockPanel(CRect(220, 20, 400, 620), true);
  EXPECT_EQ(placeIn(main, *stock), CRect(220, 20, 400, 620));
  panes->ShowStockPanel(false);
  EXPECT_FALSE(shown(stock));
  panes->HideStockDropDown();
  panes->DestroyStockPanel();
  EXPECT_EQ(stock->GetSafeHwnd(), nullptr);
}

TEST_F(MainPanelSetTest, ExpandDefaultFoldersAppliesTheBuddyListsRule) {
  panes->ExpandDefaultFolders();  // before the windows: quiet
  panes->RepaintContactList();
  ASSERT_NO_FATAL_FAILURE(signIn());
  // Folder 1 holds a contact besides the own entry: the first two rows open.
  ASSERT_GE(buddyPage->m_folders.size(), 2u);
  buddyPage->m_folders[0].collapsed = 0;
  buddyPage->m_folders[1].collapsed = 0;
  panes->ExpandDefaultFolders();
  EXPECT_EQ(buddyPage->m_folders[0].collapsed, 1);
  EXPECT_EQ(buddyPage->m_folders[1].collapsed, 1);
  panes->RepaintContactList();
}

TEST_F(MainPanelSetTest, OwnCardIsTheCompactCardOfTheOwnAccount) {
  // Before creation every call is quiet.
  EXPECT_FALSE(panes->OwnCardExists());
  EXPECT_FALSE(panes->OwnCardVisible());
  EXPECT_TRUE(panes->OwnCardRect().IsRectEmpty());
  panes->ShowOwnCard(CRect(400, 100, 650, 235));
  panes->HideOwnCard();

  panes->CreateOwnCard(kSelf);
  ASSERT_TRUE(panes->OwnCardExists());
  EXPECT_EQ(miniCard->m_uin, kSelf);
  EXPECT_TRUE(miniCard->m_compact);
  EXPECT_TRUE(miniCard->GetDlgItem(6040)->Widget()->isHidden());  // residence: a detail line
  EXPECT_EQ(miniCard->GetDlgItem(6041)->GetWindowText(), u"我自己"_s);
  EXPECT_TRUE(card->requested.empty());  // the own account is never asked of the server
  EXPECT_FALSE(panes->OwnCardVisible());

  // Shown where the window places it, not top-most, and reloaded.
  miniCard->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  card->contacts[kSelf].name = u"新名字"_s;
  const CRect place(400, 100, 400 + panes->OwnCardRect().Width(), 100 + panes->OwnCardRect().Height());
  panes->ShowOwnCard(place);
  EXPECT_TRUE(panes->OwnCardVisible());
  EXPECT_EQ(panes->OwnCardRect(), place);
  EXPECT_EQ(miniCard->GetExStyle() & WS_EX_TOPMOST, 0u);
  EXPECT_EQ(miniCard->GetDlgItem(6041)->GetWindowText(), u"新名字"_s);

  // The compact card leaves hiding to the window unless the pointer has been on it; it holds
  // itself open while the pointer rests there.
  const UINT period = homedeck::cards::kMainWindowCard.checkPeriod;
  miniCard->m_pending = false;
  timers->advance(period);
  EXPECT_TRUE(panes->OwnCardVisible());
  EXPECT_FALSE(panes->OwnCardHeld());
  card->pointer = place.CenterPoint();
  timers->advance(period);
  EXPECT_TRUE(panes->OwnCardHeld());
  card->pointer = CPoint(-1000, -1000);
  timers->advance(homedeck::cards::ContactCard::kKeepOpenMs);
  EXPECT_FALSE(panes->OwnCardHeld());
  EXPECT_FALSE(panes->OwnCardVisible());

  panes->ShowOwnCard(place);
  panes->HideOwnCard();
  EXPECT_FALSE(panes->OwnCardVisible());
}

// The factory's set over the platform's services, here without a platform core: the real
// lists are made (empty) and no stand-in list beside them.
TEST(MainPanelsFactory, ComposesTheRealPanes) {
  testing_support::ScopedManualClock timers;
  testing_ui::RecordingWindow window({});
  const std::unique_ptr<MainPanels> panes = homedeck::NewMainPanels();
  panes->CreateBuddyPanel(&window);
  panes->CreateGroupPanel(&window);
  EXPECT_NE(dynamic_cast<CContactPage*>(window.GetDlgItem(int(CContactPage::kControlId))), nullptr);
  std::set<CWnd*> groupLists, discussionLists, standIns;
  for (QWidget* child : window.Widget()->findChildren<QWidget*>()) {
    CWnd* owner = port::ui::WindowOf(child);
    if (dynamic_cast<CMainGroupPanel*>(owner)) groupLists.insert(owner);
    if (dynamic_cast<CDiscussListCtrl*>(owner)) discussionLists.insert(owner);
    if (owner && owner->GetClassName() == u"PlaceholderList"_s) standIns.insert(owner);
  }
  EXPECT_EQ(groupLists.size(), 1u);
  EXPECT_EQ(discussionLists.size(), 1u);
  EXPECT_TRUE(standIns.empty());
}

}  // namespace
