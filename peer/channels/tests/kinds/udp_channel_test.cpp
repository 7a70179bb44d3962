// The UDP channel on a recorded socket: its start, which frames it takes, following the peer
// to a new source only once that source answered a hello, late Hires and repeated requests,
// and closing.
#include <gtest/gtest.h>

#include <set>

#include "../base/recording_channel_sinks.h"
#include "kinds/udp_channel.h"
#include "kinds_test_support.h"
#include "testing/manual_clock.h"
#include "testing/net/recording_sockets.h"

using namespace Qt::StringLiterals;

namespace {

using namespace kinds_test;
using testing_net::RecordingUdp;

const QString kPeerAddress = u"127.0.0.9"_s;
constexpr WORD kPeerPort = 7000;

// What one sent datagram says.
struct Sent {
  // Keeps the destination beside the decoded frame, because most tests ask both what was sent and
  // where it went.
  QString host;
  UINT port = 0;
  WORD cmd = 0;
  BYTE sub = 0;
  WORD seq = 0;
  QByteArray payload;
};

// Every test begins with a channel that is already started, so its three hellos are in udp->sent
// until Hire or the test itself clears them.
class UdpChannelTest : public ::testing::Test {
 protected:
  UdpChannelTest() { Restart(); }

  // Gives a table case a fresh socket and channel, without the sequence numbers, Fires and hellos
  // the last one remembered. The user sink stays the same and is only cleared.
  void Restart() {
    udp = RecordingUdp::Create();
    EXPECT_EQ(CLongCnnUdpChannel::CreateInstance(channel), S_OK);
    ConnectionInfo info;
    info.remoteAddress = kPeerAddress;
    info.remotePort = kPeerPort;
    info.targetUin = kPeerUin;
    info.protocolType = ChannelPath::kUdp;
    info.connectorId = 16;
    channel->SetConnectionInfo(info);
    channel->SetServices(SignedInServices(kOwnUin));
    channel->SetSocket(udp.get());
    EXPECT_EQ(channel->Advise(user.get()), S_OK);
    EXPECT_EQ(channel->Start(), S_OK);
    user->calls.clear();
  }

  // The host never changes, so a test moves the peer to a new source by passing another port.
  void Arrive(const QByteArray& frame, WORD port = kPeerPort) { udp->Deliver(kPeerAddress, port, frame); }

  // Brings the channel from idle to hired with session 7's Hire body, then drops the hellos and
  // the answers so that the test counts from zero.
  void Hire() {
    Arrive(PeerUdpFrame(39, 3, 100, HireBody(7, true)));
    ASSERT_EQ(channel->State(), ChannelState::kHired);
    udp->sent.clear();
    user->calls.clear();
  }

  // Each datagram must decode and run from this client to the peer, so every test that reads the
  // frames checks both Uins as well.
  std::vector<Sent> SentFrames() const {
    std::vector<Sent> frames;
    for (const auto& datagram : udp->sent) {
      OurUdpFrame read;
      EXPECT_TRUE(ReadOurUdpFrame(datagram.data, read));
      EXPECT_EQ(read.fromUin, kOwnUin);
      EXPECT_EQ(read.toUin, kPeerUin);
      frames.push_back({datagram.host, datagram.port, read.cmd, read.sub, read.seq, read.payload});
    }
    return frames;
  }

