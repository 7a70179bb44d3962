// Setting a smart channel up and connecting it: the configuration checks, the listening
// connectors, which types are requested when, and what each failed request leads to.
#include "shared/buffer.h"
#include "smart_channel_fixture.h"

namespace {

using namespace smart_test;
namespace St = SmartChannelState;

// Adds nothing of its own. gtest builds a new fixture for each test, so the manager,
// configuration, user and clock all start fresh.
class SmartChannelConnectTest : public SmartChannelTest {};

// Turns each report into one line of text, so a test can compare the connector id, the size and
// the number of reports in a single check.
class SetupSink final : public ComObject<SetupSink, SingleThreadCount, ISmartChannelSetupSink> {
 public:
  HRESULT OnConnectorInfo(WORD connectorId, IBuffer* bindInfo) override {
    // Starts at zero because the result of GetSize is ignored: a failed call would show up as "0
    // bytes" in the recorded line.
    DWORD size = 0;
    (void)bindInfo->GetSize(&size);
    calls.push_back("connector " + std::to_string(connectorId) + ", " + std::to_string(size) + " bytes");
    return S_OK;
  }
  Lines calls;

 private:
  ~SetupSink() override = default;
};

// Uses the factory instead of the fixture, so there is neither a configuration nor a manager here,
// and both Connect and Send must be refused.
TEST(SmartChannelCreationTest, ANewSmartChannelIsInitialWithBothInterfaces) {
  ComPtr<ISmartChannelSetup> setup;
  ASSERT_EQ(CreateSmartChannel(setup.Put()), S_OK);
  const auto data = setup.As<ISmartChannel>();
  ASSERT_TRUE(data);
  int state = -1;
  EXPECT_EQ(data->GetState(&state), S_OK);
  EXPECT_EQ(state, St::kInitial);
  EXPECT_EQ(data->GetState(nullptr), E_INVALIDARG);
  EXPECT_EQ(setup->Connect(), E_ACCESSDENIED);
  EXPECT_EQ(data->Send(nullptr, nullptr, 0), E_ACCESSDENIED);
}

// Adds one missing piece at a time to the same configuration. A failed SetConfig must leave the
// smart channel able to take another one, or the later calls could not get further.
TEST_F(SmartChannelConnectTest, SetConfigChecksTheConfigurationOnceAndRegisters) {
  EXPECT_EQ(smart->SetConfig(nullptr), E_INVALIDARG);
  // No session id yet.
  EXPECT_EQ(smart->SetConfig(config.get()), E_INVALIDARG);
  (void)config->SetSessionId(kSession);
  (void)config->SetActive(TRUE);
  // No creational strategy, then an empty one.
  EXPECT_EQ(smart->SetConfig(config.get()), E_FAIL);
  (void)config->SetCreationalConfig(StrategyArray({}).get());
  EXPECT_EQ(smart->SetConfig(config.get()), E_FAIL);
  // The active side also needs its switch strategy.
  (void)config->SetCreationalConfig(StrategyArray({{2, 0, 0}}).get());
  EXPECT_EQ(smart->SetConfig(config.get()), E_FAIL);
  (void)config->SetSwitchConfig(StrategyArray({{2, 0, 0}}).get());
  manager->registerResult = E_FAIL;
  EXPECT_EQ(smart->SetConfig(config.get()), E_FAIL);
  // Five calls failed before this one, yet the manager was asked once: the configuration is
  // checked in full before registering.
  EXPECT_EQ(manager->calls, Lines{"register"});

  manager->registerResult = S_OK;
  EXPECT_EQ(smart->SetConfig(config.get()), S_OK);
  // A failed registration may be repeated, a successful one may not. The refused call also never
  // reaches the manager, so the list below stays at two entries.
  EXPECT_EQ(smart->SetConfig(config.get()), E_ACCESSDENIED);
  EXPECT_EQ(manager->calls, (Lines{"register", "register"}));
}

// The same manager failure has two meanings. For connector 0 it gives S_FALSE, and the caller can
// go on without listeners; for a given connector such as 4 it is a real failure. The call before
// Configure is denied without reaching the manager, hence three "precreate" lines for four calls.
TEST_F(SmartChannelConnectTest, PreConnectAsksTheManagerForListenersOrThePeersConnector) {
  EXPECT_EQ(smart->PreConnect(0, nullptr), E_ACCESSDENIED);
  Configure(true, {{2, 0, 0}}, {{2, 0, 0}});

  EXPECT_EQ(smart->PreConnect(0, nullptr), S_OK);
  manager->preCreateResult = E_FAIL;
  EXPECT_EQ(smart->PreConnect(0, nullptr), S_FALSE) << "nothing prepared: the request goes out at once";
  EXPECT_EQ(smart->PreConnect(4, nullptr), E_FAIL);
  EXPECT_EQ(manager->calls, (Lines{"register", "precreate 0", "precreate 0", "precreate 4"}));
}

TEST_F(SmartChannelConnectTest, ConnectorInfoGoesToTheSetUpSinkOnlyWhenReady) {
  Configure(true, {{2, 0, 0}}, {{2, 0, 0}});
  // Builds a complete notice in which only the result varies, so a refusal below can come only
  // from that result or from the absent sink.
  const auto info = [](DWORD result) {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    (void)data->SetDword(LongCnnKey::kNoticeResult, result);
    (void)data->SetWord(LongCnnKey::kNoticeConnectorId, 128);
    CBuffer bytes("12345", 5);
    (void)data->SetMem(LongCnnKey::kNoticeBindInfo, bytes.GetBuffer());
    return data;
  };
  EXPECT_EQ(manager->Call(ChnMgrCallbackCode::kConnectorInfo, info(kConnectorInfoReady).get()), E_FAIL)
      << "no set-up sink";

  const auto sink = SetupSink::Make();
  const auto other = SetupSink::Make();
  EXPECT_EQ(smart->AdviseSetupSink(sink.get()), S_OK);
  // One sink at a time: the second is turned away and the first keeps its place, as the recorded
  // line at the end shows.
  EXPECT_EQ(smart->AdviseSetupSink(other.get()), E_ACCESSDENIED);
  EXPECT_EQ(manager->Call(ChnMgrCallbackCode::kConnectorInfo, info(1).get()), E_INVALIDARG);
  EXPECT_EQ(manager->Call(ChnMgrCallbackCode::kConnectorInfo, info(kConnectorInfoReady).get()), S_OK);
  // A single line also proves that the notice with result 1 was not passed on.
  EXPECT_EQ(sink->calls, Lines{"connector 128, 5 bytes"});
}

// Changes the configuration object after SetConfig took it. The smart channel sees the new values,
// so it reads the shared object at each Connect and keeps no early copy of these two flags.
TEST_F(SmartChannelConnectTest, ConnectIsOnlyForTheHandShakedActiveSideOnce) {
  EXPECT_EQ(smart->Connect(), E_ACCESSDENIED);
  Configure(false, {{2, 0, 0}});
  EXPECT_EQ(smart->Connect(), E_ACCESSDENIED) << "the passive side never requests";
  (void)config->SetActive(TRUE);
  (void)config->SetHandShaked(FALSE);
  EXPECT_EQ(smart->Connect(), E_ACCESSDENIED);
  (void)config->SetHandShaked(TRUE);
  EXPECT_EQ(smart->Connect(), S_OK);
  EXPECT_EQ(State(), St::kConnecting);
  EXPECT_EQ(smart->Connect(), E_ACCESSDENIED);
  // Five calls of Connect, but one request: the refused ones ask the manager for nothing.
  EXPECT_EQ(manager->requests, std::vector<DWORD>{2});
}

// Which types are requested at once and which after their delay.
TEST_F(SmartChannelConnectTest, TypesAreRequestedByTheirDelays) {
  // The strategy goes in, atOnce is the request list right after Connect, and afterThat is the
  // whole list, not just the additions, once laterMs have passed.
  struct Case {
    const char* name;
    std::vector<Entry> strategy;
    std::vector<DWORD> atOnce;
    UINT laterMs;
    std::vector<DWORD> afterThat;
  };
  // Delays count from the smallest one. In the second case 2000 is taken off each, so types 2 and
  // 1 go at once and type 4 follows after 5000 - 2000 = 3000 ms. In the third case no type has a
  // delay, so the level with priority 1 is requested and type 8 with priority 2 is left out.
  const Case cases[] = {
      {"delays 0, on demand and 3000", {{2, 0, 0}, {8, 2, kOnDemand}, {4, 1, 3000}}, {2}, 3000, {2, 4}},
      {"smallest delay 2000", {{4, 1, 5000}, {2, 0, 2000}, {1, 0, 2000}}, {2, 1}, 3000, {2, 1, 4}},
      {"only on demand: the best level",
       {{8, 2, kOnDemand}, {1, 1, kOnDemand}, {2, 1, kOnDemand}},
       {1, 2},
       60000,
       {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Connect works once per smart channel, so each case needs a new one. The manager is shared:
    // registering replaces its call-back, and its request list is cleared by hand.
    smart = CSmartChannel::Create(
        [held = manager](REFIID riid, void** service) -> HRESULT { return held->QueryInterface(riid, service); });
    config = CLongConnectionConfig::Make();
    manager->requests.clear();
    Configure(true, c.strategy, c.strategy);
    ASSERT_EQ(smart->Connect(), S_OK);
    EXPECT_EQ(manager->requests, c.atOnce);
    // Stops one millisecond short, at 2999 of 3000, to show that the timer does not fire early;
    // the next step of 1 ms makes it due.
    clock->advance(c.laterMs - 1);
    EXPECT_EQ(manager->requests, c.atOnce);
    clock->advance(1);
    EXPECT_EQ(manager->requests, c.afterThat);
    clock->advance(60000);
    EXPECT_EQ(manager->requests, c.afterThat) << "an on-demand type waits for a failure";
    (void)smart->Close();
  }
}

TEST_F(SmartChannelConnectTest, ConnectFailsWhenNoRequestGetsUnderWay) {
  Configure(true, {{2, 0, 0}, {4, 1, 500}, {8, 2, kOnDemand}});
  // The fake records a type before refusing it, so the list below shows attempts. The clock never
  // moves: all three are made within Connect.
  manager->refused = {2, 4, 8};
  EXPECT_EQ(smart->Connect(), E_FAIL);
  // Every pass was tried: delay 0, delay 500, then the on-demand type.
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{2, 4, 8}));
}

// Code 2 walks the creational levels: a delayed type of the next level is asked for at
// once, then the on-demand one, and past the last level the smart channel closes.
TEST_F(SmartChannelConnectTest, FailedTypesMoveTheRequestsDownTheLevelsUntilClosing) {
  Configure(true, {{2, 0, 0}, {1, 0, 0}, {4, 1, 3000}, {8, 2, kOnDemand}});
  ASSERT_EQ(smart->Connect(), S_OK);
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{2, 1}));

  // A failure report for a type with no open request is rejected and must not move the requests to
  // another level.
  EXPECT_EQ(manager->Fail(4), E_FAIL) << "type 4 was not requested";
  EXPECT_EQ(manager->Fail(2), S_OK);
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{2, 1})) << "type 1 of the same level is still running";
  EXPECT_EQ(manager->Fail(1), S_OK);
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{2, 1, 4})) << "the delayed level is asked for at once";
  // Passes the original delay of type 4. A timer left running would ask for it a second time.
  clock->advance(3000);
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{2, 1, 4})) << "its delay timer is gone";

  EXPECT_EQ(manager->Fail(4), S_OK);
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{2, 1, 4, 8}));
  // The user hears nothing of single failures, only of the end, when no level is left.
  EXPECT_TRUE(user->calls.empty());
  EXPECT_EQ(manager->Fail(8), S_OK);
  EXPECT_EQ(user->Take(), Lines{"closed 1"});
  EXPECT_EQ(State(), St::kClosed);
  EXPECT_EQ(manager->calls.back(), "unregister");
  // The fake keeps its call-back after Unregister, so this report does reach the closed smart
  // channel, which must refuse it itself.
  EXPECT_EQ(manager->Fail(8), E_ACCESSDENIED);
}

// A worse channel carries the session while the best type waits on its delay. When that
// delayed request cannot even start, it fails like any other and the worse channel is
// settled on, instead of connecting for ever.
TEST_F(SmartChannelConnectTest, ADelayedRequestThatCannotStartCountsAsFailed) {
  // Type 4 is preferred with priority 0 but has to wait 3000 ms, while type 2 with priority 1 is
  // requested at once.
  Configure(true, {{4, 0, 3000}, {2, 1, 0}});
  manager->refused = {4};
  ASSERT_EQ(smart->Connect(), S_OK);
  const auto direct = HireChannel(2);
  EXPECT_EQ(user->Take(), Lines{"connected on type 2"});
  // Being connected for the user and the state are separate things: the state stays at connecting
  // as long as a better type may still come.
  EXPECT_EQ(State(), St::kConnecting);

  clock->advance(3000);
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{2, 4}));
  EXPECT_EQ(State(), St::kConnected);
  // Settling changes only the state. The user was told of type 2 before and the carrying channel
  // is the same, so no event follows.
  EXPECT_TRUE(user->calls.empty());
}

}  // namespace
