// The Hire exchange, Fire and Close of the channel base on a fake transport: states,
// what goes to the peer, and what the owner and the user are told.
#include <gtest/gtest.h>

#include "fake_transport_channel.h"
#include "recording_channel_sinks.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;

namespace {

// In the recorded owner calls this id appears in decimal, as 16909060.
constexpr DWORD kOwnSession = 0x01020304;

// Four bytes of session id, highest first, then the sender's role: 0x01020304 and true give 01 02
// 03 04 01.
QByteArray HireBody(DWORD sessionId, bool active) {
  QByteArray body;
  for (int shift = 24; shift >= 0; shift -= 8) body.append(char(sessionId >> shift));
  return body.append(char(active ? 1 : 0));
}

// The code comes first, and left(4) cuts the role byte off the Hire body, so code 0 with the same
// id gives 00 01 02 03 04.
QByteArray ReHireBody(BYTE code, DWORD sessionId) {
  return QByteArray(1, char(code)) + HireBody(sessionId, false).left(4);
}

class ChannelHireTest : public ::testing::Test {
 protected:
  // The constructor body runs after the member initializers, so the clock and both sinks exist
  // before the channel made here.
  ChannelHireTest() { Restart(); }
  // A new started channel with both listeners.
  void Restart() {
    // The sinks outlive the old channel and carry their records and the owner's answer over; Enter
    // resets those.
    channel = FakeTransportChannel::Create();
    EXPECT_EQ(channel->Start(), S_OK);
    EXPECT_EQ(channel->Advise(user.get()), S_OK);
    EXPECT_EQ(channel->AdviseOwner(owner.get()), S_OK);
  }
  // Brings the channel into a state through the exchange itself where it can.
  void Enter(int state) {
    // A refusal left by an earlier case would keep the channel from being hired below.
    owner->answer.reset();
    channel->SetSession(kOwnSession, true);
    if (state == ChannelState::kHiring || state == ChannelState::kHired) {
      // A failed ASSERT here leaves only Enter, not the calling test, which runs on with the state
      // it got.
      ASSERT_EQ(channel->Hire(), S_OK);
    }
    // The ReHire must name the session set above, or the channel would stay in kHiring.
    if (state == ChannelState::kHired) channel->Receive(39, 4, 100, ReHireBody(0, kOwnSession));
    if (state == ChannelState::kClosed) channel->SetState(ChannelState::kClosed);
    ASSERT_EQ(channel->State(), state);
    // What the preparation sent and reported is dropped, so that a test sees only its own traffic.
    channel->sent.clear();
    user->calls.clear();
    owner->calls.clear();
  }

