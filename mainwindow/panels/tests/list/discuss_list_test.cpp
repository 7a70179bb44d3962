/*
 * Runs a discussion list over two discussions, 30 named "Traders" and 7 without a name, and checks
 * its rows, menus and blinking. Mouse messages go straight to the window. A menu it opens reaches
 * MenuRunner, which records the entries and returns the chosen command; what the list then asks of
 * the main window lands as text in RecordingActions. Rows get their places when painted, so tests
 * call paint() after opening a row and before clicking on its items.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "homedeck/discuss_list_ctrl.h"
#include "port/ui/menu.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using Calls = std::vector<std::string>;

namespace {

// Writes each request as one line, such as "recv 30 3" for discussion 30 and mode 3, so tests
// compare order and arguments together. The panel argument is not recorded.
class RecordingActions : public homedeck::DiscussActions {
 public:
  Calls calls;
  void StartCreateDiscuss() override { calls.push_back("create"); }
  void SetDiscussRecvMode(DWORD id, CGroupPanel*, DWORD mode) override {
    calls.push_back("recv " + std::to_string(id) + ' ' + std::to_string(mode));
  }
  void OpenDiscussChat(DWORD id) override { calls.push_back("open " + std::to_string(id)); }
  void RefreshDiscussItem(CGroupPanel*, DWORD id) override { calls.push_back("refresh " + std::to_string(id)); }
  void QuitDiscuss(CGroupPanel*, DWORD id) override { calls.push_back("quit " + std::to_string(id)); }
};

// Answers a chosen command and remembers what the menu offered.
class MenuRunner : public port::ui::PopupMenuRunner {
 public:
  struct Entry {
    UINT id;
    bool greyed;
    bool checked;
  };
  UINT answer = 0;
  std::vector<Entry> entries;  // sub-menu entries follow their parent's
  POINT at{};

  // Drops the entries of the previous menu first, so the list describes the last one opened. The
  // answer is returned even if the menu does not offer it; 0 means no choice.
  UINT Run(CMenu& menu, POINT screen, CWnd*) override {
    entries.clear();
    at = screen;
    collect(menu);
    return answer;
  }

 private:
  // Walks depth first: a sub-menu is recorded with id 0 and its own entries follow it. The
  // discussion menu thus gives five entries: send, the sub-menu as 0, its two settings, and exit.
  void collect(CMenu& menu) {
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      const UINT state = menu.GetMenuState(i, MF_BYPOSITION);
      if (CMenu* sub = menu.GetSubMenu(int(i))) {
        entries.push_back({0, (state & MF_GRAYED) != 0, false});
        collect(*sub);
        continue;
      }
      entries.push_back({menu.GetMenuItemID(int(i)), (state & MF_GRAYED) != 0, (state & MF_CHECKED) != 0});
    }
  }
};

class DiscussFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous runner is kept and put back in TearDown(), as this one dies with the fixture.
    previous = port::ui::SetPopupMenuRunner(&runner);
    testing_ui::State().discussions[30] = {u"Traders"_s, {}};
    // Added second but expected first in the list; having no name, it is shown with a default
    // text.
    testing_ui::State().discussions[7] = {QString(), {}};
    list.CreateEx(0, u"DiscussList"_s, {}, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, CRect(0, 0, 179, 300),
                  &parent, 10010);
    list.LoadDiscussions();
  }
  void TearDown() override { port::ui::SetPopupMenuRunner(previous); }
  // Paints the list so that rows have their places.
  void paint() { (void)list.Widget()->grab(); }

  testing_support::ScopedManualClock timers;
  testing_ui::UiCore core{10000};
  MenuRunner runner;
  port::ui::PopupMenuRunner* previous = nullptr;
  testing_ui::RecordingWindow parent{{}};
  RecordingActions actions;
  // Declared last, so it is destroyed first, while the actions, parent window and clock still
  // exist.
  CDiscussListCtrl list{&actions};
};

TEST_F(DiscussFixture, LoadsDiscussionsInServiceOrderUnderACollapsedRow) {
  ASSERT_EQ(list.m_folders.size(), 1u);
  const tagListFolder& row = list.m_folders[0];
  EXPECT_EQ(row.name, u"讨论组"_s);
  EXPECT_EQ(row.folderId, 0);
  EXPECT_EQ(row.collapsed, 1);
  ASSERT_EQ(row.items.size(), 2u);
  EXPECT_EQ(row.items[0].id, 7u);
  EXPECT_EQ(row.items[0].text, u"普通讨论组"_s);
  EXPECT_EQ(row.items[1].id, 30u);
  EXPECT_EQ(row.items[1].text, u"Traders"_s);
  EXPECT_EQ(row.items[1].kind, CContactListCtrl::kDiscussItem);
  EXPECT_TRUE(timers->IsRunning(static_cast<CWnd*>(&list), CDiscussListCtrl::kDiscussBlinkTimer));

  // A later add of a listed discussion only updates it.
  EXPECT_EQ(list.AddItem(0, u"Renamed"_s, 0, 7, 3, 0, 0, 0), -1);
  EXPECT_EQ(list.m_folders[0].items[0].text, u"Renamed"_s);
}

// An unknown id changes nothing. For a known one the row opens and the item is only noted in
// m_scrollIntoView; the next paint uses the note and resets it to -1, -1.
TEST_F(DiscussFixture, SelectingADiscussionExpandsAndScrollsToIt) {
  list.SelectDiscuss(99);
  EXPECT_TRUE(list.m_selection.empty());
  EXPECT_EQ(list.m_folders[0].collapsed, 1);
  list.SelectDiscuss(30);
  EXPECT_EQ(list.m_selection, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(list.m_folders[0].collapsed, 0);
  EXPECT_EQ(list.m_scrollIntoView, std::pair(0, 1));
  paint();
  EXPECT_EQ(list.m_scrollIntoView, std::pair(-1, -1));
}

TEST_F(DiscussFixture, DiscussionMenuCommandsReachTheMainWindow) {
  list.SelectDiscuss(30);
  paint();  // header 2..29, items 29..77 and 77..125
  struct Case {
    UINT command;
    Calls calls;
  };
  const Case cases[] = {
      {CDiscussListCtrl::kCmdMsgAccept, {"recv 30 0"}}, {CDiscussListCtrl::kCmdMsgNotTip, {"recv 30 3"}},
      {CDiscussListCtrl::kCmdSendMessage, {"open 30"}}, {CDiscussListCtrl::kCmdMessageSetting, {"refresh 30"}},
      {CDiscussListCtrl::kCmdExit, {"quit 30"}},        {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    runner.answer = c.command;
    list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 80));
    EXPECT_EQ(std::exchange(actions.calls, {}), c.calls);
  }
  POINT screen{100, 80};
  list.ClientToScreen(&screen);
  EXPECT_EQ(runner.at.x, screen.x);
  EXPECT_EQ(runner.at.y, screen.y);
  // One box after all six cases: only leaving asks first, and the quit call above shows that the
  // question was answered with yes.
  ASSERT_EQ(testing_ui::State().homedeck->boxes.size(), 1u);
  EXPECT_EQ(testing_ui::State().homedeck->boxes[0].caption, u"提示"_s);
  EXPECT_EQ(testing_ui::State().homedeck->boxes[0].text, u"您真的要退出讨论组吗?"_s);
  EXPECT_EQ(testing_ui::State().homedeck->boxes[0].kind, 2u);

  // The entries in order, none checked while the setting is unknown, none greyed online.
  const std::vector<UINT> order{CDiscussListCtrl::kCmdSendMessage, 0, CDiscussListCtrl::kCmdMsgAccept,
                                CDiscussListCtrl::kCmdMsgNotTip, CDiscussListCtrl::kCmdExit};
  ASSERT_EQ(runner.entries.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(runner.entries[i].id, order[i]);
    EXPECT_FALSE(runner.entries[i].checked);
    EXPECT_FALSE(runner.entries[i].greyed);
  }
}

// The status counts at the moment a menu opens, so one list can show both states. At the first
// click the row is still collapsed and y 250 is empty space; after discussion 7 is selected the
// row is open and y 40 falls on its item at 29..77.
TEST_F(DiscussFixture, OfflineGreysCreateSendAndExitButNotTheSettings) {
  testing_login::StatusState().status->selfStatus = 0;
  list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 250));  // below the rows
  ASSERT_EQ(runner.entries.size(), 1u);
  EXPECT_EQ(runner.entries[0].id, CDiscussListCtrl::kCmdCreate);
  EXPECT_TRUE(runner.entries[0].greyed);

  list.SelectDiscuss(7);
  paint();
  runner.answer = 0;
  list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 40));
  ASSERT_EQ(runner.entries.size(), 5u);
  EXPECT_TRUE(runner.entries[0].greyed);   // send
  EXPECT_FALSE(runner.entries[1].greyed);  // message settings
  EXPECT_FALSE(runner.entries[2].greyed);
  EXPECT_TRUE(runner.entries[4].greyed);  // exit

  testing_login::StatusState().status->selfStatus = 1;
  runner.answer = CDiscussListCtrl::kCmdCreate;
  list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 10));  // on the header
  EXPECT_FALSE(runner.entries[0].greyed);
  EXPECT_EQ(actions.calls, Calls{"create"});
}

TEST_F(DiscussFixture, DoubleClickOpensTheChat) {
  list.SelectDiscuss(30);
  paint();
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 80));
  EXPECT_EQ(actions.calls, Calls{"open 30"});
}

// Each 500 ms step moves either the header or the item. While the row is collapsed its toggle goes
// 0, 1, 0 and the item's phase stays; once it is open the flashing item steps to phase 1 and the
// toggle keeps 0. Item 0 was not set to flash and stays at 0.
TEST_F(DiscussFixture, BlinkTimerStepsFlashingItemsAndCollapsedHeaders) {
  paint();
  list.StartItemFlash(1, 0);
  tagListFolder& row = list.m_folders[0];
  timers->advance(500);
  EXPECT_EQ(row.blinkToggle, 1);
  timers->advance(500);
  EXPECT_EQ(row.blinkToggle, 0);
  EXPECT_EQ(row.items[1].flashPhase, 0);  // heads of a collapsed row stay

  row.collapsed = 0;
  paint();
  timers->advance(500);
  EXPECT_EQ(row.items[1].flashPhase, 1);
  EXPECT_EQ(row.items[0].flashPhase, 0);
  EXPECT_EQ(row.blinkToggle, 0);
}

}  // namespace
