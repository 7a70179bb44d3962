// The TCP reliable sender: packets leave in order through Flush, a packet the connection
// took is never written again (not even after a short write), and the retry timer only
// measures how long the acknowledgement takes.
#include <gtest/gtest.h>

#include <vector>

#include "interfaces/peer_channel.h"
#include "network/socket_base.h"
#include "reliable/reliable_tcp_sender.h"
#include "testing/manual_clock.h"
#include "testing/net/recording_sockets.h"

namespace {

using testing_net::RecordingTcpStream;

// The sender accepts only packets with bNeedReply set. With the default limit and interval an
// unacknowledged packet times out after (6 + 1) * 1 = 7 s.
SendInfo ReliableOverTcp(WORD cmd, WORD seq, BYTE limit = 6, BYTE interval = 1) {
  SendInfo info;
  info.wCmd = cmd;
  info.wSeq = seq;
  info.bNeedReply = true;
  info.cRetryLimit = limit;
  info.cRetryInterval = interval;
  info.cPacketNumPerTime = 1;
  return info;
}

// bReply marks the packet as an answer. It keeps bNeedReply so that SendReliable takes it, but it
// is forgotten once written instead of waiting for an answer of its own.
SendInfo Acknowledgement(WORD cmd, WORD seq) {
  SendInfo info = ReliableOverTcp(cmd, seq, 3, 2);
  info.bReply = true;
  return info;
}

class TimeoutCount final : public IReliableSendTimeout {
 public:
  void OnChannelTimeout(CLongCnnReliableSenderBase*, WORD wCmd, BYTE, WORD) override { commands.push_back(wCmd); }
  std::vector<WORD> commands;
};

class TcpSenderTest : public ::testing::Test {
 protected:
  TcpSenderTest() { sender.SetTimeoutSink(&timeouts); }

  testing_support::ScopedManualClock clock{100000};
  ComPtr<RecordingTcpStream> tcp = RecordingTcpStream::Create();
  CLongCnnReliableTcpSender sender{tcp.get()};
  TimeoutCount timeouts;
};

TEST_F(TcpSenderTest, FlushWritesInOrderAndARefusedPacketWaitsWholeAtTheFront) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 1), "a", "frame A", false));
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 2), "b", "frame B", false));
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 3), "c", "frame C", false));
  // SendReliable only queues; nothing reaches the stream before Flush.
  EXPECT_TRUE(tcp->writes.empty());

  // Each script entry answers one write: -1 refuses, a number is the count of bytes taken. When
  // the script has run out, writes are taken whole. Flush returns how many packets still wait,
  // here all 3, since it stops at the first refusal and does not try B or C.
  tcp->script = {-1};
  EXPECT_EQ(sender.Flush(), 3u);
  EXPECT_TRUE(tcp->writes.empty());
  // 7 is the full length of frame A, so A leaves. B is refused and stays ahead of C.
  tcp->script = {7, -1};
  EXPECT_EQ(sender.Flush(), 2u);
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_EQ(tcp->writes, (std::vector<QByteArray>{"frame A", "frame B", "frame C"}));
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_EQ(tcp->writes.size(), 3u);
}

TEST_F(TcpSenderTest, AShortWriteIsNeverRepeated) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 1), "a", "frame A", false));
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 2), "b", "frame B", false));
  // Three bytes of frame A are taken. The packet counts as written, and Flush stops there with B
  // still queued. The next call goes on with B and not with the rest of A.
  tcp->script = {3};
  EXPECT_EQ(sender.Flush(), 1u);
  EXPECT_EQ(sender.Flush(), 0u);
  // Long enough for several retry ticks, none of which may queue frame A again.
  clock->advance(3000);
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_EQ(tcp->writes, (std::vector<QByteArray>{"fra", "frame B"}));
}

TEST_F(TcpSenderTest, AnUnacknowledgedPacketIsWrittenOnceAndTimesOutAfterLimitPlusOneIntervals) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 1, 6, 2), "a", "frame A", false));
  EXPECT_EQ(sender.Flush(), 0u);
  // The timeout is due after (6 + 1) * 2 s = 14000 ms, so this stops one millisecond before it.
  clock->advance(13999);
  EXPECT_TRUE(timeouts.commands.empty());
  // ReliableKey takes the sequence first and the command second, the reverse of ReliableOverTcp.
  EXPECT_TRUE(sender.IsPending(ReliableKey(1, 15)));
  clock->advance(1);
  EXPECT_EQ(timeouts.commands, std::vector<WORD>{15});
  EXPECT_FALSE(sender.IsPending(ReliableKey(1, 15)));
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_EQ(tcp->writes.size(), 1u);
}

