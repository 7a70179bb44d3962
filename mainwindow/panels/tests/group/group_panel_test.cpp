// The group panel's loading, item merging, finding and removal, and its hover card.
#include <gtest/gtest.h>

#include <QCursor>

#include "panel_fixture.h"

using namespace Qt::StringLiterals;

namespace group_test {
namespace {

using Place = CGroupPanel::Place;

TEST(GroupPanelLoading, ChannelsBecomeRowsByPriorityAndGroupsJoinEachOfTheirChannels) {
  PanelFixture f;
  AddChannels(*f.state);
  f.state->groups[500] = {u"乙群"_s, 1, 1, {1, 3}};
  f.state->groups[400] = {u"甲群"_s, 0, 3, {2}};
  f.state->groups[600] = {u"无频道"_s, 1, 1, {}};
  f.state->statuses->others[500] = 1;
  CMainGroupPanel& panel = f.open();

  ASSERT_EQ(panel.m_folders.size(), 3u);
  EXPECT_EQ(panel.m_folders[0].folderId, 2);
  EXPECT_EQ(panel.m_folders[0].name, u"推荐"_s);
  EXPECT_EQ(panel.m_folders[1].folderId, 1);
  EXPECT_EQ(panel.m_folders[2].folderId, 3);
  EXPECT_EQ(panel.m_firstChannel, 1u);
  EXPECT_EQ(panel.m_secondChannel, 2u);
  EXPECT_EQ(f.texts(0), std::vector<QString>{u"甲群"_s});
  EXPECT_EQ(f.texts(1), std::vector<QString>{u"乙群"_s});
  EXPECT_EQ(f.texts(2), std::vector<QString>{u"乙群"_s});

  const tagListItem& joined = panel.m_folders[1].items[0];
  EXPECT_EQ(joined.id, 500u);
  EXPECT_EQ(joined.kind, CContactListCtrl::kGroupItem);
  EXPECT_EQ(joined.memberFlag, 1);
  EXPECT_EQ(joined.permission, 1);
  EXPECT_EQ(joined.status, 1);
  // Without a status the item keeps 255.
  EXPECT_EQ(panel.m_folders[0].items[0].status, 255);
  EXPECT_EQ(panel.m_folders[0].items[0].permission, 3);
  EXPECT_TRUE(f.timers->IsRunning(&panel, CGroupPanel::kFlashTimer));
}

TEST(GroupPanelLoading, LaterChannelOfATypeIsRemembered) {
  PanelFixture f;
  f.state->channels = {{7, u"A"_s, 1, 0}, {8, u"B"_s, 1, 0}, {9, u"C"_s, 2, 0}};
  CMainGroupPanel& panel = f.open();
  EXPECT_EQ(panel.m_firstChannel, 8u);
  EXPECT_EQ(panel.m_secondChannel, 9u);
}

TEST(GroupPanelLoading, WithoutGroupServiceTheListStaysEmptyButFlashTimerRuns) {
  PanelFixture f;
  AddChannels(*f.state);
  f.state->groupService = false;
  CMainGroupPanel& panel = f.open();
  EXPECT_TRUE(panel.m_folders.empty());
  EXPECT_TRUE(f.timers->IsRunning(&panel, CGroupPanel::kFlashTimer));
}

TEST(GroupPanelItems, AddGroupItemMergesOnlyInRememberedChannels) {
  struct Case {
    const char* name;
    int folderId;
    QString stored;
    QString added;
    int result;     // of the second call
    int itemCount;  // in the row afterwards
    QString text;   // of the first item afterwards
  };
  const Case cases[] = {
      {"name replaces name", 1, u"旧"_s, u"新"_s, -1, 1, u"新"_s},
      {"bare number keeps a name", 1, u"旧"_s, u"77"_s, -1, 1, u"旧"_s},
      {"bare number fills an empty text", 1, u""_s, u"77"_s, -1, 1, u"77"_s},
      {"empty text keeps the name", 2, u"旧"_s, u""_s, -1, 1, u"旧"_s},
      {"other channel lists twice", 3, u"旧"_s, u"新"_s, 1, 2, u"旧"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelFixture f;
    AddChannels(*f.state);
    CMainGroupPanel& panel = f.open();
    const int row = panel.FindFolder(c.folderId);
    EXPECT_EQ(panel.AddGroupItem(c.folderId, c.stored, 0, 77, 2, 0, 1, 1), 0);
    EXPECT_EQ(panel.AddGroupItem(c.folderId, c.added, 5, 77, 2, 0, 1, 1), c.result);
    ASSERT_EQ(panel.GetItemCount(row), c.itemCount);
    EXPECT_EQ(panel.m_folders[row].items[0].text, c.text);
  }
}

TEST(GroupPanelItems, AddingToAMissingRowFails) {
  PanelFixture f;
  AddChannels(*f.state);
  CMainGroupPanel& panel = f.open();
  EXPECT_EQ(panel.AddGroupItem(99, u"群"_s, 0, 77, 2, 0, 1, 1), -1);
}

TEST(GroupPanelItems, FindAndRemoveLookAtTheRememberedChannelsFirst) {
  PanelFixture f;
  AddChannels(*f.state);
  f.state->groups[500] = {u"群"_s, 1, 1, {1, 2, 3}};
  CMainGroupPanel& panel = f.open();

  Place first, second;
  ASSERT_TRUE(panel.FindInChannels(500, first, second));
  EXPECT_EQ(first.folder, panel.FindFolder(2));
  EXPECT_EQ(second.folder, panel.FindFolder(1));
  ASSERT_TRUE(panel.CGroupPanel::FindGroup(500, first, second));
  EXPECT_EQ(second.folder, panel.FindFolder(1));
  EXPECT_FALSE(panel.FindInChannels(501, first, second));
  EXPECT_EQ(first.folder, -1);
  EXPECT_EQ(second.item, -1);

  // Only the first item found goes; the own Uin also clears the member flag elsewhere.
  panel.RemoveGroup(500, kSelf);
  EXPECT_EQ(panel.GetItemCount(panel.FindFolder(2)), 0);
  EXPECT_EQ(panel.GetItemCount(panel.FindFolder(1)), 1);
  EXPECT_EQ(panel.m_folders[panel.FindFolder(1)].items[0].memberFlag, 0);
  EXPECT_EQ(panel.m_folders[panel.FindFolder(3)].items[0].memberFlag, 0);

  panel.SetMemberFlag(500);
  panel.RemoveGroup(500, 12345);
  EXPECT_EQ(panel.GetItemCount(panel.FindFolder(1)), 0);
  EXPECT_EQ(panel.m_folders[panel.FindFolder(3)].items[0].memberFlag, 1);
}

TEST(GroupPanelItems, StopFlashAndSelect) {
  PanelFixture f;
  AddChannels(*f.state);
  f.state->groups[500] = {u"群"_s, 1, 1, {1}};
  f.state->groups[501] = {u"群二"_s, 1, 1, {1}};
  CMainGroupPanel& panel = f.open();
  const int row = panel.FindFolder(1);
  panel.StartItemFlash(0, row);
  panel.StartItemFlash(1, row);
  panel.StopFlash(panel.m_folders[row].items[0].id);
  EXPECT_EQ(panel.m_folders[row].items[0].flashFlag, 0);
  EXPECT_EQ(panel.m_folders[row].flashMark, 1);

  panel.SelectGroup(501);
  int folder = -1, item = -1;
  ASSERT_TRUE(panel.FindItem(501, folder, item));
  ASSERT_EQ(panel.m_selection.size(), 1u);
  EXPECT_EQ(panel.m_selection[0], std::make_pair(folder, item));
  panel.SelectGroup(999);
  EXPECT_EQ(panel.m_selection[0], std::make_pair(folder, item));
}

// The card: shown 500 ms after a hover on an item, beside the item; hidden 500 ms after the
// pointer leaves, unless it rests on the card.
class GroupCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddChannels(*f.state);
    f.state->groups[500] = {u"群"_s, 1, 1, {1}};
    f.state->groups[501] = {u"群二"_s, 1, 1, {1, 2}};
    f.open();
    f.panel->LayoutRows();
    row = f.panel->FindFolder(1);
  }
  CPoint middle(int folder, int item) const { return f.panel->m_folders[folder].items[item].rowRect.CenterPoint(); }