  testing_support::ScopedManualClock clock{100000};
  ComPtr<RecordingUdp> udp;
  ComPtr<RecordingUserSink> user = RecordingUserSink::Make();
  ComPtr<CLongCnnUdpChannel> channel;
};

TEST_F(UdpChannelTest, StartSendsThreeHellosAndAReliableOneTwoSecondsLater) {
  ComPtr<CLongCnnUdpChannel> bare;
  // This channel has no socket, which is enough for Start to fail.
  ASSERT_EQ(CLongCnnUdpChannel::CreateInstance(bare), S_OK);
  EXPECT_EQ(bare->Start(), E_FAIL);

  EXPECT_EQ(channel->State(), ChannelState::kIdle);
  ASSERT_EQ(udp->sent.size(), 3u);
  // The first three hellos leave within Start. The fourth needs the two seconds, so counting
  // before and after tells them apart.
  clock->advance(2000);
  const auto frames = SentFrames();
  ASSERT_EQ(frames.size(), 4u);
  for (const Sent& hello : frames) {
    EXPECT_EQ(hello.host, kPeerAddress);
    EXPECT_EQ(hello.port, kPeerPort);
    EXPECT_EQ(hello.cmd, 39);
    EXPECT_EQ(hello.sub, 1);
    EXPECT_TRUE(hello.payload.isEmpty());
  }
  OurUdpFrame first;
  ASSERT_TRUE(ReadOurUdpFrame(udp->sent[0].data, first));
  EXPECT_EQ(udp->sent[0].data.size(), 18);
  EXPECT_EQ(first.mainVersion, Version::GetMainVersion());
  EXPECT_EQ(first.subVersion, Version::GetSubVersion());
  // A new mask for each frame.
  std::set<char> masks;
  // Byte 3 of the datagram holds the mask. Two frames may happen to share a value, so the test
  // asks only that the four do not all have the same one.
  for (const auto& datagram : udp->sent) masks.insert(datagram.data[3]);
  EXPECT_GT(masks.size(), 1u);
}

TEST_F(UdpChannelTest, OnlyFramesFromTheTargetToThisClientAreTaken) {
  struct Case {
    const char* name;
    QByteArray frame;
    bool taken;
  };
  QByteArray oldVersion = PeerUdpFrame(39, 3, 100, HireBody(7, true));
  // Byte 1 holds the main version, and a frame that gives 0 there is not taken even though the
  // rest of it is valid.
  oldVersion[1] = 0;
  // All four cases build on the same Hire, and the last one delivers it untouched. That proves the
  // others stay idle because of their one difference.
  const Case cases[] = {
      {"from another Uin", PeerUdpFrame(39, 3, 100, HireBody(7, true), 30003), false},
      {"main version 0", oldVersion, false},
      {"header only", PeerUdpFrame(39, 3, 100).left(17), false},
      {"from the target", PeerUdpFrame(39, 3, 100, HireBody(7, true)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Arrive(c.frame);
    EXPECT_EQ(channel->State(), c.taken ? ChannelState::kHired : ChannelState::kIdle);
  }
}

TEST_F(UdpChannelTest, TheDestinationMovesOnlyOnceTheNewSourceAnsweredAHello) {
  Hire();
  constexpr WORD kNewPort = 7100;
  // A frame from a new source is delivered to the user at once, yet it only earns that source a
  // hello. The destination has to wait for the answer.
  Arrive(PeerUdpFrame(60, 0, 1, "moved"), kNewPort);
  EXPECT_EQ(user->calls, QStringList{u"data 60/0 seq 1 from 20002 6d6f766564"_s});
  std::vector<Sent> frames = SentFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].port, kNewPort);
  EXPECT_EQ(frames[0].cmd, 39);
  EXPECT_EQ(frames[0].sub, 1);
  const WORD helloSeq = frames[0].seq;
  EXPECT_EQ(channel->RemotePort(), kPeerPort);

  // Until then everything goes to the old address, and the new one is asked again only
  // after two seconds.
  udp->sent.clear();
  ASSERT_EQ(SendBytes(channel.get(), 60, "data"), S_OK);
  Arrive(PeerUdpFrame(60, 0, 2, "again"), kNewPort);
  // An acknowledgement with the wrong sequence does not prove that the source received the hello.
  // It neither moves the destination nor brings another hello.
  Arrive(PeerUdpFrame(40, 1, WORD(helloSeq + 1), QByteArray(1, '\0')), kNewPort);
  frames = SentFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].port, kPeerPort);
  EXPECT_EQ(frames[0].payload, "data");
  EXPECT_EQ(channel->RemotePort(), kPeerPort);

  // The answer from elsewhere does not count.
  Arrive(PeerUdpFrame(40, 1, helloSeq, QByteArray(1, '\0')), 7200);
  EXPECT_EQ(channel->RemotePort(), kPeerPort);
  // Two seconds on, the source may be asked again. Clearing the list after the wait leaves the new
  // hello as the only frame in it.
  clock->advance(2000);
  udp->sent.clear();
  Arrive(PeerUdpFrame(60, 0, 3, "third"), kNewPort);
  frames = SentFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].port, kNewPort);
  const WORD secondHelloSeq = frames[0].seq;

  // The right sequence from the port that was asked moves the destination. From here on unreliable
  // and reliable frames alike go to port 7100, which the two sends below check.
  Arrive(PeerUdpFrame(40, 1, secondHelloSeq, QByteArray(1, '\0')), kNewPort);
  EXPECT_EQ(channel->RemotePort(), kNewPort);
  EXPECT_EQ(channel->RemoteAddress(), kPeerAddress);
  udp->sent.clear();
  ASSERT_EQ(SendBytes(channel.get(), 60, "plain"), S_OK);
  ASSERT_EQ(SendBytes(channel.get(), 35, "sure", true), S_OK);
  frames = SentFrames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].port, kNewPort);
  EXPECT_EQ(frames[1].port, kNewPort);
  EXPECT_EQ(frames[1].payload, "sure");
}

