// The passive side: it takes the channels the peer hires, follows the channel the peer
// sends on, and gives the peer a grace period when the channel in use is lost.
#include <QCoreApplication>

#include "smart_channel_fixture.h"
#include "testing/event_loop.h"

namespace {

using namespace smart_test;
namespace St = SmartChannelState;

class SmartChannelPassiveTest : public SmartChannelTest {};

TEST_F(SmartChannelPassiveTest, FollowsTheChannelThePeerSendsOn) {
  Configure(false, {{2, 0, 0}, {8, 1, 0}});
  EXPECT_EQ(smart->Connect(), E_ACCESSDENIED);
  const auto direct = PeerHires(2);
  const auto relay = PeerHires(8);
  EXPECT_EQ(State(), St::kInitial);
  EXPECT_EQ(SendReliable(47), E_ACCESSDENIED) << "no channel in use yet";

  PeerSends(relay.get());
  EXPECT_EQ(user->Take(), (Lines{"connected on type 8", "data 50 (3 bytes)"}));
  EXPECT_EQ(State(), St::kConnected);
  ASSERT_EQ(SendReliable(47), S_OK);
  EXPECT_EQ(relay->SentOf(47, 0).size(), 1u);

  PeerSends(direct.get());
  EXPECT_EQ(user->Take(), (Lines{"switched to type 2", "data 50 (3 bytes)"}));
  EXPECT_EQ(direct->SentOf(47, 0).size(), 1u) << "the unacknowledged packet moved over";
  PeerSends(direct.get());
  EXPECT_EQ(user->Take(), Lines{"data 50 (3 bytes)"});
  EXPECT_TRUE(manager->requests.empty()) << "the passive side never requests";
}

TEST_F(SmartChannelPassiveTest, TheRealtimeCommandFollowsOnTheMainThreadLater) {
  (void)config->SetRealtimeRecv(TRUE, 61);
  Configure(false, {{2, 0, 0}, {8, 1, 0}});
  const auto direct = PeerHires(2);
  const auto relay = PeerHires(8);
  PeerSends(direct.get());
  user->calls.clear();

  PeerSends(relay.get(), 61);
  EXPECT_EQ(user->Take(), Lines{"data 61 (3 bytes)"}) << "the data at once, the follow step posted";
  EXPECT_TRUE(testing_support::runUntil([&] { return !user->calls.empty(); }));
  EXPECT_EQ(user->Take(), Lines{"switched to type 8"});
}

// The posted follow step holds the smart channel only until it has run, or until the main
// thread's queue drops it unrun, as when the program quits first. Run after the smart channel
// has closed, it follows nothing.
TEST_F(SmartChannelPassiveTest, APostedFollowHoldsTheSmartChannelOnlyUntilItRunsOrIsDropped) {
  (void)config->SetRealtimeRecv(TRUE, 61);
  Configure(false, {{2, 0, 0}, {8, 1, 0}});
  const auto direct = PeerHires(2);
  const auto relay = PeerHires(8);
  PeerSends(direct.get());
  const auto references = [&] {
    smart->AddRef();
    return smart->Release();
  };
  const ULONG held = references();

  PeerSends(relay.get(), 61);
  EXPECT_EQ(references(), held + 1) << "the posted step holds the smart channel";
  QCoreApplication::removePostedEvents(nullptr);
  EXPECT_EQ(references(), held) << "dropped unrun, it lets go";

  PeerSends(relay.get(), 61);
  ASSERT_EQ(smart->Close(), S_OK);
  const ULONG closed = references();
  user->calls.clear();
  EXPECT_TRUE(testing_support::runUntil([&] { return references() == closed - 1; })) << "the step has run";
  EXPECT_EQ(user->Take(), Lines{});
  EXPECT_EQ(State(), St::kClosed);
}

// The current channel closes while a hired backup is held: the peer has five seconds to
// show where it goes on.
TEST_F(SmartChannelPassiveTest, LosingTheCurrentChannelWaitsForThePeer) {
  struct Case {
    const char* name;
    bool backup;
    bool peerMoves;
    int treatBrokeAsClose;  // -1: not set
    Lines events;
    int state;
  };
  const Case cases[] = {
      {"the peer moves within the grace period",
       true,
       true,
       -1,
       {"switched to type 8", "data 50 (3 bytes)"},
       St::kConnected},
      {"silent peer, broken", true, false, 0, {"broken"}, St::kBroken},
      {"silent peer, closed", true, false, -1, {"closed 2"}, St::kClosed},
      {"no backup, broken at once", false, false, 0, {"broken"}, St::kBroken},
      {"no backup, closed at once", false, false, 1, {"closed 2"}, St::kClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smart = CSmartChannel::Create(
        [held = manager](REFIID riid, void** service) -> HRESULT { return held->QueryInterface(riid, service); });
    config = CLongConnectionConfig::Make();
    if (c.treatBrokeAsClose >= 0) (void)config->SetTreatCnnBrokeAsCnnClose(c.treatBrokeAsClose);
    Configure(false, {{2, 0, 0}, {8, 1, 0}});
    const auto direct = PeerHires(2);
    ComPtr<FakeTransportChannel> relay = c.backup ? PeerHires(8) : nullptr;
    PeerSends(direct.get());
    ASSERT_EQ(SendReliable(47), S_OK);
    user->calls.clear();

    direct->Receive(PeerCommand::kChannelControl, PeerCommand::kClose, 900);
    if (c.backup) {
      clock->advance(CSmartChannel::kGracePeriodMs - 1);
      EXPECT_TRUE(user->calls.empty()) << "nothing within the grace period";
      if (c.peerMoves) PeerSends(relay.get());
      clock->advance(1);
      // Followed or rescued, the packet moved to the backup exactly once.
      EXPECT_EQ(relay->SentOf(47, 0).size(), 1u);
    }
    EXPECT_EQ(user->Take(), c.events);
    EXPECT_EQ(State(), c.state);
    if (c.backup && c.state == St::kBroken) {
      // The peer then sends on the backup that already holds the packets: no second copy.
      PeerSends(relay.get());
      EXPECT_EQ(user->Take(), (Lines{"connected on type 8", "data 50 (3 bytes)"}));
      EXPECT_EQ(State(), St::kConnected);
      EXPECT_EQ(relay->SentOf(47, 0).size(), 1u);
    }
    (void)smart->Close();
  }
}

// The peer fires the channel in use because it moved on (a switch or a trimmed backup), maybe
// just after this side sent on it: the packets still unacknowledged and everything sent next
// go on a hired channel the peer still holds, at once, and the session lives on.
TEST_F(SmartChannelPassiveTest, APeerThatFiresTheChannelInUseIsFollowedAtOnce) {
  for (const BYTE reason : {BYTE(2), BYTE(3)}) {
    SCOPED_TRACE(int(reason));
    smart = CSmartChannel::Create(
        [held = manager](REFIID riid, void** service) -> HRESULT { return held->QueryInterface(riid, service); });
    config = CLongConnectionConfig::Make();
    Configure(false, {{2, 0, 0}, {8, 1, 0}});
    const auto direct = PeerHires(2);
    const auto relay = PeerHires(8);
    PeerSends(direct.get());
    ASSERT_EQ(SendReliable(47), S_OK);
    user->calls.clear();

    direct->Receive(PeerCommand::kChannelControl, PeerCommand::kFire, 900, QByteArray(1, char(reason)));
    EXPECT_EQ(user->Take(), Lines{"switched to type 8"});
    EXPECT_EQ(relay->SentOf(47, 0).size(), 1u) << "the unacknowledged packet moved over";
    ASSERT_EQ(SendReliable(51), S_OK);
    EXPECT_EQ(relay->SentOf(51, 0).size(), 1u) << "what is sent next goes where the peer listens";
    clock->advance(CSmartChannel::kGracePeriodMs);
    EXPECT_EQ(user->Take(), Lines{});
    EXPECT_EQ(State(), St::kConnected);
    (void)smart->Close();
  }
}

}  // namespace
