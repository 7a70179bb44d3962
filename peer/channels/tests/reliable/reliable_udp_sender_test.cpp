// The UDP reliable sender on the hand-driven clock: how often and when a packet is tried,
// when it times out, and what an acknowledgement, a replacement or a hand-over do.
#include <gtest/gtest.h>

#include <vector>

#include "interfaces/peer_channel.h"
#include "reliable/reliable_udp_sender.h"
#include "testing/manual_clock.h"
#include "testing/net/recording_sockets.h"

using namespace Qt::StringLiterals;

namespace {

using testing_net::RecordingUdp;

struct Timeout {
  WORD wCmd;
  BYTE cSubType;
  WORD wSeq;
  // The clock's now() when the timeout was reported. It counts from the fixture's start and does
  // not include the 100000 given to the clock.
  UINT64 atMs;
};

class TimeoutLog final : public IReliableSendTimeout {
 public:
  explicit TimeoutLog(testing_support::ManualClock& clock) : m_clock(clock) {}
  void OnChannelTimeout(CLongCnnReliableSenderBase*, WORD wCmd, BYTE cSubType, WORD wSeq) override {
    // The clock stands at the timer's own due time while the timer fires, so one large advance
    // still logs the exact moment.
    timeouts.push_back({wCmd, cSubType, wSeq, m_clock.now()});
  }
  std::vector<Timeout> timeouts;

 private:
  testing_support::ManualClock& m_clock;
};

// copies is the number of datagrams sent per try. The fixed sub-command 7 is what the timeout
// report returns as cSubType.
SendInfo ReliableOverUdp(WORD cmd, WORD seq, BYTE limit, BYTE interval, BYTE copies = 1) {
  SendInfo info;
  info.wCmd = cmd;
  info.wSeq = seq;
  info.cSubCmd = 7;
  info.bNeedReply = true;
  info.cRetryLimit = limit;
  info.cRetryInterval = interval;
  info.cPacketNumPerTime = copies;
  return info;
}

class UdpSenderTest : public ::testing::Test {
 protected:
  UdpSenderTest() {
    sender.SetDestination(u"127.0.0.5"_s, 4000);
    sender.SetTimeoutSink(&timeoutLog);
  }
  // The seconds since start at which datagrams left, one entry per datagram.
  std::vector<UINT64> RunAndRecordSendSeconds(UINT seconds) {
    std::vector<UINT64> at;
    std::size_t seen = udp->sent.size();
    // Datagrams that left before the run, such as an immediate first try, are entered as second 0.
    // All of udp->sent is counted, so a test must clear it before sending.
    for (std::size_t i = 0; i < seen; ++i) at.push_back(0);
    for (UINT s = 1; s <= seconds; ++s) {
      clock->advance(1000);
      for (; seen < udp->sent.size(); ++seen) at.push_back(s);
    }
    return at;
  }

  testing_support::ScopedManualClock clock{100000};
  ComPtr<RecordingUdp> udp = RecordingUdp::Create();
  CLongCnnReliableUdpSender sender{udp.get()};
  TimeoutLog timeoutLog{*clock};
};

TEST_F(UdpSenderTest, TriesAPacketLimitPlusOneTimesThenReportsItsTimeout) {
  struct Case {
    const char* name;
    BYTE limit;
    BYTE interval;
    BYTE copies;
    bool delayed;
    std::vector<UINT64> sendSeconds;
    UINT64 timeoutMs;
  };
  std::vector<UINT64> hello;
  // A delayed packet skips the try at second 0. Its limit of 40 gives 41 tries at 2, 4 and so on
  // to 82 s, and the timeout follows one interval after the last, at 84 s.
  for (UINT64 s = 2; s <= 82; s += 2) hello.push_back(s);
  const Case cases[] = {
      {"at once", 6, 1, 1, false, {0, 1, 2, 3, 4, 5, 6}, 7000},
      {"delayed hello", 40, 2, 1, true, hello, 84000},
      {"three copies a try", 1, 2, 3, false, {0, 0, 0, 2, 2, 2}, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    udp->sent.clear();
    timeoutLog.timeouts.clear();
    // The clock runs on from case to case, so timeouts are measured from each case's own start.
    const UINT64 start = clock->now();
    ASSERT_TRUE(sender.SendReliable(ReliableOverUdp(39, 12, c.limit, c.interval, c.copies), "p", "packet", c.delayed));
    // 90 s go past the longest case, 84 s, so surplus tries or a second timeout would show up.
    EXPECT_EQ(RunAndRecordSendSeconds(90), c.sendSeconds);
    ASSERT_EQ(timeoutLog.timeouts.size(), 1u);
    EXPECT_EQ(timeoutLog.timeouts[0].atMs - start, c.timeoutMs);
    EXPECT_EQ(timeoutLog.timeouts[0].wCmd, 39);
    EXPECT_EQ(timeoutLog.timeouts[0].cSubType, 7);
    EXPECT_EQ(timeoutLog.timeouts[0].wSeq, 12);
    // The key must be free here, because the next case uses the same command and sequence.
    EXPECT_FALSE(sender.IsPending(ReliableKey(12, 39)));
  }
  for (const RecordingUdp::Datagram& d : udp->sent) {
    EXPECT_EQ(d.host, u"127.0.0.5"_s);
    EXPECT_EQ(d.port, 4000u);
    EXPECT_EQ(d.data, "packet");
  }
}

TEST_F(UdpSenderTest, AnAcknowledgementEndsTheTriesAndALateOneFindsNothing) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverUdp(15, 3, 6, 1), "p", "packet", false));
  clock->advance(2000);
  // The tries at 0, 1000 and 2000 ms.
  EXPECT_EQ(udp->sent.size(), 3u);
  EXPECT_TRUE(sender.Acknowledge(ReliableKey(3, 15)));
  clock->advance(10000);
  EXPECT_EQ(udp->sent.size(), 3u);
  EXPECT_TRUE(timeoutLog.timeouts.empty());
  EXPECT_FALSE(sender.Acknowledge(ReliableKey(3, 15)));
}

