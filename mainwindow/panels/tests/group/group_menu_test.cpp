// The group panel's menus by command id, their greying offline and check marks, the commands
// they run, and opening or joining a group.
#include <gtest/gtest.h>

#include <algorithm>

#include "panel_fixture.h"

using namespace Qt::StringLiterals;

namespace group_test {
namespace {

using P = CGroupPanel;

struct MenuBench {
  // Group 500 in channel 1 with the given role and flag byte.
  CMainGroupPanel& openWith(GroupRecord record) {
    AddChannels(*f.state);
    record.channels = {1};
    f.state->groups[500] = record;
    CMainGroupPanel& panel = f.open();
    row = panel.FindFolder(1);
    return panel;
  }
  void groupMenu(UINT choice = 0) {
    f.menus.choice = choice;
    f.panel->OnItemRClick(10, 10, row, 0);
  }
  void blankMenu(UINT choice = 0) {
    f.menus.choice = choice;
    f.panel->OnBlankRClick(10, 250);
  }
  bool grayed(UINT id) const {
    const MenuEntry* entry = f.menus.find(id);
    return entry && (entry->state & MF_GRAYED);
  }
  std::vector<UINT> checked() const {
    std::vector<UINT> ids;
    for (UINT id : f.menus.lastIds())
      if (const MenuEntry* entry = f.menus.find(id); entry && (entry->state & MF_CHECKED)) ids.push_back(id);
    return ids;
  }