  PanelFixture f;
  int row = -1;
};

TEST_F(GroupCardTest, HoverShowsTheCardBesideTheItemAfterTheDelay) {
  CMainGroupPanel& panel = *f.panel;
  const CPoint at = middle(row, 0);
  panel.OnItemHover(row, 0, at.x, at.y);
  EXPECT_EQ(f.card->refreshed, std::vector<DWORD>{panel.m_folders[row].items[0].id});
  EXPECT_TRUE(panel.m_cardPending);
  f.timers->advance(499);
  EXPECT_TRUE(f.card->shownBeside.empty());
  f.timers->advance(1);
  ASSERT_EQ(f.card->shownBeside.size(), 1u);
  CRect expected = panel.m_folders[row].items[0].rowRect;
  panel.ClientToScreen(&expected);
  EXPECT_EQ(f.card->shownBeside[0], expected);
  EXPECT_EQ(f.card->shownTops[0], expected.top);
  EXPECT_FALSE(f.timers->IsRunning(&panel, CGroupPanel::kCardShowTimer));

  // A second hover on the same item changes nothing.
  panel.OnItemHover(row, 0, at.x, at.y);
  EXPECT_EQ(f.card->refreshed.size(), 1u);
}

TEST(GroupCardScrolled, TheCardGoesWhereTheScrolledItemShows) {
  PanelFixture f;
  AddChannels(*f.state);
  for (DWORD group = 500; group < 510; ++group) f.state->groups[group] = {u"群"_s, 1, 1, {1}};
  CMainGroupPanel& panel = f.open();
  panel.LayoutRows();
  const int row = panel.FindFolder(1);
  panel.m_scrollOffset = 100;
  const CRect item = panel.m_folders[row].items[6].rowRect;
  // A point inside the item as it shows, but outside its unscrolled rectangle.
  panel.OnItemHover(row, 6, item.left + 5, item.top - 100 + 40);
  f.timers->advance(500);
  ASSERT_EQ(f.card->shownBeside.size(), 1u);
  CRect shown = item;
  shown.OffsetRect(0, -100);
  panel.ClientToScreen(&shown);
  EXPECT_EQ(f.card->shownBeside[0], shown);
  EXPECT_EQ(f.card->shownTops[0], shown.top);

  // A point that lies outside the item once scrolling is counted arms the hide instead.
  panel.OnItemHover(row, 6, item.left + 5, item.top + 40 - 200);
  EXPECT_EQ(panel.m_hoveredItem, -1);
  EXPECT_TRUE(f.timers->IsRunning(&panel, CGroupPanel::kCardHideTimer));
}

TEST_F(GroupCardTest, LeavingHidesTheCardUnlessThePointerRestsOnIt) {
  CMainGroupPanel& panel = *f.panel;
  const CPoint at = middle(row, 0);
  for (bool onCard : {false, true}) {
    SCOPED_TRACE(onCard);
    panel.OnItemHover(row, 0, at.x, at.y);
    EXPECT_TRUE(f.card->pending);
    f.timers->advance(500);
    ASSERT_TRUE(f.card->visible);
    f.card->pointerOver = onCard;
    panel.OnItemLeave(row, 0, 1, kHeight - 1);
    EXPECT_EQ(panel.m_hoveredItem, -1);
    // The card is told, so that its own timers hide it once the pointer leaves it too: a card
    // left pending stayed on the screen for good.
    EXPECT_FALSE(f.card->pending);
    f.timers->advance(500);
    EXPECT_EQ(f.card->visible, onCard);
    f.card->visible = false;
  }
}

// The pointer leaves the list straight from the item (to the right, where the row reaches the
// list's edge): the card goes as when it leaves the item inside the list.
TEST_F(GroupCardTest, LeavingTheListFromTheItemHidesTheCard) {
  CMainGroupPanel& panel = *f.panel;
  const CPoint at = middle(row, 0);
  panel.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  panel.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(at.x, at.y));
  f.timers->advance(500);
  ASSERT_TRUE(f.card->visible);
  panel.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(f.card->pending);
  f.timers->advance(500);
  EXPECT_FALSE(f.card->visible);
}

