// The ordered exit, a second exit, and what other modules ask of the exit flow.
#include <gtest/gtest.h>

#include "frame/exit_flow.h"
#include "frame_fakes.h"
#include "port/messages.h"
#include "testing/event_loop.h"

namespace {

using namespace frame_fakes;
using sundrix::CExitFlow;

// All four services write to one journal, so their order relative to each other can be compared,
// not just the calls of each one.
struct ExitFixture : ::testing::Test {
  ExitFixture() {
    services.add<IHomedeckMgr>(FakeHomedeck::Make(&journal).get());
    services.add<ITrayMgr>(JournaledTray(&journal).get());
    services.add<IIMCenter>(JournaledCentre(&journal).get());
    services.add<IIMRegistry>(FakeRegistry::Make(&journal).get());
    auto environment = services.environment();
    // Quits are counted instead of ending the loop the tests run in.
    environment.postQuit = [this] { ++quits; };
    flow->SetEnvironment(environment);
  }

  // The fakes keep plain pointers to this journal. Being declared before services and flow, it is
  // destroyed after them.
  Journal journal;
  int quits = 0;
  FakeServices services;
  ComPtr<CExitFlow> flow = CExitFlow::Make();
};

TEST_F(ExitFixture, ExitHidesRemovesTheTrayLogsOutClosesTheRegistryAndQuitsTwice) {
  DWORD exiting = 7;
  ASSERT_EQ(flow->IsExiting(&exiting), S_OK);
  EXPECT_EQ(exiting, 0u);

  EXPECT_EQ(flow->Exit(), S_OK);
  const Journal order = {u"homedeck.Reserved0(0)"_s, u"homedeck.HideAllWindows"_s, u"tray.RemoveTrayIcon"_s,
                         u"centre.Logout(8)"_s, u"registry.SaveAllDomains"_s};
  EXPECT_EQ(journal, order);
  // Only the immediate quit has arrived by now; the repeated one needs the event loop to run.
  EXPECT_EQ(quits, 1);
  ASSERT_EQ(flow->IsExiting(&exiting), S_OK);
  EXPECT_EQ(exiting, 1u);
  // The quit is posted again shortly after, for a loop that ran inside a modal one.
  EXPECT_TRUE(testing_support::runUntil([&] { return quits == 2; }));

  // A second exit only ends the message loop again.
  EXPECT_EQ(flow->Exit(), S_OK);
  // An unchanged journal shows that no service was called a second time, while the quit is again
  // posted at once and once more later, taking the count from 2 to 4.
  EXPECT_EQ(journal, order);
  EXPECT_EQ(quits, 3);
  EXPECT_TRUE(testing_support::runUntil([&] { return quits == 4; }));
}

// The environment with an empty table replaces the one from the fixture. Each step has to pass
// over its missing service, because the quit at the end must still be posted.
TEST_F(ExitFixture, ExitGoesThroughEveryStepWhenServicesAreMissing) {
  FakeServices none;
  auto environment = none.environment();
  environment.postQuit = [this] { ++quits; };
  flow->SetEnvironment(environment);
  EXPECT_EQ(flow->Exit(), S_OK);
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(journal.isEmpty());
}

LRESULT IdleProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST_F(ExitFixture, TheMainWindowIsInvalidOnceItIsGone) {
  DWORD invalid = 7;
  // Without a stored window the call succeeds with S_FALSE and writes 0, replacing the 7 put there
  // beforehand.
  EXPECT_EQ(flow->IsHomedeckInvalid(&invalid), S_FALSE);  // no window stored yet
  EXPECT_EQ(invalid, 0u);
  EXPECT_EQ(flow->IsHomedeckInvalid(nullptr), E_INVALIDARG);
  EXPECT_EQ(flow->IsExiting(nullptr), E_INVALIDARG);

  const HWND window = CreateMessageWindow(u"HomedeckStandIn", IdleProc);
  ASSERT_TRUE(window);
  EXPECT_EQ(flow->SetHomedeckWnd(window), S_OK);
  EXPECT_EQ(flow->IsHomedeckInvalid(&invalid), S_OK);
  EXPECT_EQ(invalid, 0u);
  // The flow is not told about the destruction. It must find out from the stored handle when it is
  // asked.
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_EQ(flow->IsHomedeckInvalid(&invalid), S_OK);
  EXPECT_EQ(invalid, 1u);
}

}  // namespace