TEST_F(UdpChannelTest, AHireOlderThanARecentFireIsDropped) {
  struct Case {
    const char* name;
    WORD fireSeq;
    WORD hireSeq;
    UINT after;
    bool taken;
  };
  // Sequences are compared across the 16-bit wrap: from 65533 to 3 is six steps forward, so that
  // Hire counts as newer. An equal number counts as old. After 20 seconds the Fire no longer
  // matters, and even the older Hire is taken.
  const Case cases[] = {
      {"older, 5 s after", 12, 10, 5000, false},
      {"the Fire's own number", 12, 12, 5000, false},
      {"newer", 12, 13, 5000, true},
      {"older, 20 s after", 12, 10, 20000, true},
      {"past the wrap", 65533, 3, 5000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // The Fire reaches a channel that was never hired. It is remembered all the same, or the Hires
    // that follow could not be dropped.
    Arrive(PeerUdpFrame(39, 5, c.fireSeq, QByteArray(1, '\x02')));
    clock->advance(c.after);
    Arrive(PeerUdpFrame(39, 3, c.hireSeq, HireBody(7, true)));
    EXPECT_EQ(channel->State(), c.taken ? ChannelState::kHired : ChannelState::kIdle);
  }
}

TEST_F(UdpChannelTest, ARepeatedRequestIsAcknowledgedTwiceAndDeliveredOnce) {
  Hire();
  Arrive(PeerUdpFrame(35, 0, 9, "once"));
  // A peer repeats a request when it saw no acknowledgement, so the repeat needs an answer of its
  // own, but the user must not get the data twice.
  Arrive(PeerUdpFrame(35, 0, 9, "once"));
  EXPECT_EQ(user->calls, QStringList{u"data 35/0 seq 9 from 20002 6f6e6365"_s});
  const auto frames = SentFrames();
  // Only the acknowledgements of sequence 9 are counted, command 36 for a request with command 35,
  // so other frames the channel may send do not disturb the result.
  int acknowledgements = 0;
  for (const Sent& frame : frames)
    if (frame.cmd == 36 && frame.seq == 9) ++acknowledgements;
  EXPECT_EQ(acknowledgements, 2);
}

TEST_F(UdpChannelTest, CloseSendsFiveClosePacketsAndTellsNobody) {
  Hire();
  ComPtr<ILongCnnChannelSetup> setup(channel.get());
  EXPECT_EQ(setup->Close(), S_OK);
  // The clock does not move after Close, so all five packets must have left during the call
  // itself.
  const auto frames = SentFrames();
  ASSERT_EQ(frames.size(), 5u);
  for (const Sent& close : frames) {
    EXPECT_EQ(close.cmd, 39);
    EXPECT_EQ(close.sub, 9);
  }
  EXPECT_EQ(channel->State(), ChannelState::kClosed);
  EXPECT_TRUE(user->calls.isEmpty());
}

TEST_F(UdpChannelTest, TheSocketClosingClosesTheChannelOnceAsClosedByThePeer) {
  Hire();
  udp->DeliverClose();
  // The repeated event must add no second call. The user hears the variant "with context" here,
  // where the TCP channel reports a plain "user closed".
  udp->DeliverClose();
  EXPECT_EQ(channel->State(), ChannelState::kClosed);
  EXPECT_EQ(user->calls, QStringList{u"user closed with context"_s});
}

TEST_F(UdpChannelTest, ADatagramTheSystemRefusesIsAFailedSend) {
  Hire();
  // The refusal concerns this one datagram only. The caller gets E_PENDING, and the next send on
  // the same channel succeeds once the socket takes whole datagrams again.
  udp->sendAnswer = -1;
  EXPECT_EQ(SendBytes(channel.get(), 60, "lost"), E_PENDING);
  udp->sendAnswer = RecordingUdp::kWhole;
  EXPECT_EQ(SendBytes(channel.get(), 60, "sent"), S_OK);
}

}  // namespace
