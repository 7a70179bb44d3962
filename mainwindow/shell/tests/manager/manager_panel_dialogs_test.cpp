// The manager over the program's dialogs with the panels' real windows behind fake services:
// a contact's information window opens once and is forgotten when it closes, the group
// management dialog is made for the group asked for, and the picker run for a group's member
// page hands the chosen people to that page.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>

#include "../../../panels/tests/groupmgmt/groupmgmt_fakes.h"
#include "../../../panels/tests/info/info_fakes.h"
#include "../../../panels/tests/picker/picker_fakes.h"
#include "groupmgmt/group_option_dlg.h"
#include "info/friend_info_dlg.h"
#include "interfaces/group_mgr.h"
#include "manager/shell_dialogs.h"
#include "manager_fakes.h"
#include "open_dialogs.h"
#include "picker/dlg_group_select.h"
#include "shared/cs_cmd.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

namespace manager_test {
namespace {

constexpr DWORD kContact = 20002;
constexpr DWORD kGroup = groupmgmt_test::kGroup;
constexpr DWORD kNewcomer = 20005;

class ManagerPanelDialogsTest : public ::testing::Test {
 protected:
  ManagerPanelDialogsTest()
      : h({u"zv"_s}, nullptr,
          homedeck::NewShellDialogs({info, groups, std::make_shared<picker_test::FakePickerServices>(picked)})) {
    info->onForgetContact = [this](DWORD uin) { (void)h.manager->ForgetContactInfo(uin); };
  }

  // The platform's group service answers the member flags of State().groups.
  void withGroupService() {
    core = std::make_unique<testing_ui::UiCore>();
    ASSERT_TRUE(core->ready());
    ComPtr<IUnknown> service;
    ASSERT_TRUE(CsCmd::GetService(uuidof<IGroupMgr>(), service.PutVoid()));
    h.services->services[uuidof<IGroupMgr>()] = service;
  }

  std::shared_ptr<info_test::FakeInfoServices> info = std::make_shared<info_test::FakeInfoServices>();
  std::shared_ptr<groupmgmt_test::FakeServices> groups = std::make_shared<groupmgmt_test::FakeServices>();
  std::shared_ptr<picker_test::PickerState> picked = std::make_shared<picker_test::PickerState>();
  Harness h;
  std::unique_ptr<testing_ui::UiCore> core;
};

TEST_F(ManagerPanelDialogsTest, ContactInfoOpensOnePerUinAndIsForgottenWhenItCloses) {
  (void)info->record(kContact)->SetStr(u"strName", u"王小明");
  EXPECT_EQ(h.manager->ShowContactInfo(kContact, 1), S_OK);
  std::vector<CFriendInfoDlg*> open = OpenDialogs<CFriendInfoDlg>();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->m_dwUin, kContact);
  EXPECT_EQ(open[0]->m_nShowRemark, 1);
  EXPECT_TRUE(open[0]->IsWindowVisible());

  (void)h.manager->ShowContactInfo(kContact, 0);  // the open one is raised
  EXPECT_EQ(OpenDialogs<CFriendInfoDlg>(), open);

  QPointer<QObject> guard = open[0]->LifeGuard();
  open[0]->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(info->forgottenContacts, std::vector<DWORD>{kContact});
  ASSERT_TRUE(testing_support::runUntil([&] { return guard.isNull(); }));

  // Forgotten: the next request makes a new window instead of touching the deleted one.
  (void)h.manager->ShowContactInfo(kContact, 0);
  open = OpenDialogs<CFriendInfoDlg>();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->m_nShowRemark, 0);
  EXPECT_TRUE(open[0]->IsWindowVisible());
  guard = open[0]->LifeGuard();
  open[0]->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_TRUE(testing_support::runUntil([&] { return guard.isNull(); }));
}

