// The manager's two top-level windows: start-up, the hand-over after a sign-in, signing out,
// the tray's show and close actions and the main window's timers.
#include <gtest/gtest.h>

#include "manager_fakes.h"
#include "port/ui/dialog.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_exit_flow.h"

namespace manager_test {
namespace {

// Exercises the manager against a recording login dialog and a recording main window, which note
// the calls, the parents they were made with and the messages they got. A harness builds the
// manager with these and with fake services; a test starts it, optionally signed in, calls
// operations and compares the records. Startup makes the login dialog, while the main window
// follows at the first operation that needs it. The sign-in state and the Uin passed in then
// decide which window an operation shows or closes. Timer tests create a manual clock before the
// harness and advance it by hand.
TEST(ManagerStartup, ResultAndWindowsFollowTheAccountService) {
  // One row for each way the account service can answer. In the two failing rows the login dialog
  // is still made, but stays hidden.
  struct Case {
    const char* name;
    bool service;
    bool options;
    bool autoLogin;
    HRESULT result;
    bool loginShown;
  };
  const Case cases[] = {
      {"manual sign-in", true, true, false, S_OK, true},
      {"automatic sign-in hides the dialog", true, true, true, S_OK, false},
      {"no account service", false, true, false, homedeck::kStartupNoAccountService, false},
      {"no options object", true, false, false, homedeck::kStartupNoOptions, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.accounts->hasOptions = c.options;
    h.accounts->optionAuto = c.autoLogin;
    // The harness registers the service by default, so its absence is set up by erasing it, and
    // this must happen before Startup asks for it.
    if (!c.service) h.services->services.erase(uuidof<ILoginAccountMgr>());
    HWND handle = nullptr;
    EXPECT_EQ(h.manager->Startup(&handle, 0), c.result);
    // The login dialog exists whatever the services answer, and its handle is returned; the
    // main window waits until it is first needed.
    ASSERT_TRUE(h.login->Window());
    EXPECT_FALSE(h.main->Window());
    // The handle is filled in on the failing rows too, so a caller gets it whatever the result
    // code says.
    EXPECT_EQ(handle, h.login->Window()->GetSafeHwnd());
    EXPECT_EQ(h.loginVisible(), c.loginShown);
    EXPECT_FALSE(h.mainVisible());
  }
}

TEST(ManagerStartup, BothWindowsHangUnderOneHiddenOwnerWithoutHandleArgument) {
  Harness h;
  h.start(true);
  // The parents list gets one entry each time the window is made, so a size of 1 also shows that
  // it was made once.
  ASSERT_EQ(h.main->parents.size(), 1u);
  ASSERT_EQ(h.login->parents.size(), 1u);
  auto* owner = dynamic_cast<CDialog*>(h.main->parents[0]);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->GetTemplateId(), 6011u);
  // It has to be the very same owner object, not a second dialog with the same template.
  EXPECT_EQ(h.login->parents[0], owner);
  EXPECT_FALSE(owner->IsWindowVisible());
}

TEST(ManagerStartup, HandleArgumentLeavesBothWindowsWithoutOwner) {
  Harness h({u"zv"_s, u"/HANDLE"_s, u"4242"_s});
  HWND handle = nullptr;
  EXPECT_EQ(h.manager->Startup(&handle, 0), S_OK);
  EXPECT_EQ(h.login->parents[0], nullptr);
  EXPECT_TRUE(h.loginVisible());
  // Startup leaves the main window unmade, so signing in is what brings out the parent it is
  // given.
  EXPECT_EQ(h.manager->EnterMainWindow(), S_OK);
  ASSERT_EQ(h.main->parents.size(), 1u);
  EXPECT_EQ(h.main->parents[0], nullptr);
}

// The main window is made hidden the first time a caller needs it after start-up, and only
// once: a main window closed at exit is not made again.
TEST(ManagerStartup, MainWindowIsMadeOnceWhenFirstNeeded) {
  // Each row pairs one manager call with whether it counts as needing the main window. The calls
  // that merely update something do not.
  struct Case {
    const char* name;
    std::function<void(homedeck::CHomedeckMgr&)> ask;
    bool needsIt;
  };
  const Case cases[] = {
      {"sign-in", [](auto& m) { (void)m.EnterMainWindow(); }, true},
      {"tray shows a contact", [](auto& m) { (void)m.ShowOrCloseWindow(10000, 1, homedeck::kWindowActionShow); }, true},
      {"tray exit", [](auto& m) { (void)m.ShowOrCloseWindow(10000, 0, homedeck::kWindowActionClose); }, true},
      {"maximise", [](auto& m) { (void)m.MaximizeMainWindow(); }, true},
      {"tray open before sign-in", [](auto& m) { (void)m.ShowOrCloseWindow(0, 0, homedeck::kWindowActionShow); },
       false},
      {"status line", [](auto& m) { (void)m.SetStatusLine(u"x"_s); }, false},
      {"progress panel", [](auto& m) { (void)m.HideProgressPanel(); }, false},
      {"top-most", [](auto& m) { (void)m.ApplyTopMost(1); }, false},
      {"own info", [](auto& m) { (void)m.RefreshOwnInfo(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    c.ask(*h.manager.get());
    // Asking before start-up must neither make the window nor spoil the later request, which is
    // repeated below once the harness has started.
    EXPECT_TRUE(h.main->parents.empty()) << "made before start-up";
    h.start();
    EXPECT_TRUE(h.main->parents.empty());
    c.ask(*h.manager.get());
    EXPECT_EQ(h.main->parents.size(), c.needsIt ? 1u : 0u);
    // The remaining checks use the window itself, which the other rows never made.
    if (!c.needsIt) continue;
    // Making the window hidden must not be reported to it as a sign-out.
    EXPECT_FALSE(h.main->calls.contains(u"SignedOut"_s));
    c.ask(*h.manager.get());
    EXPECT_EQ(h.main->parents.size(), 1u);
    // The host's window is gone now, so the manager cannot judge by its presence; it has to
    // remember that it was made once. The sign-in below therefore adds no second parent.
    h.main->window.reset();  // closed at exit
    (void)h.manager->EnterMainWindow();
    EXPECT_EQ(h.main->parents.size(), 1u);
  }
}

// The main window's destruction runs the exit flow; a session that never made it (the user
// left from the login dialog) runs the flow once when the manager goes, and only then.
TEST(ManagerStartup, TeardownWithoutAMainWindowRunsTheExitFlow) {
  struct Case {
    const char* name;
    bool started;
    bool signedIn;
    // Runs of the exit flow counted after the manager is gone. The signed-in row expects 0 because
    // the recording window does not run the flow when destroyed, so a count of 1 would mean that
    // the manager had run it as well.
    int exits;
  };
  const Case cases[] = {
      {"never started", false, false, 0},
      {"left from the login dialog", true, false, 1},
      {"signed in: the main window's destruction runs it", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made outside the inner block so that its counter can still be read after the harness and the
    // manager are destroyed.
    auto exitFlow = testing_stubs::FakeExitFlow::Make();
    {
      Harness h;
      h.services->services[uuidof<IExitFlow>()] = ComPtr<IUnknown>(static_cast<IExitFlow*>(exitFlow.get()));
      if (c.started) h.start(c.signedIn);
      // Neither starting nor signing in may run the flow; it belongs to the teardown at the end of
      // this block.
      EXPECT_EQ(exitFlow->exits, 0);
    }
    EXPECT_EQ(exitFlow->exits, c.exits);
  }
}

// Closing the tray before the sign-in reaches the main window's close, which runs the exit.
TEST(ManagerTray, ExitBeforeSignInClosesTheMainWindowMadeForIt) {
  Harness h;
  h.start();
  EXPECT_EQ(h.manager->ShowOrCloseWindow(10000, 0, homedeck::kWindowActionClose), S_OK);
  ASSERT_TRUE(h.main->Window());
  // The window is made just to receive the close message, so the user never sees it appear.
  EXPECT_FALSE(h.mainVisible());
  ASSERT_EQ(h.main->window->messages.size(), 1u);
  EXPECT_EQ(h.main->window->messages[0].id, UINT(WM_SYSCOMMAND));
  EXPECT_EQ(h.main->window->messages[0].wParam, WPARAM(SC_CLOSE));
}

TEST(ManagerSignIn, EnterMainWindowSwapsTheWindows) {
  Harness h;
  h.start();
  EXPECT_EQ(h.manager->EnterMainWindow(), S_OK);
  EXPECT_FALSE(h.loginVisible());
  EXPECT_TRUE(h.mainVisible());
  // Comparing whole lists also proves that neither window got any further call during the swap.
  EXPECT_EQ(h.login->calls, QStringList{u"LeaveSigningIn"_s});
  EXPECT_EQ(h.main->calls, QStringList{u"SignedIn"_s});
}

// The tray's "open" after signing out shows the login dialog, not the signed-out main window.
TEST(ManagerSignIn, TrayOpenFollowsTheSignInState) {
  Harness h;
  h.start(true);
  (void)h.main->Window()->ShowWindow(SW_HIDE);
  EXPECT_EQ(h.manager->ShowOrCloseWindow(0, 0, homedeck::kWindowActionShow), S_OK);
  // The window was hidden by hand just before, so being visible here is the work of the tray
  // action.
  EXPECT_TRUE(h.mainVisible());
  EXPECT_FALSE(h.loginVisible());

  ASSERT_EQ(h.manager->LogoutToLogin(), S_OK);
  // Exactly one logout reaches the centre, with the reason for quitting the program.
  EXPECT_EQ(h.center->logouts, std::vector<WORD>{ImLogoutReason::kProgramQuit});
  EXPECT_TRUE(h.loginVisible());
  EXPECT_EQ(h.main->calls.last(), u"SignedOut"_s);
  (void)h.main->Window()->ShowWindow(SW_HIDE);
  (void)h.login->Window()->ShowWindow(SW_HIDE);

  // Both windows are hidden at this point, so whichever is visible afterwards is the one the
  // action chose.
  EXPECT_EQ(h.manager->ShowOrCloseWindow(0, 0, homedeck::kWindowActionShow), S_OK);
  EXPECT_TRUE(h.loginVisible());
  EXPECT_FALSE(h.mainVisible());
}

// A sign-out that cannot be completed must leave windows and sign-in state alone, whether the IM
// centre is absent or refuses. Both cases return E_FAIL to the caller.
TEST(ManagerSignIn, FailedLogoutChangesNothing) {
  for (const bool serviceMissing : {true, false}) {
    SCOPED_TRACE(serviceMissing ? "no IM centre" : "logout fails");
    Harness h;
    h.start(true);
    if (serviceMissing)
      h.services->services.erase(uuidof<IIMCenter>());
    else
      h.center->logoutAnswer = E_FAIL;
    EXPECT_EQ(h.manager->LogoutToLogin(), E_FAIL);
    EXPECT_FALSE(h.loginVisible());
    EXPECT_TRUE(h.mainVisible());
    EXPECT_FALSE(h.main->calls.contains(u"SignedOut"_s));
    // Still signed in: "open" shows the main window.
    (void)h.main->Window()->ShowWindow(SW_HIDE);
    (void)h.manager->ShowOrCloseWindow(0, 0, homedeck::kWindowActionShow);
    EXPECT_TRUE(h.mainVisible());
  }
}

// The harness is not signed in, yet a Uin other than 0 selects the main window. FitDocked is its
// sole recorded call, so showing it this way does not count as a sign-in.
TEST(ManagerTray, ShowWithUinShowsAndRefitsTheMainWindow) {
  Harness h;
  h.start();
  EXPECT_EQ(h.manager->ShowOrCloseWindow(10000, 1, homedeck::kWindowActionShow), S_OK);
  EXPECT_TRUE(h.mainVisible());
  EXPECT_EQ(h.main->calls, QStringList{u"FitDocked"_s});
}

// The Uin selects the target and not the sign-in state: 0 closes the login dialog even while
// signed in, 10000 closes the main window.
TEST(ManagerTray, CloseSendsTheSystemCloseToTheRightWindow) {
  Harness h;
  h.start(true);
  const RecordingWindow::Message close{WM_SYSCOMMAND, SC_CLOSE, 0, {}};

  EXPECT_EQ(h.manager->ShowOrCloseWindow(0, 0, homedeck::kWindowActionClose), S_OK);
  ASSERT_EQ(h.login->window->messages.size(), 1u);
  EXPECT_EQ(h.login->window->messages[0].wParam, close.wParam);
  EXPECT_TRUE(h.main->window->messages.empty());

  EXPECT_EQ(h.manager->ShowOrCloseWindow(10000, 0, homedeck::kWindowActionClose), S_OK);
  // The main window was visible after the sign-in, so the close action also hides it.
  EXPECT_FALSE(h.mainVisible());
  ASSERT_EQ(h.main->window->messages.size(), 1u);
  EXPECT_EQ(h.main->window->messages[0].id, close.id);
  EXPECT_EQ(h.main->window->messages[0].wParam, close.wParam);

  // Other actions do nothing.
  EXPECT_EQ(h.manager->ShowOrCloseWindow(10000, 0, 3), S_OK);
  EXPECT_EQ(h.main->window->messages.size(), 1u);
  EXPECT_EQ(h.login->window->messages.size(), 1u);
}

// With no window made yet, these calls still return S_OK and have nothing to forward; callers need
// not check whether start-up has happened.
TEST(ManagerWindows, OperationsBeforeStartupSkipTheirWork) {
  Harness h;
  EXPECT_EQ(h.manager->MaximizeMainWindow(), S_OK);
  EXPECT_EQ(h.manager->WidenMainWindow(20), S_OK);
  EXPECT_EQ(h.manager->HideLoginWindow(), S_OK);
  EXPECT_EQ(h.manager->ShowOrCloseWindow(0, 0, homedeck::kWindowActionShow), S_OK);
  EXPECT_EQ(h.manager->ShowOrCloseWindow(1, 0, homedeck::kWindowActionClose), S_OK);
  EXPECT_EQ(h.manager->ApplyAutoHide(1), S_OK);
  EXPECT_EQ(h.manager->HoverOwnCard(0, 1), S_OK);
  EXPECT_EQ(h.manager->RefreshOwnInfo(), S_OK);
  EXPECT_TRUE(h.main->calls.isEmpty());
}

// Returns the ids of the WM_TIMER messages a window received, in order of arrival and with
// repeats, so a test can check both which timers fired and how often.
std::vector<UINT_PTR> Timers(const RecordingWindow& window) {
  std::vector<UINT_PTR> ids;
  for (const auto& m : window.messages)
    if (m.id == WM_TIMER) ids.push_back(m.wParam);
  return ids;
}

TEST(ManagerTimers, OwnCardHoverStartsAndStopsTheCardTimers) {
  testing_support::ScopedManualClock clock;
  Harness h;
  h.start(true);
  RecordingWindow& main = *h.main->window;

  (void)h.manager->HoverOwnCard(0, 0);  // leaving: hide after 300 ms
  (void)h.manager->HoverOwnCard(1, 0);  // entering again cancels the hiding
  clock->advance(300);
  // A hide timer left running from the first call would have fired within the same 300 ms and
  // added its id here.
  EXPECT_EQ(Timers(main), std::vector<UINT_PTR>{homedeck::CHomedeckMgr::kShowCardTimer});

  // Dropping the messages and killing the show timer gives the opposite order, enter then leave, a
  // fresh start.
  main.messages.clear();
  (void)main.KillTimer(homedeck::CHomedeckMgr::kShowCardTimer);
  (void)h.manager->HoverOwnCard(1, 0);
  (void)h.manager->HoverOwnCard(0, 0);  // leaving cancels the showing
  // Stopping at 299 and then adding 1 pins the hide delay to exactly 300 ms.
  clock->advance(299);
  EXPECT_TRUE(Timers(main).empty());
  clock->advance(1);
  EXPECT_EQ(Timers(main), std::vector<UINT_PTR>{homedeck::CHomedeckMgr::kHideCardTimer});

  (void)main.KillTimer(homedeck::CHomedeckMgr::kHideCardTimer);
  (void)h.manager->HoverOwnCard(0, 1);  // hide at once
  EXPECT_TRUE(h.main->calls.contains(u"HideCard"_s));
  // Hiding at once must leave no card timer behind that could show or hide the card later.
  EXPECT_EQ(clock->runningCount(), 0u);
}

TEST(ManagerTimers, AutoHideRunsTheDockingTimerUntilSwitchedOff) {
  testing_support::ScopedManualClock clock;
  Harness h;
  h.start(true);
  (void)h.manager->ApplyAutoHide(1);
  clock->advance(400);
  // Two ticks in 400 ms mean one every 200 ms. The extra parentheses keep the macro from splitting
  // the list at its comma.
  EXPECT_EQ(Timers(*h.main->window), (std::vector<UINT_PTR>{902, 902}));
  (void)h.manager->ApplyAutoHide(0);
  // Switching off also refits the window, so one that had slid away does not stay at the edge.
  EXPECT_EQ(h.main->calls.last(), u"FitDocked"_s);
  EXPECT_EQ(clock->runningCount(), 0u);
}

TEST(ManagerWindows, ForwardsToTheMainWindowOnce) {
  Harness h;
  h.start(true);
  // Starting signed in has already recorded calls, which would otherwise precede the expected
  // list.
  h.main->calls.clear();
  (void)h.manager->SetStatusLine(u"10000"_s);
  (void)h.manager->HideProgressPanel();
  (void)h.manager->ApplyTopMost(1);
  (void)h.manager->ApplyTopMost(0);
  (void)h.manager->RepaintContactList(2);
  (void)h.manager->RepaintContactList(3);
  (void)h.manager->ShowMessageManager(u"群列表"_s, 5);
  (void)h.manager->ShowOwnStockDialog(2);
  // Nine calls... eight forwarding requests give seven entries: repaint code 2 adds none and code
  // 3 adds one. The full comparison also fixes the order and rules out double forwarding.
  EXPECT_EQ(h.main->calls, (QStringList{u"Status 10000"_s, u"HideProgress"_s, u"TopMost on"_s, u"TopMost off"_s,
                                        u"Repaint"_s, u"MessageManager 群列表 5"_s, u"OwnStock 2"_s}));
}

// The harness is not signed in, so the call itself has to make the main window, show it and
// maximise it.
TEST(ManagerWindows, MaximizeShowsTheMainWindowMaximised) {
  Harness h;
  h.start();
  EXPECT_EQ(h.manager->MaximizeMainWindow(), S_OK);
  EXPECT_TRUE(h.mainVisible());
  EXPECT_TRUE(h.main->Window()->IsZoomed());
}

TEST(ManagerLogin, RegisterAndAccountSelectionReachTheLoginDialog) {
  Harness h;
  h.start();
  (void)h.manager->ShowRegister();
  (void)h.manager->SelectLoginAccount(u"trader01");
  // A null account name is accepted with S_OK but never reaches the dialog, so the list below has
  // a single SelectAccount entry.
  EXPECT_EQ(h.manager->SelectLoginAccount(nullptr), S_OK);
  EXPECT_EQ(h.login->calls, (QStringList{u"ShowRegister"_s, u"SelectAccount trader01"_s}));
}

}  // namespace
}  // namespace manager_test
