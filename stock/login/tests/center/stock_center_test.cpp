// The stock login through the Market and Rebuild tunnels against the fake stock servers: the
// outcomes of the tunnel replies, time-outs, failures before a tunnel request, broken
// connections and the automatic relogin on the hand-driven clock, and the pushes.
#include <QString>

#include "auto_relogin.h"
#include "common/vec_sink.h"
#include "interfaces/cs_receiver.h"
#include "port/messages.h"
#include "stock_center_fixture.h"
#include "stock_packets.h"
#include "testing/manual_clock.h"

namespace stock_test {
namespace {

using testing_support::runUntil;

// The plain successful login from end to end, with no own stocks, then heartbeats and a logout.
TEST_F(StockCenterTest, LoginThroughBothTunnelsGoesOnlineSubscribesTheIndexesAndSendsHeartbeats) {
  // Set up before the centre is made, so that the centre's timers run on this clock from the
  // start.
  testing_support::ScopedManualClock clock;
  server.setHeartbeatInterval(30);
  MakeCenter();
  EXPECT_EQ(center->Relogin(nullptr), E_FAIL);  // never logged in

  ComPtr<RecordingSink> sink;
  EXPECT_EQ(LoginAndWait(sink), std::vector<LONG>{CallbackResult::Success});
  EXPECT_FALSE(center->IsStockOffline());
  EXPECT_TRUE(center->IsInitDone());
  EXPECT_TRUE(center->IsLoginIdle());
  // A successful login leaves no automatic relogin pending; the tests of failed logins below
  // expect the opposite.
  EXPECT_TRUE(center->IsAutoReloginStopped());
  EXPECT_EQ(server.tunnels(FakeStockServer::Market), 1);
  EXPECT_EQ(server.tunnels(FakeStockServer::Rebuild), 1);
  EXPECT_EQ(server.lastTicket(FakeStockServer::Rebuild), QStringLiteral("stock-ticket"));
  EXPECT_EQ(reference->updates, 1);
  // With no own stocks, just the two market indexes are subscribed, and both go out with one
  // commit.
  EXPECT_EQ(market->subscriptions, (std::vector<std::pair<DWORD, BOOL>>{{1, TRUE}, {2, TRUE}}));
  EXPECT_EQ(market->commits, 1);
  // The centre is already online when the success is announced, and "end" closes the attempt.
  EXPECT_EQ(events->log, (std::vector<std::string>{"start", "status 0->1 0->0", "succeeded 1", "end"}));

  // One full heartbeat interval of 30 s, as set on the server above. The heartbeats travel over
  // real connections, so the event loop has to turn before the server has counted them.
  clock->advance(30000);
  ASSERT_TRUE(runUntil([&] {
    return server.heartbeats(FakeStockServer::Market) == 1 && server.heartbeats(FakeStockServer::Rebuild) == 1;
  }));

  // The logout takes effect within the call: the state and the event are checked without turning
  // the event loop.
  EXPECT_EQ(center->Logout(), S_OK);
  EXPECT_TRUE(center->IsStockOffline());
  EXPECT_EQ(events->log.back(), "status 1->0 0->0");
  clock->advance(60000);
  EXPECT_EQ(server.heartbeats(FakeStockServer::Market), 1);
}

// Login refuses to start while an attempt is running, but Relogin lets the caller join that
// attempt.
TEST_F(StockCenterTest, ACallerJoiningARunningLoginHearsItsOutcome) {
  MakeCenter();
  // Holding back the Market reply keeps the first attempt open while the second caller arrives.
  server.holdTunnelReplies(FakeStockServer::Market, true);
  auto first = RecordingSink::Make();
  auto second = RecordingSink::Make();
  ASSERT_EQ(center->Login(first->plain()), S_OK);
  EXPECT_EQ(center->Login(second->plain()), E_FAIL);
  EXPECT_EQ(center->Relogin(second->plain()), S_OK);
  // Waits until the request has reached the server, so that there is a reply to release.
  ASSERT_TRUE(runUntil([&] { return server.tunnels(FakeStockServer::Market) == 1; }));
  server.releaseTunnelReplies(FakeStockServer::Market);
  ASSERT_TRUE(runUntil([&] { return !first->codes.empty(); }));
  EXPECT_EQ(first->codes, std::vector<LONG>{CallbackResult::Success});
  // Exactly one code: the sink of the refused Login was not kept, and only the joining Relogin
  // counts.
  EXPECT_EQ(second->codes, std::vector<LONG>{CallbackResult::Success});
  // Joining opened no second tunnel.
  EXPECT_EQ(server.tunnels(FakeStockServer::Market), 1);
}

TEST_F(StockCenterTest, EachTunnelReplyEndsTheAttemptAsItsCodeSays) {
  // The centre adds this text to the server's prompt when Rebuild refuses; a prompt from Market is
  // passed on as it came.
  const QString rebuildSuffix = QString::fromUtf8("----CStockCenter::OnRecvReply_Rebuild：SKT_CREATE_TUNNEL返回失败！");
  struct Case {
    const char* name;
    FakeStockServer::Side side;
    DWORD code;
    LONG result;
    bool initialising;
    int referenceUpdates;
    int ticketUpdates;
    QString prompt;
  };
  // Code 206 still counts as a successful login but leaves the initialisation open, and only
  // Market's 206 asks for the reference data at once. Code 204 fails the login and asks for a new
  // ticket, while code 3 fails it without touching the ticket.
  const Case cases[] = {
      {"Market initialising", FakeStockServer::Market, 206, CallbackResult::Success, true, 1, 0, {}},
      {"Rebuild initialising", FakeStockServer::Rebuild, 206, CallbackResult::Success, true, 0, 0, {}},
      {"Market ticket refused", FakeStockServer::Market, 204, CallbackResult::ServerError, false, 0, 1,
       QStringLiteral("refused")},
      {"Rebuild ticket refused", FakeStockServer::Rebuild, 204, CallbackResult::ServerError, false, 0, 1,
       QStringLiteral("refused") + rebuildSuffix},
      {"Market refusal", FakeStockServer::Market, 3, CallbackResult::ServerError, false, 0, 0,
       QStringLiteral("refused")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so the counters and logs of the previous case are
    // cleared here.
    events->log.clear();
    reference->updates = 0;
    tickets->updates = 0;
    market->subscriptions.clear();
    // Both sides go back to accepting first, because the previous case may have left the other
    // side refusing.
    server.setTunnelReply(FakeStockServer::Market, 0);
    server.setTunnelReply(FakeStockServer::Rebuild, 0);
    server.setTunnelReply(c.side, c.code, c.code == 206 ? QString() : QStringLiteral("refused"));
    MakeCenter();
    ComPtr<RecordingSink> sink;
    EXPECT_EQ(LoginAndWait(sink), std::vector<LONG>{c.result});
    EXPECT_EQ(PromptOf(sink.get()), c.prompt);
    EXPECT_EQ(center->IsStockOffline(), c.result != CallbackResult::Success);
    // Being online and being initialised are separate: after a 206 the centre is online while
    // IsInitDone is false.
    EXPECT_EQ(center->IsInitDone(), !c.initialising);
    EXPECT_EQ(reference->updates, c.referenceUpdates);
    EXPECT_EQ(tickets->updates, c.ticketUpdates);
    // Own stocks are subscribed only after a first login outside the initialisation.
    EXPECT_TRUE(market->subscriptions.empty());
    // A refused login leaves the automatic relogin running.
    EXPECT_EQ(center->IsAutoReloginStopped(), c.result == CallbackResult::Success);
    EXPECT_EQ(events->log.back(), "end");
    // Ends the session and lets go of the centre, so that the next case begins with a new one that
    // has never logged in.
    center->Logout();
    center = nullptr;
  }
}

TEST_F(StockCenterTest, AnUnansweredTunnelRequestTimesOutTheAttempt) {
  struct Case {
    FakeStockServer::Side side;
    const char* prompt;
  };
  for (const Case& c : {Case{FakeStockServer::Market, "创建Market通道超时！"},
                        Case{FakeStockServer::Rebuild, "创建Rebuild通道超时！"}}) {
    SCOPED_TRACE(c.prompt);
    testing_support::ScopedManualClock clock;
    // Both holds are lifted before one is set, since the hold of the first case would otherwise
    // last. In the Rebuild case Market has to answer, or the attempt would never get as far as
    // Rebuild.
    server.holdTunnelReplies(FakeStockServer::Market, false);
    server.holdTunnelReplies(FakeStockServer::Rebuild, false);
    server.holdTunnelReplies(c.side, true);
    MakeCenter();
    auto sink = RecordingSink::Make();
    ASSERT_EQ(center->Login(sink->plain()), S_OK);
    // Simulated time moves in steps of one second, and the event loop turns briefly before each
    // step so that the real connections can make progress. The exact time-out is not fixed here,
    // only that it falls within 120 simulated seconds.
    for (int second = 0; second < 120 && sink->codes.empty(); ++second) {
      (void)runUntil([] { return false; }, 20);
      clock->advance(1000);
    }
    // A time-out is reported with the same code as a refusal; only the prompt tells which tunnel
    // was waited for.
    EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::ServerError});
    EXPECT_EQ(PromptOf(sink.get()), QString::fromUtf8(c.prompt));
    EXPECT_TRUE(center->IsStockOffline());
    EXPECT_FALSE(center->IsAutoReloginStopped());
    center = nullptr;
  }
}

// The connection manager of the core, refusing its processors from the `refuseFrom`th on.
class RefusingConnections final
    : public ComObject<RefusingConnections, SingleThreadCount, DispatchStub<IIMConnectionMgr>> {
 public:
  // `refuseFrom` counts from 1: with 3, the first two processors are real and the third and later
  // ones are refused.
  RefusingConnections(ComPtr<IIMConnectionMgr> real, int refuseFrom)
      : m_real(std::move(real)), m_refuseFrom(refuseFrom) {}
  HRESULT CreateCSProcessor(IIMCSProcessorForLogin** processor) override {
    // The counter rises before the comparison and on refused calls too, so once refusing starts it
    // never stops. Channels are not counted.
    return ++m_made >= m_refuseFrom ? E_FAIL : m_real->CreateCSProcessor(processor);
  }
  HRESULT CreateChannel(LONG type, IIMChannel** channel) override { return m_real->CreateChannel(type, channel); }

 private:
  ~RefusingConnections() = default;
  ComPtr<IIMConnectionMgr> m_real;
  int m_refuseFrom;
  int m_made = 0;
};

TEST_F(StockCenterTest, AnAttemptThatCannotSendItsTunnelRequestFailsWithAPrompt) {
  struct Case {
    const char* name;
    bool ticket;
    int refuseProcessorFrom;  // the centre's two, then Market's and Rebuild's connectors
    const char* prompt;
    int marketTunnels;
  };
  // The numbers follow the order in which processors are made. Refusing from the 3rd stops
  // Market's connector, so no tunnel is asked for; refusing from the 4th lets Market through and
  // stops Rebuild's, which leaves one Market tunnel. With 99 the limit is out of reach and the
  // missing ticket alone ends the attempt.
  const Case cases[] = {
      {"no ticket", false, 99, "取不到Stock票据！", 0},
      {"no Rebuild connector", true, 4, "Step2_LoginRebuild错误！", 1},
      {"no Market connector", true, 3, "Step1_LoginMarket错误！", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tickets->ticket = c.ticket ? QByteArrayLiteral("stock-ticket") : QByteArray();
    // A new wrapper for each case, because its count has to start from zero together with the new
    // centre.
    connections = RefusingConnections::Make(core.service<IIMConnectionMgr>(), c.refuseProcessorFrom);
    // The server's count runs on from case to case, so the check below compares the difference.
    // Rebuild's count can be compared with 0 directly, as no case gets that far.
    const int before = server.tunnels(FakeStockServer::Market);
    MakeCenter();
    ComPtr<RecordingSink> sink;
    EXPECT_EQ(LoginAndWait(sink), std::vector<LONG>{CallbackResult::ServerError});
    EXPECT_EQ(PromptOf(sink.get()), QString::fromUtf8(c.prompt));
    // The failed attempt is over and a new one could start; the relogin stays armed.
    EXPECT_TRUE(center->IsLoginIdle());
    EXPECT_FALSE(center->IsAutoReloginStopped());
    ASSERT_TRUE(runUntil([&] { return server.tunnels(FakeStockServer::Market) - before == c.marketTunnels; }));
    EXPECT_EQ(server.tunnels(FakeStockServer::Rebuild), 0);
    center = nullptr;
  }
}

TEST_F(StockCenterTest, ADroppedConnectionGoesOfflineAndRelogsInAfterTheDrawnDelays) {
  testing_support::ScopedManualClock clock;
  MakeCenter();
  ComPtr<RecordingSink> sink;
  ASSERT_EQ(LoginAndWait(sink), std::vector<LONG>{CallbackResult::Success});
  DWORD tick = 0;
  ASSERT_EQ(center->GetNextReloginTick(&tick), S_OK);
  // While the centre is online no attempt is due, and the tick holds this marker instead of a
  // time.
  EXPECT_EQ(tick, stock::CAutoRelogin::kNoneDue);

  // With the IM side offline the relogin cannot go ahead, so the delays can be watched without a
  // login in between.
  imOnline = false;
  events->log.clear();
  server.dropConnections(FakeStockServer::Market);
  ASSERT_TRUE(runUntil([&] { return center->IsStockOffline() == TRUE; }));
  EXPECT_EQ(events->log, std::vector<std::string>{"status 1->0 0->0"});
  EXPECT_FALSE(center->IsAutoReloginStopped());
  ASSERT_EQ(center->GetNextReloginTick(&tick), S_OK);
  // The tick is an absolute time, so the current one is subtracted. The result is exact, 6234 ms,
  // because the clock has not moved since the delay was drawn.
  EXPECT_EQ(tick - GetTickCount(), 5000u + 1234u);

  // Due while the IM side is offline (the one-second watch sees it within a second): only the
  // next, longer delay is drawn.
  clock->advance(6234 + 1000);
  ASSERT_EQ(center->GetNextReloginTick(&tick), S_OK);
  EXPECT_EQ(stock::CAutoRelogin::DelayOf(1, 1234), 12500u + 1234u);
  // The watch may have noticed the due time at any moment of the extra second, so up to 1000 ms of
  // the new delay may be gone: between 12734 and 13734 ms remain.
  EXPECT_GT(tick - GetTickCount(), 12500u + 1234u - 1000u);
  EXPECT_LE(tick - GetTickCount(), 12500u + 1234u);
  // Still only the tunnel of the first login: nothing was sent while the IM side was offline.
  EXPECT_EQ(server.tunnels(FakeStockServer::Market), 1);

  imOnline = true;
  // 14734 ms is past the longest possible remainder, so the second attempt falls due and now finds
  // the IM side online.
  clock->advance(12500 + 1234 + 1000);
  ASSERT_TRUE(runUntil([&] { return center->IsStockOffline() == FALSE; }));
  EXPECT_EQ(server.tunnels(FakeStockServer::Market), 2);
  EXPECT_TRUE(center->IsAutoReloginStopped());
  EXPECT_EQ(events->log.back(), "end");
  EXPECT_EQ(center->LoginSuccTimes(), 2);
}

TEST_F(StockCenterTest, ANetworkDropWhileOnlineLogsOutOnce) {
  testing_support::ScopedManualClock clock;
  MakeCenter();
  ComPtr<RecordingSink> sink;
  ASSERT_EQ(LoginAndWait(sink), std::vector<LONG>{CallbackResult::Success});
  // Keeps the automatic relogin from going ahead, which would add events of its own to the log.
  imOnline = false;
  networkUp = false;
  events->log.clear();
  // One period of the network check is enough to notice the loss. The connections themselves are
  // intact, so the logout comes from the check alone.
  clock->advance(stock::CTunnelKeeper::kDiagnosisMs);
  EXPECT_TRUE(center->IsStockOffline());
  EXPECT_FALSE(center->IsAutoReloginStopped());
  // Three more checks find the network still down and must not report the change again.
  clock->advance(3 * stock::CTunnelKeeper::kDiagnosisMs);
  EXPECT_EQ(events->log, std::vector<std::string>{"status 1->0 0->0"});
}

TEST_F(StockCenterTest, AHeartbeatThatCannotBeSentEndsTheConnection) {
  testing_support::ScopedManualClock clock;
  server.setHeartbeatInterval(30);
  MakeCenter();
  ComPtr<RecordingSink> sink;
  ASSERT_EQ(LoginAndWait(sink), std::vector<LONG>{CallbackResult::Success});
  // The closing goes unheard (no dispatch), so only the next heartbeat finds the tunnel gone.
  ASSERT_EQ(pushes->OnStop(), S_OK);
  server.dropConnections(FakeStockServer::Rebuild);
  (void)runUntil([] { return false; }, 300);
  // The centre still believes it is online, which shows that the closing was not heard.
  EXPECT_FALSE(center->IsStockOffline());
  events->log.clear();
  // The heartbeat falls due and cannot be sent on Rebuild. Losing that one tunnel takes the whole
  // centre offline, although Market's connection was not dropped.
  clock->advance(30000);
  EXPECT_TRUE(center->IsStockOffline());
  EXPECT_EQ(events->log, std::vector<std::string>{"status 1->0 0->0"});
  EXPECT_FALSE(center->IsAutoReloginStopped());
}

TEST_F(StockCenterTest, TheNetworksReturnMovesTheNextReloginAttemptNear) {
  testing_support::ScopedManualClock clock;
  // A refused login is the starting point, because it leaves the automatic relogin running.
  server.setTunnelReply(FakeStockServer::Market, 3, QStringLiteral("closed"));
  MakeCenter();
  ComPtr<RecordingSink> sink;
  ASSERT_EQ(LoginAndWait(sink), std::vector<LONG>{CallbackResult::ServerError});
  imOnline = false;
  networkUp = false;
  // Lets the check see the network down once; only then is its return a change.
  clock->advance(stock::CTunnelKeeper::kDiagnosisMs);
  clock->advance(20000);  // one attempt passed: the next is 12.5 s or more away
  DWORD tick = 0;
  ASSERT_EQ(center->GetNextReloginTick(&tick), S_OK);
  // Makes sure that the next attempt is far off, so that the shorter time below must come from the
  // network's return.
  EXPECT_GT(tick - GetTickCount(), 10000u);

  networkUp = true;
  clock->advance(stock::CTunnelKeeper::kDiagnosisMs);
  ASSERT_EQ(center->GetNextReloginTick(&tick), S_OK);
  EXPECT_LE(tick - GetTickCount(), 5000u + 1234u);
  // The return may be noticed at any point of the period, so the first delay of 6234 ms can
  // already have run for up to kDiagnosisMs.
  EXPECT_GE(tick - GetTickCount(), 5000u + 1234u - stock::CTunnelKeeper::kDiagnosisMs);
}

TEST(AutoReloginDelay, GrowsByHalfTheBaseAndStopsAtTenMinutes) {
  struct Case {
    int attempt;
    int r;
    DWORD delay;
  };
  // The rows fit a base of 5000 ms plus 7500 ms per attempt, with the draw's absolute value modulo
  // that base added and 600000 ms as the limit. Attempt 4 has the base 35000, and 35000 + 32767 =
  // 67767; for attempt 0 a draw of 5000 wraps to 0 and adds nothing; attempt 100 would have the
  // base 755000 and is cut to the limit.
  const Case cases[] = {
      {0, 0, 5000},  {0, 4999, 9999},   {0, 5000, 5000},      {1, 1234, 13734},
      {3, 0, 27500}, {4, 32767, 67767}, {100, 32767, 600000}, {0, -1234, 6234},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stock::CAutoRelogin::DelayOf(c.attempt, c.r), c.delay) << c.attempt << ' ' << c.r;
}

TEST_F(StockCenterTest, WhileTheServersInitialiseTheReferenceDataIsAskedForUntilItIsUpdated) {
  testing_support::ScopedManualClock clock;
  server.setTunnelReply(FakeStockServer::Rebuild, 206);
  MakeCenter();
  ComPtr<RecordingSink> sink;
  ASSERT_EQ(LoginAndWait(sink), std::vector<LONG>{CallbackResult::Success});
  ASSERT_FALSE(center->IsInitDone());
  // Rebuild's 206 does not ask for the reference data at once; the first request comes from the
  // timer.
  EXPECT_EQ(reference->updates, 0);
  // The interval is drawn once: 60 s plus 1234 mod 60, within the timer service's tick.
  EXPECT_EQ(center->StartAutoUpdateReference(), E_FAIL);
  // 1234 mod 60 is 34, so the interval is 94 s. The steps below check at 93 s that nothing was
  // asked, at 95 s that the first request was made, and at 190 s the second one, due at 188 s.
  constexpr UINT kIntervalMs = (60 + 1234 % 60) * 1000;
  clock->advance(kIntervalMs - 1000);
  EXPECT_EQ(reference->updates, 0);
  clock->advance(2000);
  EXPECT_EQ(reference->updates, 1);
  clock->advance(kIntervalMs + 1000);
  EXPECT_EQ(reference->updates, 2);

  events->log.clear();
  // Plays the part of the reference data and tells each registered listener that an update has
  // arrived; the centre is one of them.
  for (IStockReferenceEvent* listener : CVecSink<IStockReferenceEvent>())
    (void)listener->OnReferenceUpdated(FALSE, nullptr);
  EXPECT_TRUE(center->IsInitDone());
  EXPECT_EQ(events->log, std::vector<std::string>{"status 1->1 1->0"});
  // Five minutes cover three more intervals of 94 s, so a timer that was still running would show.
  clock->advance(5 * 60 * 1000);
  EXPECT_EQ(reference->updates, 2);
}

TEST_F(StockCenterTest, OwnStocksAreSubscribedAfterTheFirstLoginAndFollowTheirFolders) {
  // Market type 0x1200 is index 2, 0x1100 index 1; 0x1101 is unknown and skipped.
  selfStocks->marketTypes = {0x1200, 0x1101};
  MakeCenter();
  ComPtr<RecordingSink> sink;
  ASSERT_EQ(LoginAndWait(sink), std::vector<LONG>{CallbackResult::Success});
  // The own stock's index 2 comes first, then the two market indexes. Index 2 appears twice
  // because the fake records each call, and one commit covers them together.
  EXPECT_EQ(market->subscriptions, (std::vector<std::pair<DWORD, BOOL>>{{2, TRUE}, {1, TRUE}, {2, TRUE}}));
  EXPECT_EQ(market->commits, 1);

  market->subscriptions.clear();
  // The folder still holds 0x1200 but not 0x1100. Of the changed keys, index 2 is therefore
  // subscribed and index 1 unsubscribed, while 0x1101 has no index and is passed over.
  const ComPtr<IBaseArray> changed = FakeSelfStocks::KeysOf({0x1200, 0x1100, 0x1101});
  for (ISelfStockListEvent* listener : CVecSink<ISelfStockListEvent>())
    (void)listener->OnSelfStockChanged(1, changed.get());
  EXPECT_EQ(market->subscriptions, (std::vector<std::pair<DWORD, BOOL>>{{2, TRUE}, {1, FALSE}}));
  EXPECT_EQ(market->commits, 2);
}

TEST_F(StockCenterTest, MarketPushesReachTheirServiceUnlessTheServersInitialise) {
  MakeCenter();
  ComPtr<RecordingSink> sink;
  ASSERT_EQ(LoginAndWait(sink), std::vector<LONG>{CallbackResult::Success});
  server.push(FakeStockServer::Market, stock::kMarketDataPush, QByteArrayLiteral("one"));
  ASSERT_TRUE(runUntil([&] { return market->pushes.size() == 1; }));
  EXPECT_EQ(market->pushes[0], QByteArrayLiteral("one"));

  events->log.clear();
  server.push(FakeStockServer::Market, stock::MKT_NOTIFY_INIT, {});
  ASSERT_TRUE(runUntil([&] { return center->IsInitDone() == FALSE; }));
  // The notice changes only the initialisation flag; the centre stays online.
  EXPECT_EQ(events->log, std::vector<std::string>{"status 1->1 0->1"});
  server.push(FakeStockServer::Market, stock::MKT_NOTIFY_INIT, {});  // a second notice changes nothing
  server.push(FakeStockServer::Market, stock::kMarketDataPush, QByteArrayLiteral("dropped"));
  server.push(FakeStockServer::Rebuild, stock::kMarketDataPush, QByteArrayLiteral("rebuild"));
  (void)runUntil([] { return false; }, 300);
  // The event loop has had time to deliver the pushes sent during the initialisation, and neither
  // reached the market service.
  EXPECT_EQ(market->pushes.size(), 1u);
  EXPECT_EQ(events->log.size(), 1u);

  // Ends the initialisation by hand; from here on market pushes are delivered again.
  ASSERT_EQ(center->InternalOnMarketInitFinished(), S_OK);
  server.push(FakeStockServer::Market, stock::kMarketDataPush, QByteArrayLiteral("two"));
  ASSERT_TRUE(runUntil([&] { return market->pushes.size() == 2; }));

  // After the dispatch stopped, pushes and closings are swallowed.
  ASSERT_EQ(pushes->OnStop(), S_OK);
  server.push(FakeStockServer::Market, stock::kMarketDataPush, QByteArrayLiteral("late"));
  server.dropConnections(FakeStockServer::Market);
  (void)runUntil([] { return false; }, 300);
  EXPECT_EQ(market->pushes.size(), 2u);
  // The closing also arrives through the dispatch, so once that has stopped the centre does not
  // learn of it.
  EXPECT_FALSE(center->IsStockOffline());
}

TEST_F(StockCenterTest, TheOwnStockPushRefreshesTheListsEvenOffline) {
  MakeCenter();
  ComPtr<IUnknown> provider;
  // The receiver is taken from the centre and called directly, so no login and no server are
  // needed.
  ASSERT_EQ(center->GetExtension(uuidof<ICSReceiverSink>(), GUID{}, nullptr, provider.Put()), S_OK);
  ComPtr<ICSReceiverSink> receiver;
  ASSERT_EQ(provider.As(receiver), S_OK);
  CBuffer body("x", 1);
  // An unknown push code is accepted with S_OK and has no effect.
  EXPECT_EQ(receiver->OnReceive(0xFF22, nullptr, body.GetBuffer()), S_OK);
  EXPECT_EQ(selfStocks->updates, 0);
  EXPECT_EQ(receiver->OnReceive(stock::kSelfStockChangedPush, nullptr, body.GetBuffer()), S_OK);
  EXPECT_EQ(selfStocks->updates, 1);
  // The centre offers itself as a receiver only; it listens to no login events and refuses that
  // interface.
  EXPECT_EQ(center->GetExtension(uuidof<IStockLoginEvent>(), GUID{}, nullptr, provider.Put()), E_NOINTERFACE);
}

}  // namespace
}  // namespace stock_test
