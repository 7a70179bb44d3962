// The login dialog's window: the status menu, closing, and the links.
#include "login_fixture.h"
#include "port/ui/menu.h"
#include "testing/event_loop.h"

namespace {

using namespace login_test;

// Answers every pop-up menu with one command and remembers what it was shown.
class ChoosingRunner final : public port::ui::PopupMenuRunner {
 public:
  // Copies what the menu offers before answering, so that a test can check it after the call. The
  // returned command counts as the user's choice, and 0 as closing the menu without one.
  UINT Run(CMenu& menu, POINT screen, CWnd*) override {
    at = screen;
    commands.clear();
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) commands.push_back(menu.GetMenuItemID(int(i)));
    checked = 0;
    // Stays 0 when no entry is ticked; with several ticked, the last one would be kept.
    for (UINT command : commands)
      if (menu.GetMenuState(command, MF_BYCOMMAND) & MF_CHECKED) checked = command;
    return choice;
  }
  UINT choice = 0;
  POINT at{};
  std::vector<UINT> commands;
  UINT checked = 0;
};

// Puts the answering runner in place of the current one for the length of a test, so that no menu
// waits for a user.
class StatusMenuTest : public LoginDialogTest {
 protected:
  void SetUp() override { m_previous = port::ui::SetPopupMenuRunner(&m_runner); }
  void TearDown() override {
    // The base class cleans up while the runner is still installed. The previous runner goes back
    // before m_runner is destroyed, or the global pointer would dangle.
    LoginDialogTest::TearDown();
    port::ui::SetPopupMenuRunner(m_previous);
  }
  ChoosingRunner m_runner;
  port::ui::PopupMenuRunner* m_previous = nullptr;
};

TEST_F(StatusMenuTest, OffersOnlineBusyAwayBelowTheButtonAndTakesTheChoice) {
  open();
  // Set before the click, because the runner answers as soon as the menu is asked for.
  m_runner.choice = kCmdAway;
  dialog().SendMessage(WM_COMMAND, MAKEWPARAM(kIdStatusButton, BN_CLICKED), 0);
  EXPECT_EQ(m_runner.commands, (std::vector<UINT>{kCmdOnline, kCmdBusy, kCmdAway}));
  EXPECT_EQ(m_runner.checked, kCmdOnline);
  CRect button;
  dialog().GetDlgItem(kIdStatusButton)->GetWindowRect(&button);
  EXPECT_EQ(m_runner.at.x, button.left);
  // The menu opens one pixel below the button, level with its left edge.
  EXPECT_EQ(m_runner.at.y, button.bottom + 1);
  // The choice arrives as a posted command.
  EXPECT_TRUE(testing_support::runUntil([&] { return dialog().Status() == 3; }));

  // Invisible has no entry of its own; the current status is still ticked when listed.
  dialog().SendMessage(WM_COMMAND, kCmdInvisible, 0);
  EXPECT_EQ(dialog().Status(), 5);
  // An answer of 0 must leave the status at 5, which also has no ticked entry among the three
  // offered.
  m_runner.choice = 0;
  dialog().SendMessage(WM_COMMAND, MAKEWPARAM(kIdStatusButton, BN_CLICKED), 0);
  EXPECT_EQ(m_runner.checked, 0u);
  EXPECT_EQ(dialog().Status(), 5);
  dialog().SendMessage(WM_COMMAND, kCmdOffline, 0);
  EXPECT_EQ(dialog().Status(), 0);
}

TEST_F(LoginDialogTest, ClosingTheDialogEndsTheProgram) {
  open();
  dialog().ShowWindow(SW_SHOW);
  dialog().SendMessage(WM_COMMAND, MAKEWPARAM(kIdMyBaseClose, BN_CLICKED), 0);
  // Closing asks the services to quit once, with exit code 0, and hides the window.
  EXPECT_EQ(m_services->quits, std::vector<int>{0});
  EXPECT_FALSE(dialog().IsWindowVisible());
  // Escape is swallowed.
  dialog().ShowWindow(SW_SHOW);
  // The dialog was shown again above, since closing had hidden it. The key goes to the password
  // box, where a user would press it, and must neither hide the dialog nor add a second quit.
  QTest::keyClick(passwordBox().GetLineEdit(), Qt::Key_Escape);
  EXPECT_TRUE(dialog().IsWindowVisible());
  EXPECT_EQ(m_services->quits.size(), 1u);
}

TEST_F(LoginDialogTest, LinksOpenTheirConfiguredAddresses) {
  m_services->texts[u"WebRegister"_s] = u"https://reg.zorvik.test/signup"_s;
  m_services->texts[u"WebModifyPsw"_s] = u"https://pw.zorvik.test/"_s;
  open();
  // Sends the message a clicked link sends, with the link's control id as the first parameter. The
  // addresses are recorded by the fake services in the order of the clicks, so a swapped pair
  // would fail.
  dialog().SendMessage(WM_LOGIN_LINKCLICKED, kIdRegisterLink, 0);
  dialog().SendMessage(WM_LOGIN_LINKCLICKED, kIdPasswordLink, 0);
  EXPECT_EQ(m_services->addresses,
            (std::vector<QString>{u"https://reg.zorvik.test/signup"_s, u"https://pw.zorvik.test/"_s}));
}

}  // namespace