  PanelFixture f;
  int row = -1;
};

class GroupMenuTest : public ::testing::Test, public MenuBench {};

TEST_F(GroupMenuTest, GroupMenuEntriesFollowRoleAndMembership) {
  struct Case {
    const char* name;
    bool admin;
    bool owner;
    BYTE member;
    std::vector<UINT> ids;
  };
  const Case cases[] = {
      {"member", false, false, 1, {122, 123, 106, 128, 129, 130, 126, 127}},
      {"not a member", false, false, 0, {122, 123, 106, 128, 129, 130, 126, 140}},
      {"administrator", true, false, 1, {122, 123, 124, 106, 128, 129, 130, 126, 127}},
      {"owner", false, true, 1, {122, 123, 124, 106, 128, 129, 130, 126}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuBench test;
    GroupRecord record{u"群"_s, c.member, 1, {}, 0, c.admin, c.owner};
    test.openWith(record);
    test.groupMenu();
    EXPECT_EQ(test.f.menus.lastIds(), c.ids);
    EXPECT_EQ(test.f.menus.find(P::kCmdSendMessage)->text, u"Group_Menu_SendMessage"_s);
  }
}

TEST_F(GroupMenuTest, OfflineGreysSendAndExitButNotJoin) {
  f.state->selfStatus = 0;
  openWith({u"群"_s, 1, 1});
  groupMenu();
  EXPECT_TRUE(grayed(P::kCmdSendMessage));
  EXPECT_TRUE(grayed(P::kCmdExit));
  EXPECT_FALSE(grayed(P::kCmdViewInfo));

  f.panel->m_folders[row].items[0].memberFlag = 0;
  groupMenu();
  EXPECT_FALSE(grayed(P::kCmdAdd));

  blankMenu();
  EXPECT_EQ(f.menus.lastIds(), (std::vector<UINT>{138, 139, 133, 134, 135, 136, 137}));
  EXPECT_TRUE(grayed(P::kCmdSearch));
  for (UINT id : {P::kCmdCreate, P::kCmdAllMsgSetting, P::kCmdUseOwner}) EXPECT_FALSE(grayed(id)) << id;

  f.state->selfStatus = 2;
  groupMenu();
  EXPECT_FALSE(grayed(P::kCmdSendMessage));
}

TEST_F(GroupMenuTest, CheckMarksFollowTheReceiveSettings) {
  openWith({u"群"_s, 1, 1});
  const std::pair<BYTE, std::vector<UINT>> own[] = {
      {0, {P::kCmdMsgAccept}}, {4, {P::kCmdMsgNotTip}}, {3, {P::kCmdMsgNot}}, {1, {}}, {2, {}}};
  for (const auto& [receive, marks] : own) {
    SCOPED_TRACE(receive);
    f.state->groups[500].receive = receive;
    groupMenu();
    EXPECT_EQ(checked(), marks);
  }
  const std::pair<BYTE, std::vector<UINT>> shared[] = {
      {5, {P::kCmdUseOwner}}, {6, {P::kCmdAllMsgAccept}}, {7, {P::kCmdAllMsgNotTip}}, {9, {P::kCmdAllMsgNot}}, {8, {}}};
  for (const auto& [common, marks] : shared) {
    SCOPED_TRACE(common);
    f.state->common = common;
    blankMenu();
    EXPECT_EQ(checked(), marks);
  }
}

TEST_F(GroupMenuTest, WithoutGroupServiceTheMenuShowsWithoutRoleOrMarks) {
  openWith({u"群"_s, 1, 1, {}, 0, true, true});
  f.state->groupService = false;
  groupMenu();
  EXPECT_EQ(f.menus.lastIds(), (std::vector<UINT>{122, 123, 106, 128, 129, 130, 126, 127}));
  EXPECT_TRUE(checked().empty());
}

TEST_F(GroupMenuTest, CommandsRunTheirActions) {
  openWith({u"群"_s, 1, 1, {}, 0, true, false});
  groupMenu(P::kCmdSendMessage);
  groupMenu(P::kCmdViewInfo);
  groupMenu(P::kCmdManageMember);
  groupMenu(P::kCmdViewRecord);
  groupMenu(P::kCmdMsgNotTip);
  groupMenu(P::kCmdMsgNot);
  groupMenu(P::kCmdMsgAccept);
  EXPECT_EQ(f.state->sessions->opened, (std::vector<std::pair<DWORD, LONG>>{{500, 1}}));
  EXPECT_EQ(f.state->manager->argsOf(u"ShowGroupOption"_s),
            (std::vector<QStringList>{{u"0"_s, u"500"_s, u"0"_s, {}, {}, u"0"_s},
                                      {u"1"_s, u"500"_s, u"0"_s, {}, {}, u"0"_s}}));
  EXPECT_EQ(f.state->manager->argsOf(u"ShowMessageManager"_s), (std::vector<QStringList>{{u"群列表"_s, u"500"_s}}));
  EXPECT_EQ(f.state->storedOwn, (std::vector<std::pair<DWORD, BYTE>>{{500, 4}, {500, 3}, {500, 0}}));

  blankMenu(P::kCmdSearch);
  blankMenu(P::kCmdCreate);
  for (UINT id : {P::kCmdUseOwner, P::kCmdAllMsgAccept, P::kCmdAllMsgNotTip, P::kCmdAllMsgNot}) blankMenu(id);
  EXPECT_EQ(f.state->finds, std::vector<LONG>{1});
  EXPECT_EQ(f.state->createPages, 1);
  EXPECT_EQ(f.state->storedCommon, (std::vector<BYTE>{5, 6, 7, 9}));

  // The folder header's menu is the blank-area menu.
  f.menus.choice = 0;
  f.panel->OnFolderRClick(10, 5, row, -1);
  EXPECT_EQ(f.menus.lastIds().front(), P::kCmdSearch);
}

TEST_F(GroupMenuTest, AGroupThatGoesWhileItsMenuIsOpenIsNotMistakenForItsNeighbour) {
  AddChannels(*f.state);
  f.state->groups[500] = {u"甲"_s, 1, 1, {1}};
  f.state->groups[501] = {u"乙"_s, 1, 1, {1}};
  CMainGroupPanel& panel = f.open();
  // The group on the first row goes; the other one moves up into its place.
  int folder = -1, item = -1, other = -1;
  ASSERT_TRUE(panel.FindItem(500, folder, item));
  ASSERT_TRUE(panel.FindItem(501, folder, other));
  const DWORD gone = item < other ? 500 : 501;
  f.menus.whileOpen = [&panel, gone] { (void)panel.OnGroupEvent(2, gone, 0); };
  f.menus.choice = P::kCmdSendMessage;
  panel.OnItemRClick(10, 10, folder, std::min(item, other));
  EXPECT_TRUE(f.state->sessions->opened.empty());
}

TEST_F(GroupMenuTest, ExitAsksFirst) {
  openWith({u"群"_s, 1, 1});
  for (HRESULT answer : {E_FAIL, S_OK}) {
    f.state->manager->answers[u"ShowMessageBox"_s] = answer;
    groupMenu(P::kCmdExit);
  }
  ASSERT_EQ(f.state->manager->boxes.size(), 2u);
  EXPECT_EQ(f.state->manager->boxes[0].text, u"您真的要退出该群吗?"_s);
  EXPECT_EQ(f.state->manager->boxes[0].caption, u"提示"_s);
  EXPECT_EQ(f.state->manager->boxes[0].kind, 2u);
  EXPECT_EQ(f.state->quitGroups, std::vector<DWORD>{500});
}

TEST_F(GroupMenuTest, OpeningOrJoiningFollowsFlagAndPermission) {
  struct Case {
    BYTE member;
    DWORD permission;
    bool byMenu;
    bool opens;
    bool joins;
    bool refused;
  };
  const Case cases[] = {
      {1, 3, false, true, false, false}, {0, 0, false, false, true, false}, {0, 1, false, false, true, false},
      {0, 2, false, false, true, false}, {0, 3, false, false, false, true}, {0, 4, false, false, false, false},
      {0, 0, true, false, false, false}, {0, 1, true, false, true, false},  {0, 2, true, false, true, false},
      {0, 3, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.member) << ' ' << c.permission << ' ' << c.byMenu);
    MenuBench test;
    test.openWith({u"群 <b>"_s, c.member, c.permission});
    if (c.byMenu)
      test.groupMenu(P::kCmdAdd);
    else
      test.f.panel->OnItemDblClick(test.row, 0);
    EXPECT_EQ(test.f.state->sessions->opened.size(), c.opens ? 1u : 0u);
    EXPECT_EQ(test.f.state->misc->joins.size(), c.joins ? 1u : 0u);
    if (c.joins) {
      EXPECT_EQ(test.f.state->misc->joins[0], std::make_pair(DWORD(500), u"群 <b>"_s));
    }
    ASSERT_EQ(test.f.state->manager->boxes.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(test.f.state->manager->boxes[0].text, u"群 群 <b> 拒绝加入!"_s);
    }
  }
}

TEST_F(GroupMenuTest, ServiceGroupIsOpenedFromItsFirstItem) {
  AddChannels(*f.state);
  f.state->groups[CGroupPanel::kServiceGroup] = {u"客服"_s, 1, 1, {3, 2}};
  CMainGroupPanel& panel = f.open();
  panel.OpenServiceGroup();
  EXPECT_EQ(f.state->sessions->opened, (std::vector<std::pair<DWORD, LONG>>{{CGroupPanel::kServiceGroup, 1}}));

  PanelFixture empty;
  AddChannels(*empty.state);
  empty.open().OpenServiceGroup();
  EXPECT_TRUE(empty.state->sessions->opened.empty());
  EXPECT_TRUE(empty.state->misc->joins.empty());
}

TEST_F(GroupMenuTest, CommandMessagesOpenCreationAndSearch) {
  CMainGroupPanel& panel = openWith({u"群"_s, 1, 1});
  EXPECT_EQ(panel.SendMessage(CGroupPanel::kMsgCreateGroup, 7, 9), 0);
  EXPECT_EQ(panel.SendMessage(CGroupPanel::kMsgSearchGroup, 0, 0), 0);
  EXPECT_EQ(f.state->createPages, 1);
  EXPECT_EQ(f.state->finds, std::vector<LONG>{1});
}

}  // namespace
}  // namespace group_test