TEST_F(TcpSenderTest, AnAcknowledgedPacketStaysWrittenOnceAndDoesNotTimeOut) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 1), "a", "frame A", false));
  (void)sender.Flush();
  clock->advance(2000);
  EXPECT_TRUE(sender.Acknowledge(ReliableKey(1, 15)));
  // Well past the 7 s at which the packet would have timed out without the acknowledgement.
  clock->advance(20000);
  EXPECT_TRUE(timeouts.commands.empty());
  EXPECT_EQ(tcp->writes.size(), 1u);
}

TEST_F(TcpSenderTest, ADelayedPacketIsQueuedAtTheFirstTickAndAsksForAWritableEvent) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(39, 1, 40, 5), QByteArray(), "hello", true));
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_TRUE(tcp->writes.empty());
  clock->advance(5000);
  // The first tick queues the packet and selects for FD_WRITE, so that the writable event can lead
  // to a Flush. A Winsock select replaces the previous mask, so reading and closing have to be
  // named again.
  EXPECT_EQ(tcp->selects, std::vector<long>{FD_READ | FD_WRITE | FD_CLOSE});
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_EQ(tcp->writes, std::vector<QByteArray>{"hello"});
  // Two more ticks pass while the packet waits for its acknowledgement. They neither queue it
  // again nor select again.
  clock->advance(10000);
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_EQ(tcp->writes.size(), 1u);
  EXPECT_EQ(tcp->selects.size(), 1u);
}

TEST_F(TcpSenderTest, AnAcknowledgementIsWrittenOnceThenForgotten) {
  ASSERT_TRUE(sender.SendReliable(Acknowledgement(16, 9), "", "ack", false));
  EXPECT_TRUE(sender.IsPending(ReliableKey(9, 16)));
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_FALSE(sender.IsPending(ReliableKey(9, 16)));
  // The retry times of the acknowledgement, (3 + 1) * 2 = 8 s, are long over, and there is neither
  // a second write nor a timeout.
  clock->advance(30000);
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_EQ(tcp->writes, std::vector<QByteArray>{"ack"});
  EXPECT_TRUE(timeouts.commands.empty());
}

TEST_F(TcpSenderTest, AQueuedPacketReplacedUnderItsKeyLeavesOnce) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 1), "a", "old", false));
  // The same command and sequence make the same key, so this takes the place of the first packet,
  // whose queued frame must not leave.
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 1), "a", "new", false));
  EXPECT_EQ(sender.Flush(), 0u);
  EXPECT_EQ(tcp->writes, std::vector<QByteArray>{"new"});
}

TEST_F(TcpSenderTest, HandedOverPacketsLeaveNoQueueOrTimerBehind) {
  ASSERT_TRUE(sender.SendReliable(ReliableOverTcp(15, 1), "a", "frame A", false));
  ASSERT_TRUE(sender.SendReliable(Acknowledgement(16, 4), "", "ack", false));
  std::vector<PendingPacket> taken;
  sender.TakePending(taken);
  // Only the packet that waits for an answer is handed over. The queued acknowledgement is dropped
  // and not written later either.
  ASSERT_EQ(taken.size(), 1u);
  // What is handed over is the payload, not the frame built for this connection.
  EXPECT_EQ(taken[0].payload, "a");
  EXPECT_EQ(sender.Flush(), 0u);
  clock->advance(20000);
  EXPECT_TRUE(tcp->writes.empty());
  EXPECT_TRUE(timeouts.commands.empty());
}

TEST_F(TcpSenderTest, RefusesWithoutAConnectionOrWithoutBNeedReply) {
  CLongCnnReliableTcpSender noSocket(nullptr);
  EXPECT_FALSE(noSocket.SendReliable(ReliableOverTcp(15, 1), "a", "frame", false));
  SendInfo oneWay = ReliableOverTcp(15, 1);
  oneWay.bNeedReply = false;
  EXPECT_FALSE(sender.SendReliable(oneWay, "a", "frame", false));
  // It is the empty frame that is refused; an empty payload is accepted, as the delayed packet's
  // test shows.
  EXPECT_FALSE(sender.SendReliable(ReliableOverTcp(15, 1), "a", QByteArray(), false));
}

}  // namespace
