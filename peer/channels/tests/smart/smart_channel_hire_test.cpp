// The active side hiring what the manager provides: the hire results, the first and the
// better channel while connecting, backups, SwitchToConnector and Close.
#include "smart_channel_fixture.h"

namespace {

using namespace smart_test;
namespace St = SmartChannelState;

// Adds nothing to the base fixture, whose HireChannel and PeerAccepts play the manager and the
// peer for these tests.
class SmartChannelHireTest : public SmartChannelTest {};

TEST_F(SmartChannelHireTest, AProvidedChannelIsHiredAndItsResultDecides) {
  // Each case answers the hire with one code and lists the user's events, the state and the
  // manager's requests that must result.
  struct Case {
    const char* name;
    BYTE code;
    Lines events;
    int state;
    std::vector<DWORD> requests;
  };
  // Type 8 is on demand at the next level, so it shows whether the search goes on. An unknown
  // session closes at once with reason 0 and leaves type 8 unasked, while another refusal asks for
  // it and stays connecting.
  const Case cases[] = {
      {"accepted", HireCode::kSuccess, {"connected on type 2"}, St::kConnected, {2}},
      {"the peer has no such session", HireCode::kNoSession, {"closed 0"}, St::kClosed, {2}},
      {"refused otherwise: the next level", HireCode::kUnexpectedError, {}, St::kConnecting, {2, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smart = CSmartChannel::Create(
        [held = manager](REFIID riid, void** service) -> HRESULT { return held->QueryInterface(riid, service); });
    config = CLongConnectionConfig::Make();
    manager->requests.clear();
    Configure(true, {{2, 0, 0}, {8, 1, kOnDemand}}, {{2, 0, 0}});
    ASSERT_EQ(smart->Connect(), S_OK);

    const auto channel = MakeChannel(2);
    EXPECT_EQ(manager->Provide(channel.get()), S_OK);
    // Providing the channel is enough to send the Hire, and it is sent once.
    EXPECT_EQ(channel->SentOf(PeerCommand::kChannelControl, PeerCommand::kHire).size(), 1u);
    // The first channel used up the only request for type 2, so a second one of the same type is
    // refused like a type never asked for.
    EXPECT_EQ(manager->Provide(MakeChannel(2).get()), E_FAIL) << "one request, one channel";
    EXPECT_EQ(manager->Provide(MakeChannel(4).get()), E_FAIL) << "type 4 was never requested";

    // Despite its name the helper delivers whatever code it is given: first the peer's ReHire on
    // the channel, then the manager's report.
    PeerAccepts(channel.get(), c.code);
    EXPECT_EQ(user->Take(), c.events);
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(manager->requests, c.requests);
    (void)smart->Close();
    // The recording user is shared by the cases, so anything noted while closing must not leak
    // into the next one.
    user->calls.clear();
  }
}

// The stranger has a requested type but was never provided, so the type alone does not make a
// result valid. A report without a channel is an invalid argument instead. Neither may change the
// state or reach the user.
TEST_F(SmartChannelHireTest, AHireResultForAChannelNotBeingHiredIsRefused) {
  Configure(true, {{2, 0, 0}}, {{2, 0, 0}});
  ASSERT_EQ(smart->Connect(), S_OK);
  const auto stranger = MakeChannel(2);
  EXPECT_EQ(manager->HireResult(stranger.get(), HireCode::kSuccess), E_FAIL);
  EXPECT_EQ(manager->HireResult(nullptr, HireCode::kSuccess), E_INVALIDARG);
  EXPECT_EQ(State(), St::kConnecting);
  EXPECT_TRUE(user->calls.empty());
}

// The first hired channel carries the session at once; a more preferred one still under way
// takes over when it comes, with what the first still had unacknowledged.
TEST_F(SmartChannelHireTest, TheBetterChannelTakesOverWhileConnecting) {
  // Both delays are 0, so both types are requested together and both hires can be open at the same
  // time.
  Configure(true, {{2, 0, 0}, {8, 1, 0}}, {{2, 0, 0}});
  ASSERT_EQ(smart->Connect(), S_OK);
  const auto worse = MakeChannel(8);
  const auto better = MakeChannel(2);
  ASSERT_EQ(manager->Provide(worse.get()), S_OK);
  ASSERT_EQ(manager->Provide(better.get()), S_OK);

  PeerAccepts(worse.get());
  EXPECT_EQ(user->Take(), Lines{"connected on type 8"});
  EXPECT_EQ(State(), St::kConnecting);
  // The peer never acknowledges this packet, so it is still pending on type 8 when type 2 takes
  // over.
  ASSERT_EQ(SendReliable(47), S_OK);
  EXPECT_EQ(worse->SentOf(47, 0).size(), 1u);

  PeerAccepts(better.get());
  EXPECT_EQ(user->Take(), Lines{"switched to type 2"});
  EXPECT_EQ(State(), St::kConnected);
  EXPECT_EQ(better->SentOf(47, 0).size(), 1u) << "the unacknowledged packet moved over";
  ASSERT_EQ(SendReliable(51), S_OK);
  EXPECT_EQ(better->SentOf(51, 0).size(), 1u);
  // After the switch new packets use only the new channel; the old one must not get a copy.
  EXPECT_TRUE(worse->SentOf(51, 0).empty());
}

TEST_F(SmartChannelHireTest, BackupsAreRequestedAndTrimmedToTheLimit) {
  (void)config->SetBackupChannelLimit(1);
  // Type 2 asks for a backup, and the two others share its priority but are on demand, so only
  // type 2 is requested at first.
  Configure(true, {{2, 0, 0, true}, {1, 0, kOnDemand}, {4, 0, kOnDemand}}, {{2, 0, 0}});
  ASSERT_EQ(smart->Connect(), S_OK);
  const auto current = HireChannel(2);
  // The session already runs on type 2; this state only says that the wanted backup has not
  // arrived yet.
  EXPECT_EQ(State(), St::kBackingUp);
  // The current type's level is asked again for a backup.
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{2, 2, 1, 4}));

  const auto first = HireChannel(1);
  EXPECT_EQ(State(), St::kConnected) << "the backup is there";
  const auto second = HireChannel(4);
  // Type 2 was requested twice, once by Connect and once for the backup, which is why a second
  // channel of it is accepted.
  const auto third = HireChannel(2);
  // Each one over the limit of one backup goes; on equal priorities the first held goes.
  EXPECT_EQ(FireReasons(*first), std::vector<int>{3});
  // Type 1 went when type 4 came, and type 4 goes when the second type 2 comes, so one backup is
  // left each time.
  EXPECT_EQ(FireReasons(*second), std::vector<int>{3});
  EXPECT_TRUE(FireReasons(*third).empty());
  EXPECT_TRUE(FireReasons(*current).empty());
  // Backups come and go without any event for the user.
  EXPECT_EQ(user->Take(), Lines{"connected on type 2"});
}

TEST_F(SmartChannelHireTest, TheLeastPreferredBackupIsFiredWithReasonThree) {
  (void)config->SetBackupChannelLimit(1);
  Configure(true, {{2, 0, 0}, {1, 1, 0}, {8, 2, 0}}, {{2, 0, 0}});
  ASSERT_EQ(smart->Connect(), S_OK);
  const auto best = HireChannel(2);
  // The best type has arrived, so the state settles although types 1 and 8 are still under way;
  // they become backups when hired.
  EXPECT_EQ(State(), St::kConnected);
  const auto worst = HireChannel(8);
  EXPECT_TRUE(FireReasons(*worst).empty()) << "a limit of 1 keeps one backup";
  // Makes two backups for a limit of one: type 8 with priority 2 loses to type 1 with priority 1.
  const auto middle = HireChannel(1);
  EXPECT_EQ(FireReasons(*worst), std::vector<int>{3});
  EXPECT_TRUE(FireReasons(*middle).empty());
  EXPECT_TRUE(FireReasons(*best).empty());
}

TEST_F(SmartChannelHireTest, SwitchToConnectorMovesToAHeldTypeAndDropsTheOthers) {
  (void)config->SetBackupChannelLimit(2);
  // The limit of 2 matters: with type 2 current, types 1 and 8 are both kept. A limit of 1 would
  // drop type 8, the one switched to below.
  Configure(true, {{2, 0, 0}, {1, 1, 0}, {8, 2, 0}}, {{2, 0, 0}});
  EXPECT_EQ(smart->SwitchToConnector(2), E_ACCESSDENIED);
  ASSERT_EQ(smart->Connect(), S_OK);
  const auto relay = HireChannel(8);
  const auto lan = HireChannel(1);
  const auto direct = HireChannel(2);
  ASSERT_EQ(State(), St::kConnected);
  // Drops the events of the three hires, so that only the requested switch is compared.
  user->calls.clear();

  // Type 4 is not held, so the call fails and the session stays where it was.
  EXPECT_EQ(smart->SwitchToConnector(4), E_FAIL);
  EXPECT_EQ(smart->SwitchToConnector(8), S_OK);
  EXPECT_EQ(user->Take(), Lines{"switched to type 8"});
  // Even the preferred channel is let go, since the caller's choice overrides priority. The reason
  // is 2 here, against 3 for a surplus backup and 1 on Close.
  EXPECT_EQ(FireReasons(*direct), std::vector<int>{2});
  EXPECT_EQ(FireReasons(*lan), std::vector<int>{2});
  EXPECT_TRUE(FireReasons(*relay).empty());
  ASSERT_EQ(SendReliable(47), S_OK);
  EXPECT_EQ(relay->SentOf(47, 0).size(), 1u);
}

TEST_F(SmartChannelHireTest, CloseFiresEveryChannelAndEndsTheSession) {
  EXPECT_EQ(smart->Close(), E_ACCESSDENIED);
  // The best type waits on its delay while a worse one already carries the session.
  Configure(true, {{2, 0, 5000}, {1, 1, 0}, {4, 1, 0}}, {{2, 0, 0}});
  ASSERT_EQ(smart->Connect(), S_OK);
  const auto hired = HireChannel(1);
  // Provided but never answered by the peer, so Close meets one channel in use and one still being
  // hired.
  const auto hiring = MakeChannel(4);
  ASSERT_EQ(manager->Provide(hiring.get()), S_OK);
  ASSERT_EQ(State(), St::kConnecting);

  EXPECT_EQ(smart->Close(), S_OK);
  EXPECT_EQ(State(), St::kClosed);
  EXPECT_EQ(FireReasons(*hired), std::vector<int>{1});
  EXPECT_EQ(FireReasons(*hiring), std::vector<int>{1});
  EXPECT_EQ(manager->calls.back(), "unregister");
  EXPECT_EQ(SendReliable(47), E_ACCESSDENIED);
  EXPECT_EQ(manager->Fail(4), E_ACCESSDENIED);
  // Goes far beyond the 5000 ms delay of type 2, which would be requested now if its timer had
  // survived.
  clock->advance(60000);
  EXPECT_EQ(manager->requests, (std::vector<DWORD>{1, 4})) << "the delay timer is gone";
  // Later events of the channels do not reach the user.
  PeerSends(hired.get());
  // Closing by the user's own call brings no "closed" event, unlike the closing after the last
  // level has failed.
  EXPECT_EQ(user->Take(), Lines{"connected on type 1"});
}

}  // namespace
