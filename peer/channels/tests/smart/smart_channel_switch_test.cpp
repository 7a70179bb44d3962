// The active side moving between channels: the quality check, SwitchChn with and without a
// channel ready at the next level, and the loss of the channel in use.
#include "smart_channel_fixture.h"

namespace {

using namespace smart_test;
namespace St = SmartChannelState;

class SmartChannelSwitchTest : public SmartChannelTest {
 protected:
  // Connected on a type-2 channel whose switch strategy puts type 4 next.
  ComPtr<FakeTransportChannel> ConnectOnDirect() {
    Configure(true, {{2, 0, 0}}, {{2, 0, 0}, {4, 1, 0}});
    EXPECT_EQ(smart->Connect(), S_OK);
    auto channel = HireChannel(2);
    EXPECT_EQ(user->Take(), Lines{"connected on type 2"});
    return channel;
  }
};

// The channel's measurements are all 0; each threshold either makes that a reason to
// switch or not.
TEST_F(SmartChannelSwitchTest, TheQualityCheckSwitchesAtTheFirstThresholdCrossed) {
  struct Case {
    const char* name;
    void (*set)(ILongConnectionConfig*);
    bool switches;
  };
  const Case cases[] = {
      {"no thresholds", [](ILongConnectionConfig*) {}, false},
      {"receive flow below 100", [](ILongConnectionConfig* c) { (void)c->SetRecvFlowRateThreshold(100); }, true},
      {"send flow below 100", [](ILongConnectionConfig* c) { (void)c->SetSendFlowRateThreshold(100); }, true},
      {"receive flow below 0", [](ILongConnectionConfig* c) { (void)c->SetRecvFlowRateThreshold(0); }, false},
      {"send loss at 0", [](ILongConnectionConfig* c) { (void)c->SetSendPacketLossRateThreshold(0); }, true},
      {"receive loss at 0", [](ILongConnectionConfig* c) { (void)c->SetRecvPacketLossRateThreshold(0); }, true},
      {"loss 255 is no threshold", [](ILongConnectionConfig* c) { (void)c->SetRecvPacketLossRateThreshold(255); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smart = CSmartChannel::Create(
        [held = manager](REFIID riid, void** service) -> HRESULT { return held->QueryInterface(riid, service); });
    config = CLongConnectionConfig::Make();
    manager->requests.clear();
    c.set(config.get());
    const auto channel = ConnectOnDirect();
    clock->advance(CSmartChannel::kQualityPeriodMs - 1);
    EXPECT_EQ(State(), St::kConnected);
    clock->advance(1);
    EXPECT_EQ(State(), c.switches ? St::kSwitching : St::kConnected);
    EXPECT_EQ(manager->requests, c.switches ? (std::vector<DWORD>{2, 4}) : (std::vector<DWORD>{2}));
    (void)smart->Close();
  }
}

// A poor current channel: the next level's channel is requested and, once hired, carries
// on with the packets the old one still waited to have acknowledged.
TEST_F(SmartChannelSwitchTest, ASwitchToTheNextLevelLosesNoPacket) {
  (void)config->SetRecvFlowRateThreshold(100);
  const auto direct = ConnectOnDirect();
  ASSERT_EQ(SendReliable(47), S_OK);
  clock->advance(CSmartChannel::kQualityPeriodMs);
  ASSERT_EQ(State(), St::kSwitching);
  EXPECT_EQ(SendReliable(51), S_OK) << "the old channel carries on meanwhile";

  const auto relay = HireChannel(4);
  EXPECT_EQ(user->Take(), Lines{"switched to type 4"});
  EXPECT_EQ(State(), St::kConnected);
  EXPECT_EQ(relay->SentOf(47, 0).size(), 1u);
  EXPECT_EQ(relay->SentOf(51, 0).size(), 1u);
  EXPECT_EQ(FireReasons(*direct), std::vector<int>{2});
  ASSERT_EQ(SendReliable(55), S_OK);
  EXPECT_EQ(relay->SentOf(55, 0).size(), 1u);
  EXPECT_TRUE(direct->SentOf(55, 0).empty());
}

TEST_F(SmartChannelSwitchTest, SwitchChnTakesAHeldChannelOfTheNextLevelOrGivesUp) {
  (void)config->SetBackupChannelLimit(1);
  // Both types on one level, with backups: a type-4 backup comes.
  Configure(true, {{2, 0, 0, true}, {4, 0, kOnDemand}});
  EXPECT_EQ(smart->SwitchChn(nullptr), E_ACCESSDENIED) << "no current channel";
  ASSERT_EQ(smart->Connect(), S_OK);
  const auto direct = HireChannel(2);
  const auto backup = HireChannel(4);
  user->calls.clear();

  // The configured switch strategy has no level after the current one.
  EXPECT_EQ(smart->SwitchChn(nullptr), E_FAIL);
  EXPECT_TRUE(user->calls.empty());

  ComPtr<IBaseData> strategy;
  ASSERT_TRUE(BaseData::CreateData(strategy.Put()));
  (void)strategy->SetArray(u"arCnnStrategyConfig", StrategyArray({{2, 0, 0}, {4, 1, 0}}).get());
  ASSERT_EQ(SendReliable(47), S_OK);
  EXPECT_EQ(smart->SwitchChn(strategy.get()), S_OK);
  EXPECT_EQ(user->Take(), Lines{"switched to type 4"});
  EXPECT_EQ(FireReasons(*direct), std::vector<int>{2});
  EXPECT_EQ(backup->SentOf(47, 0).size(), 1u);

  (void)strategy->SetArray(u"arCnnStrategyConfig", StrategyArray({}).get());
  EXPECT_EQ(smart->SwitchChn(strategy.get()), E_FAIL);
}

// The channel in use closes: a hired backup takes over, or the session breaks and asks
// again, or it ends.
TEST_F(SmartChannelSwitchTest, LosingTheCurrentChannel) {
  struct Case {
    const char* name;
    bool backup;
    int treatBrokeAsClose;  // -1: not set
    Lines events;
    int state;
    std::vector<DWORD> requests;
  };
  const Case cases[] = {
      {"to the backup", true, -1, {"switched to type 4"}, St::kConnected, {2, 4}},
      {"broken, asking again", false, 0, {"broken"}, St::kBroken, {2, 2}},
      {"closed", false, 1, {"closed 2"}, St::kClosed, {2}},
      {"closed when unset", false, -1, {"closed 2"}, St::kClosed, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smart = CSmartChannel::Create(
        [held = manager](REFIID riid, void** service) -> HRESULT { return held->QueryInterface(riid, service); });
    config = CLongConnectionConfig::Make();
    manager->requests.clear();
    if (c.treatBrokeAsClose >= 0) (void)config->SetTreatCnnBrokeAsCnnClose(c.treatBrokeAsClose);
    Configure(true, {{2, 0, 0}, {4, 1, c.backup ? 0 : kOnDemand}});
    ASSERT_EQ(smart->Connect(), S_OK);
    const auto direct = HireChannel(2);
    ComPtr<FakeTransportChannel> backup = c.backup ? HireChannel(4) : nullptr;
    ASSERT_EQ(SendReliable(47), S_OK);
    user->calls.clear();

    direct->Receive(PeerCommand::kChannelControl, PeerCommand::kClose, 900);
    EXPECT_EQ(user->Take(), c.events);
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(manager->requests, c.requests);
    if (backup) {
      EXPECT_EQ(backup->SentOf(47, 0).size(), 1u);
    }
    if (c.state == St::kBroken) {
      // A new channel of the lost type carries the session again, with its packets.
      const auto again = HireChannel(2);
      EXPECT_EQ(user->Take(), Lines{"connected on type 2"});
      EXPECT_EQ(State(), St::kConnected);
      EXPECT_EQ(again->SentOf(47, 0).size(), 1u);
    }
    (void)smart->Close();
  }
}

TEST_F(SmartChannelSwitchTest, APeerFireWithReasonOneEndsTheSession) {
  const auto direct = ConnectOnDirect();
  direct->Receive(PeerCommand::kChannelControl, PeerCommand::kFire, 900, QByteArray(1, char(1)));
  EXPECT_EQ(user->Take(), Lines{"closed 0"});
  EXPECT_EQ(State(), St::kClosed);
}

// A channel that closes before its hire result would otherwise hold its type "under way"
// for ever: it counts as a failed request and connecting moves on.
TEST_F(SmartChannelSwitchTest, AChannelLostWhileHiringCountsAsAFailedRequest) {
  Configure(true, {{2, 0, 0}, {8, 1, kOnDemand}});
  ASSERT_EQ(smart->Connect(), S_OK);
  const auto hiring = MakeChannel(2);
  ASSERT_EQ(manager->Provide(hiring.get()), S_OK);
  hiring->Receive(PeerCommand::kChannelControl, PeerCommand::kClose, 900);
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{2, 8}));
  EXPECT_EQ(manager->HireResult(hiring.get(), HireCode::kSuccess), E_FAIL) << "its result no longer counts";

  const auto relay = HireChannel(8);
  EXPECT_EQ(user->Take(), Lines{"connected on type 8"});
  EXPECT_EQ(State(), St::kConnected);
}

}  // namespace
