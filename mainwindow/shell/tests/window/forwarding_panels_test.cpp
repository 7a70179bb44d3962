/*
 * Drives a ForwardingPanels through one long sequence of calls and checks that they arrive at the
 * RecordingPanels it wraps. The wrapped object writes to a PanelRecord that the test shares, so
 * effects are read from the record, from child windows of a real main window, or from the answers
 * handed back. The steps build on one another: panels are created before they are laid out, shown
 * or hidden, and the counts add up over the whole run.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "recording_panels.h"
#include "testing/ui/recording_window.h"
#include "window/forwarding_panels.h"

using homedeck::MainPanels;
using window_test::PanelRecord;
using window_test::RecordingPanels;

namespace {

// The lists are looked up under the main window by these ids, so they must match the ids the
// recording panels create their windows with.
constexpr UINT kPlaceholderBuddyListId = 10008;
constexpr UINT kPlaceholderGroupListId = 10010;

// isHidden tells the widget's own state, whereas isVisible would also depend on its ancestors. A
// null window counts as not shown.
bool PaneShown(const CWnd* window) { return window && !window->Widget()->isHidden(); }

// GetWindowRect gives screen coordinates; converting them makes the result independent of where
// the main window stands.
CRect PlaceInMain(const CWnd& parent, const CWnd& window) {
  CRect rect;
  window.GetWindowRect(&rect);
  parent.ScreenToClient(&rect);
  return rect;
}

// Panes that serve no call themselves pass each call with its arguments to the panes behind
// them (the recording stand-ins) and hand back their answers.
TEST(ForwardingPanels, PassEveryCallAndItsAnswerOn) {
  testing_ui::RecordingWindow main({});
  main.MoveWindow(0, 0, 500, 700);
  main.ShowWindow(SW_SHOW);
  auto record = std::make_shared<PanelRecord>();
  homedeck::ForwardingPanels panes(std::make_unique<RecordingPanels>(record));

  EXPECT_FALSE(panes.BuddyPanelExists());
  panes.CreateBuddyPanel(&main);
  EXPECT_TRUE(panes.BuddyPanelExists());
  panes.CreateGroupPanel(&main);
  CWnd* buddyList = main.FindChildById(kPlaceholderBuddyListId);
  CWnd* groupList = main.FindChildById(kPlaceholderGroupListId);
  ASSERT_NE(buddyList, nullptr);
  ASSERT_NE(groupList, nullptr);
  panes.LoadBuddyList();
  panes.ReloadRecentList();
  // Called twice against one LoadBuddyList, so a mix-up of the two calls would show in the counts.
  panes.ReloadRecentList();
  EXPECT_EQ(record->buddyListLoads, 1);
  EXPECT_EQ(record->recentListReloads, 2);

  panes.Layout(CRect(10, 20, 210, 620));
  // The list starts 1 right of and 171 below the area's corner (10, 20) and ends 40 above its
  // bottom: 620 - 40 = 580.
  EXPECT_EQ(PlaceInMain(main, *buddyList), CRect(11, 191, 210, 580));
  panes.Show(MainPanels::GroupList, true);
  panes.Show(MainPanels::BuddyList, false);
  EXPECT_TRUE(PaneShown(groupList));
  EXPECT_FALSE(PaneShown(buddyList));
  panes.Focus(MainPanels::DiscussionList);
  EXPECT_EQ(record->focused, std::vector<MainPanels::Pane>{MainPanels::DiscussionList});
  panes.HideAll();
  EXPECT_FALSE(PaneShown(groupList));
  panes.JoinHallGroup();
  EXPECT_EQ(record->hallJoins, 1);
  panes.SelectRow(MainPanels::RecentList, 20001);
  EXPECT_EQ(record->selectedRows, (std::vector<std::pair<MainPanels::Pane, DWORD>>{{MainPanels::RecentList, 20001}}));
  panes.CreateDiscussion(10001);
  EXPECT_EQ(record->discussionsCreated, std::vector<DWORD>{10001});

  EXPECT_FALSE(panes.OwnCardExists());
  panes.CreateOwnCard(10001);
  EXPECT_EQ(record->cardUin, 10001u);
  EXPECT_TRUE(panes.OwnCardExists());
  // Set behind the panes' back, so a true answer can come only from the wrapped object.
  record->cardHeld = true;
  EXPECT_TRUE(panes.OwnCardHeld());
  const CRect cardPlace(300, 40, 580, 250);
  panes.ShowOwnCard(cardPlace);
  EXPECT_TRUE(panes.OwnCardVisible());
  EXPECT_EQ(panes.OwnCardRect(), cardPlace);
  panes.HideOwnCard();
  EXPECT_FALSE(panes.OwnCardVisible());

  panes.EnsureStockPanel(&main);
  panes.LayoutStockPanel(CRect(220, 20, 400, 620), true);
  EXPECT_EQ(record->area, CRect(220, 20, 400, 620));
  EXPECT_TRUE(record->withSearch);
  panes.ShowStockPanel(false);
  EXPECT_EQ(record->visible, false);
  panes.HideStockDropDown();
  panes.FocusStockSearch();
  panes.DestroyStockPanel();
  EXPECT_EQ(record->dropDownsClosed, 1);
  EXPECT_EQ(record->searchFocuses, 1);
  EXPECT_EQ(record->stockPanelsDestroyed, 1);

  panes.ExpandDefaultFolders();
  panes.RepaintContactList();
  EXPECT_EQ(record->folderExpansions, 1);
  EXPECT_EQ(record->contactListRepaints, 1);
}

}  // namespace