TEST_F(UdpSenderTest, ASecondPacketWithTheSameKeyReplacesTheFirst) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverUdp(15, 3, 6, 1), "p", "first", false));
  clock->advance(500);
  ASSERT_TRUE(sender.SendReliable(ReliableOverUdp(15, 3, 1, 1), "p", "second", false));
  // The second packet leaves at 500 and 1500 ms and times out at 500 + (1 + 1) * 1000 = 2500 ms.
  // The first packet's timer has to be gone, or it would have sent again at 1000 ms.
  clock->advance(5000);
  std::vector<QByteArray> sent;
  for (const auto& d : udp->sent) sent.push_back(d.data);
  EXPECT_EQ(sent, (std::vector<QByteArray>{"first", "second", "second"}));
  ASSERT_EQ(timeoutLog.timeouts.size(), 1u);
  EXPECT_EQ(timeoutLog.timeouts[0].atMs, 2500u);
}

TEST_F(UdpSenderTest, RefusesWhatItCannotSendReliably) {
  SendInfo unreliable = ReliableOverUdp(15, 1, 6, 1);
  unreliable.bNeedReply = false;
  EXPECT_FALSE(sender.SendReliable(unreliable, "p", "packet", false));
  EXPECT_FALSE(sender.SendReliable(ReliableOverUdp(15, 1, 6, 1), "p", QByteArray(), false));

  CLongCnnReliableUdpSender noSocket(nullptr);
  // Given a destination, so the absent socket is the only reason left to refuse. The two cases
  // below spoil the host and then the port in the same way.
  noSocket.SetDestination(u"127.0.0.5"_s, 4000);
  EXPECT_FALSE(noSocket.SendReliable(ReliableOverUdp(15, 1, 6, 1), "p", "packet", false));
  sender.SetDestination(QString(), 4000);
  EXPECT_FALSE(sender.SendReliable(ReliableOverUdp(15, 1, 6, 1), "p", "packet", false));
  sender.SetDestination(u"127.0.0.5"_s, 0);
  EXPECT_FALSE(sender.SendReliable(ReliableOverUdp(15, 1, 6, 1), "p", "packet", false));
  EXPECT_TRUE(udp->sent.empty());
}

TEST_F(UdpSenderTest, TriesFollowTheDestinationAndAFailedSendIsRepeated) {
  // The socket fails the first try, yet SendReliable succeeds: the packet is pending and its timer
  // repeats it. The fake records the failed datagram too, hence two entries below.
  udp->sendAnswer = -1;
  ASSERT_TRUE(sender.SendReliable(ReliableOverUdp(15, 1, 6, 1), "p", "packet", false));
  udp->sendAnswer = RecordingUdp::kWhole;
  // The destination is read at each try and not fixed when the packet is accepted, so the pending
  // packet goes to the new address.
  sender.SetDestination(u"127.0.0.6"_s, 4100);
  clock->advance(1000);
  ASSERT_EQ(udp->sent.size(), 2u);
  EXPECT_EQ(udp->sent[1].host, u"127.0.0.6"_s);
  EXPECT_EQ(udp->sent[1].port, 4100u);
}

TEST_F(UdpSenderTest, TakePendingHandsOverThePacketsOnceAndStopsTheirTries) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverUdp(15, 1, 6, 1), "one", "packet one", false));
  ASSERT_TRUE(sender.SendReliable(ReliableOverUdp(19, 2, 6, 1), "two", "packet two", true));
  std::vector<PendingPacket> taken;
  sender.TakePending(taken);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].wCmd, 15);
  EXPECT_EQ(taken[0].payload, "one");
  // The packet has already left once, at SendReliable, and that first try is not counted.
  EXPECT_EQ(taken[0].count, 0);
  EXPECT_EQ(taken[1].wCmd, 19);
  EXPECT_EQ(taken[1].payload, "two");
  EXPECT_EQ(taken[1].cRetryLimit, 6);

  const std::size_t sentBefore = udp->sent.size();
  clock->advance(20000);
  // Neither the repeats of the first packet nor the delayed first try of the second may happen
  // after the hand-over.
  EXPECT_EQ(udp->sent.size(), sentBefore);
  EXPECT_TRUE(timeoutLog.timeouts.empty());
  std::vector<PendingPacket> again;
  sender.TakePending(again);
  EXPECT_TRUE(again.empty());

  // The key is free again: a new packet under it gets its own timer.
  ASSERT_TRUE(sender.SendReliable(ReliableOverUdp(15, 1, 0, 1), "p", "again", false));
  // A limit of 0 means one try and a timeout after (0 + 1) * 1 s, so 2 s are enough to see it.
  clock->advance(2000);
  EXPECT_EQ(timeoutLog.timeouts.size(), 1u);
}

}  // namespace
