// The main window's group page: the receive-setting rules of group and discussion rows, the
// Kernel events that change both lists, the commands, and the sinks' registration.
#include <gtest/gtest.h>

#include "group/group_panes.h"
#include "group/row_rule.h"
#include "panel_fixture.h"

using namespace Qt::StringLiterals;

namespace group_test {
namespace {

using homedeck::group::DiscussRowLook;
using homedeck::group::GroupRowLook;
using homedeck::group::RowLook;
using Blink = RowLook::Blink;

TEST(RowRule, GroupRowsFollowTheCommonSettingThenTheGroupsOwn) {
  struct Case {
    BYTE common;
    BYTE own;
    DWORD waiting;
    bool chatOpen;
    RowLook look;
  };
  const Case cases[] = {
      // Accept without tip: the count, never blinking.
      {7, 0, 3, false, {true, Blink::Stop}},
      {5, 4, 3, false, {true, Blink::Stop}},
      {5, 4, 0, false, {false, Blink::Stop}},
      // Accept: blinking while the chat is closed.
      {6, 3, 2, false, {false, Blink::Start}},
      {5, 0, 2, false, {false, Blink::Start}},
      {5, 0, 2, true, {false, Blink::Unchanged}},
      {6, 0, 0, true, {false, Blink::Stop}},
      // Refuse: never blinking.
      {9, 0, 2, false, {false, Blink::Stop}},
      {5, 3, 2, false, {false, Blink::Stop}},
      // Anything else: the name alone.
      {5, 1, 2, false, {false, Blink::Unchanged}},
      {8, 0, 2, false, {false, Blink::Unchanged}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.common) << ' ' << int(c.own) << ' ' << c.waiting << ' ' << c.chatOpen);
    EXPECT_EQ(GroupRowLook(c.common, c.own, c.waiting, c.chatOpen), c.look);
  }
}

TEST(RowRule, DiscussionRowsFollowTheirOwnSetting) {
  struct Case {
    DWORD setting;
    DWORD waiting;
    bool chatOpen;
    RowLook look;
  };
  const Case cases[] = {
      {2, 4, false, {true, Blink::Stop}},       {3, 4, true, {true, Blink::Stop}},
      {3, 0, false, {false, Blink::Stop}},      {0, 4, false, {false, Blink::Start}},
      {0, 4, true, {false, Blink::Unchanged}},  {0, 0, true, {false, Blink::Stop}},
      {1, 4, false, {false, Blink::Unchanged}}, {1, 0, false, {false, Blink::Unchanged}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << ' ' << c.waiting << ' ' << c.chatOpen);
    EXPECT_EQ(DiscussRowLook(c.setting, c.waiting, c.chatOpen), c.look);
  }
}

class MainGroupPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddChannels(*f.state);
    f.state->groups[500] = {u"股友"_s, 1, 1, {1, 3}};
    f.state->discussions[70] = u"讨论"_s;
    f.open();
  }
  void queueChanged(const char16_t* mainType, const QString& key) {
    BStr type(mainType), sub(u"x"), keyText(key);
    (void)f.panel->OnMsgQueueChanged(type.get(), sub.get(), keyText.get(), 1, 1);
  }
  const tagListItem& discussItem(DWORD id) {
    int folder = -1, item = -1;
    EXPECT_TRUE(f.panel->DiscussList().FindItem(id, folder, item));
    return f.panel->DiscussList().m_folders.at(folder).items.at(item);
  }

  PanelFixture f;
};

TEST_F(MainGroupPanelTest, CountOrBlinkFollowTheQueue) {
  CMainGroupPanel& panel = *f.panel;
  // Accept without tip: three waiting messages show as a count on every item of the group.
  f.state->groups[500].receive = 4;
  f.state->chains->add(u"group"_s, {}, u"500"_s, 3);
  queueChanged(u"group", u"500"_s);
  EXPECT_EQ(f.texts(panel.FindFolder(1)), std::vector<QString>{u"股友(3)"_s});
  EXPECT_EQ(f.texts(panel.FindFolder(3)), std::vector<QString>{u"股友(3)"_s});
  EXPECT_EQ(f.item(500).flashFlag, 0);
  f.state->chains->chains.clear();
  queueChanged(u"group", u"500"_s);
  EXPECT_EQ(f.item(500).text, u"股友"_s);

  // Accept for all groups: blinking only while the chat window is closed.
  f.state->common = 6;
  f.state->sessions->add(500, 1);
  f.state->chains->add(u"group"_s, {}, u"500"_s, 1);
  queueChanged(u"group", u"500"_s);
  EXPECT_EQ(f.item(500).flashFlag, 0);
  f.state->sessions->open.clear();
  queueChanged(u"group", u"500"_s);
  EXPECT_EQ(f.item(500).flashFlag, 1);
  f.state->chains->chains.clear();
  queueChanged(u"group", u"500"_s);
  EXPECT_EQ(f.item(500).flashFlag, 0);
  EXPECT_EQ(panel.m_folders[panel.FindFolder(1)].flashMark, 0);

  // Keys that are not numbers and other main types are left alone.
  f.state->chains->add(u"group"_s, {}, u"500"_s, 1);
  queueChanged(u"group", u"5x"_s);
  queueChanged(u"buddy", u"500"_s);
  EXPECT_EQ(f.item(500).flashFlag, 0);
}