  // Declared first, so channels are created under the manual clock and destroyed before it goes.
  testing_support::ScopedManualClock clock{50000};
  ComPtr<FakeTransportChannel> channel = FakeTransportChannel::Create();
  ComPtr<RecordingUserSink> user = RecordingUserSink::Make();
  ComPtr<RecordingOwnerSink> owner = RecordingOwnerSink::Make();
};

TEST_F(ChannelHireTest, HireGoesOutOnlyFromIdleWithTheSessionAndRole) {
  Enter(ChannelState::kIdle);
  EXPECT_EQ(channel->Hire(), S_OK);
  EXPECT_EQ(channel->State(), ChannelState::kHiring);
  const auto hires = channel->SentOf(39, 3);
  ASSERT_EQ(hires.size(), 1u);
  EXPECT_EQ(hires[0].payload, QByteArray::fromHex("0102030401"));
  EXPECT_TRUE(hires[0].info.bNeedReply);
  EXPECT_EQ(hires[0].info.cPacketNumPerTime, 5);
  EXPECT_EQ(hires[0].info.cRetryLimit, 6);
  EXPECT_EQ(hires[0].info.cRetryInterval, 1);
  // One Hire goes to the transport as five copies in its first try; the clock has not moved, so no
  // retry is among them.
  EXPECT_EQ(channel->udp->sent.size(), 5u);

  // A closed or busy channel refuses without sending. Restart is needed because a closed channel
  // does not come back.
  for (int state : {ChannelState::kHiring, ChannelState::kHired, ChannelState::kClosed}) {
    SCOPED_TRACE(state);
    Restart();
    Enter(state);
    EXPECT_EQ(channel->Hire(), E_FAIL);
    EXPECT_TRUE(channel->SentOf(39, 3).empty());
  }
}

// The peer's code goes to the owner unchanged, and the owner can still refuse a code of 0. Either
// refusal ends in kIdle, with a Fire sent to the peer. A ReHire for another session, or one cut
// inside the id, leaves the channel hiring and the owner unasked.
TEST_F(ChannelHireTest, TheHirerTakesTheReHireOfItsOwnSession) {
  struct Case {
    const char* name;
    QByteArray body;
    std::optional<BYTE> ownerAnswer;
    int after;
    QStringList ownerCalls;
    bool firesItself;
  };
  // In the refused cases the owner's list shows the code from the peer, not the owner's own
  // answer: it stays at code 0 when the owner itself answers 2.
  const Case cases[] = {
      {"accepted",
       ReHireBody(0, kOwnSession),
       {},
       ChannelState::kHired,
       {u"hire code 0 sid 16909060 active 1"_s},
       false},
      {"refused by the peer",
       ReHireBody(1, kOwnSession),
       {},
       ChannelState::kIdle,
       {u"hire code 1 sid 16909060 active 1"_s},
       true},
      {"refused by the owner",
       ReHireBody(0, kOwnSession),
       BYTE(2),
       ChannelState::kIdle,
       {u"hire code 0 sid 16909060 active 1"_s},
       true},
      {"another session", ReHireBody(0, 77), {}, ChannelState::kHiring, {}, false},
      {"too short", ReHireBody(0, kOwnSession).left(4), {}, ChannelState::kHiring, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Enter(ChannelState::kHiring);
    owner->answer = c.ownerAnswer;
    channel->Receive(39, 4, 500, c.body);
    EXPECT_EQ(channel->State(), c.after);
    EXPECT_EQ(owner->calls, c.ownerCalls);
    const auto fires = channel->SentOf(39, 5);
    ASSERT_EQ(fires.size(), c.firesItself ? 1u : 0u);
    if (c.firesItself) {
      // The Fire that follows a refusal carries reason 0, whichever side refused.
      EXPECT_EQ(fires[0].payload, QByteArray(1, '\0'));
    }
    // Every ReHire is a request and is acknowledged, whatever became of it.
    ASSERT_EQ(channel->SentOf(40, 4).size(), 1u);
    EXPECT_EQ(channel->SentOf(40, 4)[0].info.wSeq, 500);
  }
}

// The session id matches here, so the state alone is what makes the channel ignore the answer.
TEST_F(ChannelHireTest, AReHireOutsideHiringChangesNothing) {
  Enter(ChannelState::kIdle);
  channel->Receive(39, 4, 1, ReHireBody(0, kOwnSession));
  EXPECT_EQ(channel->State(), ChannelState::kIdle);
  EXPECT_TRUE(owner->calls.isEmpty());
}

// Only an idle channel asks its owner. On acceptance it takes the offered session id and echoes it
// after code 0. On refusal the owner's answer becomes the code, and the channel keeps and sends
// its own id. A busy channel answers code 4 with its own id, without asking.
TEST_F(ChannelHireTest, TheHireeAsksItsOwnerAndAnswersWithReHire) {
  struct Case {
    const char* name;
    int before;
    QByteArray body;
    std::optional<BYTE> ownerAnswer;
    int after;
    QStringList ownerCalls;
    QByteArray reHire;  // empty: none sent
    DWORD sessionAfter;
  };
  // 0x0A0B0C0D shows as 168496141 in the owner's calls, and the role there is the reverse of the
  // body's role byte. The last body holds just the four id bytes, without the role byte: it is
  // dropped with no ReHire and no call to the owner.
  const Case cases[] = {
      {"accepted",
       ChannelState::kIdle,
       HireBody(0x0A0B0C0D, true),
       {},
       ChannelState::kHired,
       {u"hire code 0 sid 168496141 active 0"_s},
       QByteArray::fromHex("000a0b0c0d"),
       0x0A0B0C0D},
      {"the owner refuses",
       ChannelState::kIdle,
       HireBody(0x0A0B0C0D, false),
       BYTE(1),
       ChannelState::kIdle,
       {u"hire code 0 sid 168496141 active 1"_s},
       QByteArray::fromHex("0101020304"),
       kOwnSession},
      {"already hired",
       ChannelState::kHired,
       HireBody(0x0A0B0C0D, true),
       {},
       ChannelState::kHired,
       {},
       QByteArray::fromHex("0401020304"),
       kOwnSession},
      {"still hiring",
       ChannelState::kHiring,
       HireBody(0x0A0B0C0D, true),
       {},
       ChannelState::kHiring,
       {},
       QByteArray::fromHex("0401020304"),
       kOwnSession},
      {"without a session id",
       ChannelState::kIdle,
       HireBody(0x0A0B0C0D, true).left(4),
       {},
       ChannelState::kIdle,
       {},
       QByteArray(),
       kOwnSession},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Enter(c.before);
    owner->answer = c.ownerAnswer;
    channel->Receive(39, 3, 9, c.body);
    EXPECT_EQ(channel->State(), c.after);
    EXPECT_EQ(channel->SessionId(), c.sessionAfter);
    EXPECT_EQ(owner->calls, c.ownerCalls);
    const auto reHires = channel->SentOf(39, 4);
    if (c.reHire.isEmpty()) {
      EXPECT_TRUE(reHires.empty());
    } else {
      ASSERT_EQ(reHires.size(), 1u);
      EXPECT_EQ(reHires[0].payload, c.reHire);
      EXPECT_TRUE(reHires[0].info.bNeedReply);
      EXPECT_EQ(reHires[0].info.cPacketNumPerTime, 5);
    }
  }
}

TEST_F(ChannelHireTest, AnAcceptedHireTakesTheOppositeRole) {
  // Enter makes the channel active, so the result below can only come from the received Hire.
  Enter(ChannelState::kIdle);
  channel->Receive(39, 3, 9, HireBody(55, true));
  EXPECT_FALSE(channel->IsActive());
}

TEST_F(ChannelHireTest, FireReturnsAHiredChannelToIdleAndTellsThePeer) {
  Enter(ChannelState::kIdle);
  // With nothing to end, Fire is refused and the peer hears nothing.
  EXPECT_EQ(channel->Fire(3), E_ACCESSDENIED);
  EXPECT_TRUE(channel->SentOf(39, 5).empty());

  // No Restart is needed between the rounds, since Fire leaves the channel idle and able to hire
  // again.
  for (int state : {ChannelState::kHiring, ChannelState::kHired}) {
    SCOPED_TRACE(state);
    Enter(state);
    EXPECT_EQ(channel->Fire(7), S_OK);
    EXPECT_EQ(channel->State(), ChannelState::kIdle);
    EXPECT_EQ(channel->LastFireReason(), 7);
    const auto fires = channel->SentOf(39, 5);
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires[0].payload, QByteArray(1, '\7'));
    EXPECT_EQ(fires[0].info.cRetryInterval, 2);
    EXPECT_EQ(fires[0].info.cRetryLimit, 6);
    // The user asked for this Fire itself and is not told of it, unlike one from the peer.
    EXPECT_TRUE(user->calls.isEmpty());
  }
}

// The user hears of the Fire only if the channel was hired, but the reason is recorded in each
// state tried, even when the state does not change.
TEST_F(ChannelHireTest, AFireFromThePeer) {
  struct Case {
    int before;
    int after;
    QStringList userCalls;
  };
  const Case cases[] = {
      {ChannelState::kHired, ChannelState::kIdle, {u"fired 6"_s}},
      {ChannelState::kHiring, ChannelState::kIdle, {}},
      {ChannelState::kIdle, ChannelState::kIdle, {}},
      {ChannelState::kClosed, ChannelState::kClosed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Restart();
    Enter(c.before);
    channel->Receive(39, 5, 77, QByteArray(1, '\6'));
    EXPECT_EQ(channel->State(), c.after);
    EXPECT_EQ(user->calls, c.userCalls);
    EXPECT_EQ(channel->LastFireReason(), 6);
  }
  Restart();
  Enter(ChannelState::kHired);
  // Without its reason byte a Fire is ignored, and the channel stays hired.
  channel->Receive(39, 5, 78);
  EXPECT_EQ(channel->State(), ChannelState::kHired);
  EXPECT_TRUE(user->calls.isEmpty());
}

TEST_F(ChannelHireTest, ACloseFromThePeerIsToldToTheUserThenTheOwnerOnce) {
  Enter(ChannelState::kHired);
  channel->Receive(39, 9, 1);
  EXPECT_EQ(channel->State(), ChannelState::kClosed);
  EXPECT_EQ(user->calls, QStringList{u"user closed"_s});
  EXPECT_EQ(owner->calls, QStringList{u"owner closed"_s});
  // A repeated Close finds the channel closed already and adds no second call for the user.
  channel->Receive(39, 9, 2);
  EXPECT_EQ(user->calls.size(), 1);
  EXPECT_EQ(channel->Hire(), E_FAIL);
}

// Unlike a Close from the peer, the channel's own Close is known to its caller, so neither sink is
// called.
TEST_F(ChannelHireTest, CloseEndsTheTransportWithoutTellingAnyone) {
  Enter(ChannelState::kHired);
  EXPECT_EQ(channel->Close(), S_OK);
  EXPECT_EQ(channel->closes, 1);
  EXPECT_EQ(channel->State(), ChannelState::kClosed);
  EXPECT_TRUE(user->calls.isEmpty());
  EXPECT_TRUE(owner->calls.isEmpty());
}

TEST_F(ChannelHireTest, AnUnansweredHireClosesTheChannelWhenItsTriesRunOut) {
  Enter(ChannelState::kIdle);
  ASSERT_EQ(channel->Hire(), S_OK);
  // The Hire goes out with a retry limit of 6 and an interval of 1. Giving up at 7000 ms fits the
  // first try and six retries, each with one second to wait: 7 x 1000.
  clock->advance(6999);
  EXPECT_EQ(channel->State(), ChannelState::kHiring);
  clock->advance(1);
  EXPECT_EQ(channel->State(), ChannelState::kClosed);
  EXPECT_EQ(channel->closes, 1);
  EXPECT_EQ(user->calls, QStringList{u"user closed"_s});
  EXPECT_EQ(owner->calls, QStringList{u"owner closed"_s});
}

TEST_F(ChannelHireTest, AnAcknowledgedHireStopsItsTries) {
  Enter(ChannelState::kIdle);
  ASSERT_EQ(channel->Hire(), S_OK);
  // The acknowledgement has to carry the Hire's own sequence number to settle it.
  const WORD seq = channel->SentOf(39, 3)[0].info.wSeq;
  channel->Receive(40, 3, seq, QByteArray(1, '\0'));
  // Far beyond the 7000 ms after which an unacknowledged Hire gives up. The acknowledgement only
  // stops the tries: the channel goes on hiring until a ReHire comes, and the five copies of the
  // first try remain the only ones.
  clock->advance(30000);
  EXPECT_EQ(channel->State(), ChannelState::kHiring);
  EXPECT_EQ(channel->udp->sent.size(), 5u);
}

}  // namespace