TEST_F(ManagerPanelDialogsTest, GroupOptionIsMadeForTheGroupAskedFor) {
  withGroupService();
  constexpr DWORD kOtherGroup = 3002;
  testing_ui::State().groups[kGroup].memberFlag = 1;
  testing_ui::State().groups[kOtherGroup].memberFlag = 0;
  groups->group()->members = {{groupmgmt_test::kSelf, u"me"_s, 1, false, true}};
  // A member's dialog opens on the group it was made for; anyone else's shows the request.
  for (const DWORD number : {kGroup, kOtherGroup}) {
    SCOPED_TRACE(number);
    groups->forgotten.clear();
    EXPECT_EQ(h.manager->ShowGroupOption(0, number, 10000, u"股友群"_s, u"介绍"_s, 2), S_OK);
    std::vector<CDlgGroupOption*> open = OpenDialogs<CDlgGroupOption>();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->GroupNumber(), number);
    EXPECT_TRUE(open[0]->IsWindowVisible());

    (void)h.manager->ShowGroupOption(0, number, 10000, u"股友群"_s, u"介绍"_s, 2);
    EXPECT_EQ(OpenDialogs<CDlgGroupOption>(), open);

    const QPointer<QObject> guard = open[0]->LifeGuard();
    open[0]->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(groups->forgotten, std::vector<DWORD>{number});
    EXPECT_TRUE(testing_support::runUntil([&] { return guard.isNull(); }));
  }
}

// The member page's Add runs the picker through the manager; OK in the picker sends the
// chosen Uins to the page, and saving the dialog adds exactly them to the group.
TEST_F(ManagerPanelDialogsTest, PickerResultReachesTheMemberPage) {
  withGroupService();
  testing_ui::State().groups[kGroup].memberFlag = 1;
  testing_support::ScopedManualClock timers;

  groupmgmt_test::FakeGroup* group = groups->group();
  group->members = {{groupmgmt_test::kSelf, u"me"_s, 1, false, true}, {30, u"a"_s, 0, false, false}};
  groups->contacts[kNewcomer] = {u"new"_s, 1};
  groups->onPick = [this](DWORD number, CWnd* opener) { (void)h.manager->PickForGroup(LONG(number), opener); };
  picked->folderIds = {1};
  picked->folderNames = {{1, u"我的好友"_s}};
  picked->folderContacts = {{1, {kNewcomer}}};
  picked->contacts = {{kNewcomer, {u"新人"_s, 1}}};
  picked->buddies = {kNewcomer};
  picked->groups[kGroup] = {u"股友群"_s, 1, {groupmgmt_test::kSelf, 30}};

  (void)h.manager->ShowGroupOption(1, kGroup, 0, {}, {}, 0);
  const std::vector<CDlgGroupOption*> open = OpenDialogs<CDlgGroupOption>();
  ASSERT_EQ(open.size(), 1u);
  CDlgGroupOption& dialog = *open[0];
  const QPointer<QObject> guard = dialog.LifeGuard();
  timers->advance(800);
  dialog.MemberPage().Render();

  int pickers = 0;
  QTimer::singleShot(0, [&pickers] {
    for (CDlgGroupSelect* picker : OpenDialogs<CDlgGroupSelect>()) {
      ++pickers;
      picker->LeftList().m_selection = {{0, -1}};
      picker->OnAdd();
      picker->OnOK();
    }
  });
  dialog.MemberPage().OnAddMembers();
  EXPECT_EQ(groups->picked, std::vector<DWORD>{kGroup});
  EXPECT_EQ(pickers, 1);
  EXPECT_TRUE(dialog.Modified());

  dialog.OnOK();
  EXPECT_EQ(group->added, std::vector<std::vector<DWORD>>{{kNewcomer}});
  groupmgmt_test::Answer(group->addCallback, GroupResult::Success);
  groupmgmt_test::Answer(group->modifyCallback, GroupResult::Success);
  timers->advance(CDlgGroupOption::kCloseDelayMs);
  EXPECT_EQ(groups->forgotten, std::vector<DWORD>{kGroup});
  EXPECT_TRUE(testing_support::runUntil([&] { return guard.isNull(); }));
}

}  // namespace
}  // namespace manager_test