TEST_F(MainGroupPanelTest, DiscussionRowsShowCountOrNameAlone) {
  // The discussion list loads from the platform's own service; the row is put in by hand.
  f.panel->DiscussList().AddItem(0, u"讨论"_s, 0, 70, CContactListCtrl::kDiscussItem, 0, 0, 0);
  f.state->discussSettings[70] = 1;
  f.state->chains->add(u"discuss"_s, {}, u"70"_s, 2);
  queueChanged(u"discuss", u"70"_s);
  EXPECT_EQ(discussItem(70).text, u"讨论"_s);
  EXPECT_EQ(discussItem(70).flashFlag, 0);
  f.state->discussSettings[70] = 3;
  queueChanged(u"discuss", u"70"_s);
  EXPECT_EQ(discussItem(70).text, u"讨论(2)"_s);
  f.state->discussSettings[70] = 0;
  queueChanged(u"discuss", u"70"_s);
  EXPECT_EQ(discussItem(70).text, u"讨论"_s);
  EXPECT_EQ(discussItem(70).flashFlag, 1);
}

TEST_F(MainGroupPanelTest, GroupEventsAddRenameAndRemoveRows) {
  CMainGroupPanel& panel = *f.panel;
  // A new group goes to the first-type channel when the user owns it, else to the second.
  f.state->groups[600] = {u"新群"_s, 1, 2, {}, 0, false, true};
  f.state->groups[601] = {u"别人的群"_s, 0, 3, {}, 0, false, false};
  EXPECT_EQ(panel.OnGroupEvent(1, 600, 0), S_OK);
  EXPECT_EQ(panel.OnGroupEvent(1, 601, 0), S_OK);
  EXPECT_EQ(panel.OnGroupEvent(1, 602, 0), E_FAIL);
  int folder = -1, item = -1;
  ASSERT_TRUE(panel.FindItem(600, folder, item));
  EXPECT_EQ(panel.m_folders[folder].folderId, 1);
  ASSERT_TRUE(panel.FindItem(601, folder, item));
  EXPECT_EQ(panel.m_folders[folder].folderId, 2);
  EXPECT_EQ(panel.m_folders[folder].items[item].permission, 3);

  // A rename reaches every item of the group.
  f.state->groups[500].name = u"新名"_s;
  EXPECT_EQ(panel.OnGroupEvent(3, 500, 0), S_OK);
  EXPECT_EQ(f.texts(panel.FindFolder(1)).front(), u"新名"_s);
  EXPECT_EQ(f.texts(panel.FindFolder(3)), std::vector<QString>{u"新名"_s});

  // Leaving: the row and the open chat window go.
  f.state->sessions->add(601, 1);
  EXPECT_EQ(panel.OnGroupEvent(2, 601, 0), S_OK);
  EXPECT_FALSE(panel.FindItem(601, folder, item));
  EXPECT_EQ(f.state->sessions->removed, (std::vector<std::pair<DWORD, LONG>>{{601, 1}}));
}

