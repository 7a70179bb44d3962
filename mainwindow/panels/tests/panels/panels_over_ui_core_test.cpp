#include <gtest/gtest.h>

#include "interfaces/group_mgr.h"
#include "panels/main_panels_factory.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using homedeck::MainPanels;

namespace {

constexpr DWORD kSelfUin = 10001;
constexpr DWORD kGroup = 3001;

// The panels of the main window as the application composes them, over the user-interface
// fakes of the platform core: every group operation the panels call lands in the fakes' full
// tables, so the core's services are intact when the core shuts down after the panels.
class PanelsOverUiCoreTest : public ::testing::Test {
 protected:
  PanelsOverUiCoreTest() : main({}) {
    main.MoveWindow(0, 0, 300, 700);
    testing_ui::State().groups[kGroup] = {u"股友群"_s, 1, 0, {kSelfUin, 20002}};
  }

  testing_support::ScopedManualClock timers;
  testing_ui::UiCore core{kSelfUin};
  testing_ui::RecordingWindow main;
};

TEST_F(PanelsOverUiCoreTest, PanelsLiveAndDieBeforeTheCoreWithItsGroupServiceIntact) {
  ASSERT_TRUE(core.ready());
  {
    auto panes = homedeck::NewMainPanels();
    ASSERT_NE(panes, nullptr);
    panes->CreateBuddyPanel(&main);
    panes->LoadBuddyList();
    panes->ReloadRecentList();
    panes->CreateGroupPanel(&main);
    EXPECT_TRUE(panes->BuddyPanelExists());
    panes->Layout(CRect(10, 20, 210, 620));
    main.ShowWindow(SW_SHOW);
    for (MainPanels::Pane pane :
         {MainPanels::BuddyList, MainPanels::RecentList, MainPanels::GroupList, MainPanels::DiscussionList})
      panes->Show(pane, true);
    panes->HideAll();
  }

  // The group service answers through its whole table after the panels used it: its known
  // operations with the fake's data, the others as not implemented.
  ComPtr<IGroupMgr> groups;
  ASSERT_TRUE(CsCmd::GetService(groups.Put()));
  ComPtr<IBaseArray> list;
  ASSERT_EQ(groups->GetGroupList(list.Put()), S_OK);
  DWORD first = 0;
  ASSERT_EQ(list->GetDword(0, &first), S_OK);
  EXPECT_EQ(first, kGroup);
  ComPtr<IBaseArray> channels;
  EXPECT_EQ(groups->GetChannelList(channels.Put()), E_NOTIMPL);
  EXPECT_EQ(channels, nullptr);
}

}  // namespace