TEST_F(GroupCardTest, LeavingToTheSameItemIndexOfAnotherRowKeepsTheCard) {
  CMainGroupPanel& panel = *f.panel;
  const CPoint at = middle(row, 0);
  panel.OnItemHover(row, 0, at.x, at.y);
  f.timers->advance(500);
  const int other = panel.FindFolder(2);
  const CPoint there = middle(other, 0);
  panel.OnItemLeave(row, 0, there.x, there.y);
  EXPECT_EQ(panel.m_hoveredItem, 0);
  f.timers->advance(500);
  EXPECT_TRUE(f.card->visible);
}

TEST_F(GroupCardTest, RightClickHidesTheCardAtOnce) {
  CMainGroupPanel& panel = *f.panel;
  const CPoint at = middle(row, 0);
  panel.OnItemHover(row, 0, at.x, at.y);
  f.timers->advance(500);
  panel.OnItemRClick(at.x, at.y, row, 0);
  EXPECT_FALSE(f.card->visible);
  EXPECT_EQ(panel.m_hoveredGroup, CGroupPanel::kNoGroup);
  EXPECT_FALSE(panel.m_hoverFlag);
}

TEST_F(GroupCardTest, PointerEnteringChecksAfterTheDelayWhetherTheCursorLeftThePanel) {
  CMainGroupPanel& panel = *f.panel;
  CRect window;
  panel.GetWindowRect(&window);
  const CPoint at = middle(row, 0);
  for (bool inside : {true, false}) {
    SCOPED_TRACE(inside);
    panel.OnItemHover(row, 0, at.x, at.y);
    f.timers->advance(500);
    ASSERT_TRUE(f.card->visible);
    const QPoint cursor =
        inside ? QPoint(window.CenterPoint().x, window.CenterPoint().y) : QPoint(window.right + 50, window.bottom + 50);
    QCursor::setPos(cursor);
    ASSERT_EQ(QCursor::pos(), cursor);
    panel.OnPointerEnter();
    EXPECT_EQ(panel.m_hoveredGroup, CGroupPanel::kNoGroup);
    f.timers->advance(500);
    EXPECT_FALSE(f.timers->IsRunning(&panel, CGroupPanel::kPointerTimer));
    f.timers->advance(500);
    EXPECT_EQ(f.card->visible, inside);
    f.card->visible = false;
    panel.m_hoveredItem = -1;
  }
}

}  // namespace
}  // namespace group_test