TEST_F(MainGroupPanelTest, GroupListEventsRemoveMembersAndAddMissingGroups) {
  CMainGroupPanel& panel = *f.panel;
  // Another member leaving keeps the flag; the user leaving clears it on the remaining items.
  ComPtr<IBaseData> other = NewData();
  (void)other->SetDword(u"dwMemberUin", 4242);
  EXPECT_EQ(panel.OnGroupListEvent(13, 500, other.get()), S_OK);
  EXPECT_EQ(f.texts(panel.FindFolder(1)).size(), 0u);
  EXPECT_EQ(f.item(500).memberFlag, 1);
  ComPtr<IBaseData> self = NewData();
  (void)self->SetDword(u"dwMemberUin", kSelf);
  EXPECT_EQ(panel.OnGroupListEvent(13, 500, self.get()), S_OK);
  EXPECT_EQ(f.item(500).memberFlag, 0);

  f.state->groups[700] = {u"加入"_s, 1, 1};
  EXPECT_EQ(panel.OnGroupListEvent(12, 700, nullptr), S_OK);
  EXPECT_EQ(panel.OnGroupListEvent(12, 700, nullptr), S_OK);
  EXPECT_EQ(f.texts(panel.FindFolder(2)), std::vector<QString>{u"加入"_s});
  EXPECT_EQ(panel.OnGroupListEvent(12, 701, nullptr), E_FAIL);
}

TEST_F(MainGroupPanelTest, DiscussionEventsAddRenameAndRemove) {
  CMainGroupPanel& panel = *f.panel;
  f.state->discussions[71] = u"新讨论"_s;
  EXPECT_EQ(panel.OnDiscussEvent(101, 71, nullptr), S_OK);
  EXPECT_EQ(discussItem(71).text, u"新讨论"_s);
  f.state->discussions[70] = u"改名"_s;
  EXPECT_EQ(panel.OnDiscussEvent(102, 70, nullptr), S_OK);
  EXPECT_EQ(discussItem(70).text, u"改名"_s);
  EXPECT_EQ(panel.OnDiscussEvent(102, 99, nullptr), E_FAIL);

  // Removing a discussion closes its open chat window.
  f.state->sessions->add(71, 3);
  EXPECT_EQ(panel.OnDiscussEvent(104, 71, nullptr), S_OK);
  int folder = -1, item = -1;
  EXPECT_FALSE(panel.DiscussList().FindItem(71, folder, item));
  EXPECT_EQ(f.state->sessions->removed, (std::vector<std::pair<DWORD, LONG>>{{71, 3}}));
}

TEST_F(MainGroupPanelTest, QuittingADiscussion) {
  CMainGroupPanel& panel = *f.panel;
  EXPECT_EQ(panel.QuitDiscuss(99), S_OK);
  ASSERT_EQ(f.state->manager->boxes.size(), 1u);
  EXPECT_EQ(f.state->manager->boxes[0].text, u"讨论组不存在！"_s);
  EXPECT_TRUE(f.state->quitDiscussions.empty());

  EXPECT_EQ(panel.QuitDiscuss(70), S_OK);
  EXPECT_EQ(f.state->quitDiscussions, std::vector<DWORD>{70});
  ASSERT_TRUE(f.state->quitDiscussCallback);
  (void)f.state->quitDiscussCallback->OnResult(-2, 70, nullptr);
  f.state->discussions[72] = u""_s;
  (void)f.state->quitDiscussCallback->OnResult(-2, 72, nullptr);
  (void)f.state->quitDiscussCallback->OnResult(-3, 70, nullptr);
  ASSERT_EQ(f.state->manager->boxes.size(), 4u);
  EXPECT_EQ(f.state->manager->boxes[1].text, u"你已成功退出讨论组:讨论"_s);
  EXPECT_EQ(f.state->manager->boxes[2].text, u"你已成功退出讨论组:72"_s);
  EXPECT_EQ(f.state->manager->boxes[3].text, u"退出讨论组失败"_s);
  EXPECT_EQ(f.state->manager->boxes[3].kind, 1u);

  // A reply after the page has gone reaches nobody.
  ComPtr<IKeyedSinkBase> late = f.state->quitDiscussCallback;
  f.panel.reset();
  EXPECT_EQ(late->OnResult(-2, 70, nullptr), S_OK);
  EXPECT_EQ(f.state->manager->boxes.size(), 4u);
}

