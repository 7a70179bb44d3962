// The steps after a login: which run at once, which are deferred, and which run only once per
// account.
#include <gtest/gtest.h>

#include "frame/post_login_flow.h"
#include "frame_fakes.h"

namespace {

using namespace frame_fakes;
using sundrix::CPostLoginFlow;
using sundrix::PostLoginSteps;
using Steps = std::vector<UINT>;

Steps AllBut(std::initializer_list<UINT> left) {
  Steps steps;
  for (UINT step = 0; step < PostLoginSteps::kCount; ++step)
    if (std::find(left.begin(), left.end(), step) == left.end()) steps.push_back(step);
  return steps;
}

TEST(PostLoginSteps, OnceStepsRunOncePerAccountAndReloginsRunOnlyThem) {
  struct Login {
    DWORD account;
    bool relogin;
    Steps expected;
  };
  const Login logins[] = {
      {1001, false, AllBut({})},         // first login of the process
      {1001, true, {}},                  // re-login after a lost connection
      {1001, false, AllBut({2, 3, 9})},  // a second login of the same account
      {2002, false, AllBut({})},         // another account in the same process starts afresh
      {3003, true, {2, 3}},              // a re-login as the first login of an account
      {3003, false, AllBut({2, 3})},
      {3003, true, {}},
  };
  PostLoginSteps steps;
  for (const Login& login : logins) {
    const Steps selected = steps.Select(login.account, login.relogin);
    EXPECT_EQ(selected, login.expected) << login.account << (login.relogin ? " re-login" : " fresh login");
    for (const UINT step : selected) steps.MarkStarted(login.account, step);
  }
}

// A flow with the services of the steps it is tested on.
struct FlowFixture : ::testing::Test {
  FlowFixture() {
    services.add<IIMTaskScheduler>(scheduler.get());
    services.add<IStockCenter>(stockCentre.get());
    services.add<ISelfStockMgr>(ComPtr<FakeSelfStocks>(FakeSelfStocks::Make(&journal)).get());
    services.add<IHotKeyMgr>(ComPtr<FakeHotKeys>(FakeHotKeys::Make(&journal)).get());
    services.add<IHomedeckMgr>(FakeHomedeck::Make(&journal).get());
    services.add<ISelfStkRank>(FakeRanking::Make(&journal).get());
    flow->SetEnvironment(services.environment(account));
  }
  void setAccount(DWORD uin) {
    account = uin;
    flow->SetEnvironment(services.environment(account));
  }
  // The deferred steps as (step, delay), in the order they were handed over.
  std::vector<std::pair<UINT, LONG>> deferred() const {
    std::vector<std::pair<UINT, LONG>> tasks;
    for (const auto& task : scheduler->tasks) tasks.emplace_back(task.id, task.delay);
    return tasks;
  }