TEST_F(MainGroupPanelTest, Commands) {
  CMainGroupPanel& panel = *f.panel;
  EXPECT_EQ(panel.SetAllGroupsRecvMsgType(1, &panel), S_OK);
  EXPECT_EQ(f.state->storedCommon, std::vector<BYTE>{6});
  EXPECT_EQ(panel.QuitGroup(999), E_FAIL);
  EXPECT_EQ(panel.QuitGroup(500), S_OK);
  EXPECT_EQ(f.state->quitGroups, std::vector<DWORD>{500});
  EXPECT_EQ(panel.OpenGroupChat(500), S_OK);
  EXPECT_EQ(panel.OpenDiscussChat(70), S_OK);
  EXPECT_EQ(f.state->sessions->opened, (std::vector<std::pair<DWORD, LONG>>{{500, 1}, {70, 3}}));
  EXPECT_EQ(panel.CreateDiscuss(), S_OK);
  EXPECT_EQ(DiscussionPicks(*f.state->manager), (std::vector<std::pair<DWORD, DWORD>>{{kSelf, 0}}));
  EXPECT_EQ(panel.SetDiscussRecvMsgType(70, 3), S_OK);
  EXPECT_EQ(f.state->discussSettings[70], 3u);
  EXPECT_EQ(panel.SetDiscussRecvMsgType(99, 3), E_FAIL);

  f.state->groupService = false;
  EXPECT_EQ(panel.SetAllGroupsRecvMsgType(1, &panel), E_FAIL);
}

TEST(MainGroupPanelSinks, RegisteredFromConstructionToDestruction) {
  PanelFixture f;
  f.open();
  const std::vector<GUID> expected = {uuidof<IGroupRoomEventSink>(), uuidof<IIMMsgChainSink>(),
                                      uuidof<IGroupEventSink>(), uuidof<IDiscussEventSink>(),
                                      uuidof<IIMMsgChainReader>()};
  EXPECT_EQ(f.state->registered, expected);
  EXPECT_TRUE(f.state->unregistered.empty());
  f.panel.reset();
  EXPECT_EQ(f.state->unregistered, expected);
}

TEST(MainGroupPanelWindows, BothListsAreCreatedHiddenAndLaidOutTogether) {
  PanelFixture f;
  f.panel = std::make_unique<CMainGroupPanel>(std::make_shared<FakeGroupCore>(f.state),
                                              std::make_unique<RecordingCard>(f.card));
  f.panel->Create(&f.parent);
  for (CWnd* list : {static_cast<CWnd*>(f.panel.get()), static_cast<CWnd*>(&f.panel->DiscussList())}) {
    EXPECT_EQ(list->GetDlgCtrlID(), 10010);
    EXPECT_FALSE(list->IsWindowVisible());
    CRect place;
    list->GetWindowRect(&place);
    EXPECT_EQ(place.Width(), 179);
    EXPECT_EQ(place.Height(), 300);
  }
  f.panel->Layout(CRect(10, 20, 250, 600));
  for (CWnd* list : {static_cast<CWnd*>(f.panel.get()), static_cast<CWnd*>(&f.panel->DiscussList())}) {
    CRect place;
    list->GetWindowRect(&place);
    f.parent.ScreenToClient(&place);
    EXPECT_EQ(place, CRect(11, 191, 250, 560));
  }
}

}  // namespace
}  // namespace group_test

namespace group_test {
namespace {

TEST(GroupPanes, TheWindowDrivesBothListsThroughThePanes) {
  PanelFixture f;
  AddChannels(*f.state);
  f.state->groups[CGroupPanel::kServiceGroup] = {u"客服"_s, 1, 1, {1}};
  homedeck::GroupPanes panes(std::make_unique<CMainGroupPanel>(std::make_shared<FakeGroupCore>(f.state),
                                                               std::make_unique<RecordingCard>(f.card)));
  // Before creation every call is quiet.
  panes.Show(homedeck::MainPanels::GroupList, true);
  panes.HideAll();
  panes.CreateGroupPanel(&f.parent);
  panes.CreateGroupPanel(&f.parent);
  EXPECT_EQ(panes.GetPanel().GetItemCount(panes.GetPanel().FindFolder(1)), 1);
  f.parent.ShowWindow(SW_SHOW);
  panes.Show(homedeck::MainPanels::GroupList, true);
  panes.Show(homedeck::MainPanels::BuddyList, true);
  EXPECT_TRUE(panes.GetPanel().IsWindowVisible());
  EXPECT_FALSE(panes.GetPanel().DiscussList().IsWindowVisible());
  panes.Show(homedeck::MainPanels::DiscussionList, true);
  panes.HideAll();
  EXPECT_FALSE(panes.GetPanel().IsWindowVisible());
  EXPECT_FALSE(panes.GetPanel().DiscussList().IsWindowVisible());

  panes.JoinHallGroup();
  EXPECT_EQ(f.state->sessions->opened, (std::vector<std::pair<DWORD, LONG>>{{CGroupPanel::kServiceGroup, 1}}));
}

}  // namespace
}  // namespace group_test