  Journal journal;
  DWORD account = 1001;
  FakeServices services;
  ComPtr<FakeScheduler> scheduler = FakeScheduler::Make();
  ComPtr<FakeStockCentre> stockCentre = FakeStockCentre::Make(&journal);
  ComPtr<CPostLoginFlow> flow = CPostLoginFlow::Make();
};

TEST_F(FlowFixture, AFreshLoginRunsTheImmediateStepsAndDefersTheOthers) {
  ASSERT_EQ(flow->OnLoginSucc(0, 1), S_OK);
  EXPECT_EQ(journal, (Journal{u"stock.Login"_s, u"stocks.UpdateAllSelfStock"_s, u"hotkeys.RegisterHotKeys"_s}));
  const std::vector<std::pair<UINT, LONG>> expected = {{2, 500},   {8, 500},  {9, 1000}, {10, 30000},
                                                       {11, 2000}, {12, 500}, {13, 500}, {14, 500}};
  EXPECT_EQ(deferred(), expected);

  // The scheduler calls the flow back with the step number.
  journal.clear();
  ASSERT_EQ(scheduler->tasks[0].sink->OnTimer(2), S_OK);
  ASSERT_EQ(scheduler->tasks[4].sink->OnTimer(11), S_OK);
  EXPECT_EQ(journal,
            (Journal{u"homedeck.EnterMainWindow"_s, u"homedeck.Reserved0(1)"_s, u"ranking.UpdateSelfStkRank(1)"_s}));
  EXPECT_EQ(scheduler->tasks[0].sink->OnTimer(15), E_FAIL);
}

TEST_F(FlowFixture, TasksTheSchedulerKeepsAfterTheFlowHasGoneDoNothing) {
  ASSERT_EQ(flow->OnLoginSucc(0, 1), S_OK);
  ASSERT_FALSE(scheduler->tasks.empty());
  journal.clear();
  flow.reset();
  EXPECT_EQ(scheduler->tasks[0].sink->OnTimer(2), S_OK);
  EXPECT_TRUE(journal.isEmpty());
}

TEST_F(FlowFixture, ASecondAccountGetsTheMainWindowAndHotKeysAgain) {
  ASSERT_EQ(flow->OnLoginSucc(0, 1), S_OK);
  journal.clear();
  scheduler->tasks.clear();
  ASSERT_EQ(flow->OnLoginSucc(1, 2), S_OK);  // the same account back after a lost connection
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_TRUE(scheduler->tasks.empty());

  setAccount(2002);
  ASSERT_EQ(flow->OnLoginSucc(0, 3), S_OK);
  EXPECT_TRUE(journal.contains(u"hotkeys.RegisterHotKeys"_s));
  EXPECT_EQ(deferred().front(), (std::pair<UINT, LONG>{2, 500}));
}

TEST_F(FlowFixture, AStockCentreAlreadyOnlineIsNotLoggedInAgain) {
  stockCentre->offline = FALSE;
  ASSERT_EQ(flow->RunStep(0), S_OK);
  EXPECT_TRUE(journal.isEmpty());
}

TEST_F(FlowFixture, WithoutTheSchedulerNothingRunsAndNothingIsMarked) {
  FakeServices empty;
  flow->SetEnvironment(empty.environment(account));
  EXPECT_EQ(flow->OnLoginSucc(0, 1), E_FAIL);
  EXPECT_TRUE(journal.isEmpty());

  flow->SetEnvironment(services.environment(account));
  ASSERT_EQ(flow->OnLoginSucc(1, 2), S_OK);  // the once steps have not run yet
  EXPECT_EQ(journal, (Journal{u"hotkeys.RegisterHotKeys"_s}));
  EXPECT_EQ(deferred(), (std::vector<std::pair<UINT, LONG>>{{2, 500}}));
}

TEST_F(FlowFixture, ARunOnceStepTheSchedulerRefusedIsHandedOverAgainAtTheNextLogin) {
  scheduler->answer = E_OUTOFMEMORY;
  ASSERT_EQ(flow->OnLoginSucc(0, 1), S_OK);
  ASSERT_TRUE(scheduler->tasks.empty());
  EXPECT_EQ(journal, (Journal{u"stock.Login"_s, u"stocks.UpdateAllSelfStock"_s, u"hotkeys.RegisterHotKeys"_s}));

  // The same account back after a lost connection: the main window is still due, the hot keys ran.
  scheduler->answer = S_OK;
  journal.clear();
  ASSERT_EQ(flow->OnLoginSucc(1, 2), S_OK);
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_EQ(deferred(), (std::vector<std::pair<UINT, LONG>>{{2, 500}}));
  // Accepted now: not handed over a third time.
  scheduler->tasks.clear();
  ASSERT_EQ(flow->OnLoginSucc(1, 3), S_OK);
  EXPECT_TRUE(scheduler->tasks.empty());
}

TEST_F(FlowFixture, HandsOutItsLoginSinkForTheLoginEventsOnly) {
  ComPtr<IUnknown> provider;
  ASSERT_EQ(flow->GetExtension(uuidof<IIMLoginEventSink>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  EXPECT_TRUE(provider.As<IIMLoginEventSink>());
  EXPECT_EQ(flow->GetExtension(uuidof<ITimerSink>(), GUID_NULL, nullptr, provider.Put()), E_NOINTERFACE);
  EXPECT_FALSE(provider);
}

TEST_F(FlowFixture, ArrivedInformationRefreshesHeadsAndLetsTheMainWindowArrangeFolders) {
  EXPECT_EQ(flow->OnBuddyInfoArrived(0, nullptr), E_FAIL);  // no custom-head service: nothing else happens
  EXPECT_TRUE(journal.isEmpty());

  services.add<ICustomHeadMgr>(FakeCustomHeads::Make(&journal).get());
  DWORD recorded = 0;
  auto environment = services.environment(account);
  environment.recordAccount = [&](DWORD uin) { recorded = uin; };
  flow->SetEnvironment(environment);
  EXPECT_EQ(flow->OnOwnInfoArrived(0, 0, nullptr), S_OK);
  EXPECT_EQ(recorded, account);
  EXPECT_EQ(flow->OnBuddyInfoArrived(0, nullptr), S_OK);
  EXPECT_EQ(journal,
            (Journal{u"heads.UpdateSelfHead(1)"_s, u"heads.UpdateAllHeads"_s, u"homedeck.ExpandDefaultFolders"_s}));
}

}  // namespace
