// The direct TCP channel on a recorded stream: its start and first hello, whole frames or
// nothing on the way out, frames in, the reliable sender's time-out, and the stream closing.
#include <gtest/gtest.h>

#include <thread>

#include "../base/recording_channel_sinks.h"
#include "common/timer.h"
#include "helpers/bound_method.h"
#include "kinds/tcp_dir_channel.h"
#include "kinds_test_support.h"
#include "testing/manual_clock.h"
#include "testing/net/recording_sockets.h"

using namespace Qt::StringLiterals;

namespace {

using namespace kinds_test;
using testing_net::RecordingTcpStream;

// The event mask the channel passes to its stream when it has something to write and wants to hear
// that the stream is ready.
constexpr long kWritableEvents = 35;

// The connection info stays a member so that a test can change one field and set it again before
// Start, or give it to a second channel. Both sinks are advised, since a closing is reported to
// the user and to the owner separately.
class TcpChannelTest : public ::testing::Test {
 protected:
  TcpChannelTest() {
    EXPECT_EQ(CLongCnnTcpDirChannel::CreateInstance(channel), S_OK);
    info.targetUin = kPeerUin;
    info.protocolType = ChannelPath::kTcp;
    info.connectionKind = ChannelPath::kDirect;
    info.connectorId = 4;
    channel->SetConnectionInfo(info);
    channel->SetSocket(tcp.get());
    EXPECT_EQ(channel->Advise(user.get()), S_OK);
    EXPECT_EQ(channel->AdviseOwner(owner.get()), S_OK);
  }

  // Started and hired by the peer, with nothing recorded yet.
  void StartHired() {
    ASSERT_EQ(channel->Start(), S_OK);
    // The frame goes to the stream as it is, without the relay packet the relayed channels expect
    // around it. What the channel answers to the Hire is dropped below, so the tests count from
    // zero.
    tcp->Deliver(PeerTcpFrame(39, 3, 100, HireBody(7, true)));
    ASSERT_EQ(channel->State(), ChannelState::kHired);
    tcp->writes.clear();
    user->calls.clear();
    owner->calls.clear();
  }

  testing_support::ScopedManualClock clock{100000};
  ConnectionInfo info;
  ComPtr<RecordingTcpStream> tcp = RecordingTcpStream::Create();
  ComPtr<CLongCnnTcpDirChannel> channel;
  ComPtr<RecordingUserSink> user = RecordingUserSink::Make();
  ComPtr<RecordingOwnerSink> owner = RecordingOwnerSink::Make();
};

TEST_F(TcpChannelTest, StartNeedsAStreamAndTheFirstHelloLeavesFiveSecondsLater) {
  ComPtr<CLongCnnTcpDirChannel> bare;
  ASSERT_EQ(CLongCnnTcpDirChannel::CreateInstance(bare), S_OK);
  EXPECT_EQ(bare->Start(), E_FAIL);
  EXPECT_EQ(bare->State(), ChannelState::kInitial);

  ASSERT_EQ(channel->Start(), S_OK);
  EXPECT_EQ(channel->State(), ChannelState::kIdle);
  // 200 ms short of the five seconds, even a writable stream gets no hello.
  clock->advance(4800);
  tcp->DeliverWritable();
  EXPECT_TRUE(tcp->writes.empty());
  clock->advance(200);
  // The timer does not write the hello itself. It asks the stream for its events, once, and the
  // hello leaves with the writable event that follows.
  EXPECT_EQ(tcp->selects, std::vector<long>{kWritableEvents});
  tcp->DeliverWritable();
  ASSERT_EQ(tcp->writes.size(), 1u);
  const QByteArray hello = tcp->writes[0];
  // 12 bytes: the length, command 39, its sequence, sub-command 1, no cipher, a reply wanted,
  // and the one zero byte of an empty payload.
  EXPECT_EQ(hello.left(6).toHex(), "0c0000000027");
  // Bytes 6 and 7 hold the sequence, which the test cannot know beforehand, so the comparison
  // leaves them out.
  EXPECT_EQ(hello.mid(8).toHex(), "01000100");
}

// The keep-alive of an idle channel: the peer's acknowledgement of a hello starts the next one,
// which leaves one retry interval (five seconds) after it, whenever in the timer service's
// shared five-second tick the acknowledgement came. In the client other five-second timers
// always keep that tick going; one does here.
TEST_F(TcpChannelTest, AnAcknowledgedHelloIsFollowedByTheNextFiveSecondsLater) {
  struct Idle {
    void Tick(UINT) {}
  } idle;
  // The adapter points at idle, which lives on this test's stack. The timer is therefore killed
  // and the adapter detached at the end, before idle goes away.
  const auto otherTimer = peerway::CTimerAdapter<Idle>::Make(&idle, &Idle::Tick);
  ASSERT_TRUE(Timer::SetTimer(5000, otherTimer.get(), 1));
  ASSERT_EQ(channel->Start(), S_OK);
  clock->advance(5000);
  tcp->DeliverWritable();
  ASSERT_EQ(tcp->writes.size(), 1u);
  // The sequence is big-endian in bytes 6 and 7: 01 02 reads as 258. Without the casts to BYTE a
  // value from 0x80 up could be sign-extended and spoil the result.
  const auto sequenceOf = [](const QByteArray& frame) { return WORD(BYTE(frame[6]) << 8 | BYTE(frame[7])); };
  const WORD first = sequenceOf(tcp->writes[0]);

  // Counted from Start, the acknowledgement comes at 5300 ms, between two ticks of the shared
  // timer. At 9300 nothing may have left, and at 10300 the next hello must be out. A channel that
  // missed the tick at 10000 would get the next one only at 15000 and fail here.
  clock->advance(300);
  tcp->Deliver(PeerTcpFrame(40, 1, first, QByteArray(1, '\0')));
  tcp->writes.clear();
  clock->advance(4000);
  tcp->DeliverWritable();
  EXPECT_TRUE(tcp->writes.empty());
  clock->advance(1000);
  tcp->DeliverWritable();
  ASSERT_EQ(tcp->writes.size(), 1u);
  EXPECT_EQ(tcp->writes[0].mid(4, 2).toHex(), "0027");
  EXPECT_EQ(tcp->writes[0][8], 1);
  // The next hello is a new packet with its own sequence, not the first one sent again.
  EXPECT_NE(sequenceOf(tcp->writes[0]), first);
  (void)Timer::KillTimer(otherTimer.get(), 0);
  otherTimer->Detach();
}

TEST_F(TcpChannelTest, ARelayedPathSendsNoHello) {
  // The class is still the direct one. The connection kind alone switches the hellos off, and
  // sixty seconds would have been time for twelve of them.
  info.connectionKind = ChannelPath::kRelayed;
  channel->SetConnectionInfo(info);
  ASSERT_EQ(channel->Start(), S_OK);
  clock->advance(60000);
  tcp->DeliverWritable();
  EXPECT_TRUE(tcp->writes.empty());
}

TEST_F(TcpChannelTest, ASendWritesOneWholeFrameOrFailsAndIsNeverWrittenAgain) {
  StartHired();
  ASSERT_EQ(SendBytes(channel.get(), 60, "AB"), S_OK);
  ASSERT_EQ(tcp->writes.size(), 1u);
  const QByteArray frame = tcp->writes[0];
  // 0d is 13, the 11 bytes of header and the two of "AB", and 3c is command 60. After the sequence
  // come sub-command, cipher and reply wanted, all zero here.
  EXPECT_EQ(frame.left(6).toHex(), "0d000000003c");
  EXPECT_EQ(frame.mid(8).toHex(), "0000004142");

  // A refused write and one taken in part give the caller the same E_PENDING. Only the second
  // leaves a trace, the 4 bytes of the 13 that the stream took.
  tcp->script = {-1};
  EXPECT_EQ(SendBytes(channel.get(), 60, "CD"), E_PENDING);
  tcp->script = {4};
  EXPECT_EQ(SendBytes(channel.get(), 60, "EF"), E_PENDING);
  ASSERT_EQ(tcp->writes.size(), 2u);
  EXPECT_EQ(tcp->writes[1].size(), 4);
  // Neither a writable event nor three seconds of time may bring the rest of the failed frame, and
  // the channel stays hired.
  tcp->DeliverWritable();
  clock->advance(3000);
  tcp->DeliverWritable();
  EXPECT_EQ(tcp->writes.size(), 2u);
  EXPECT_EQ(channel->State(), ChannelState::kHired);
}

TEST_F(TcpChannelTest, ReceivedFramesReachTheUserAndUndecodableOnesAreDropped) {
  StartHired();
  tcp->Deliver(PeerTcpFrame(60, 2, 5, "hi"));
  // The length matches the ten bytes that arrive, but a header alone takes eleven, so this cannot
  // be a frame. Like the empty delivery after it, it is dropped without a word to the user.
  tcp->Deliver(QByteArray::fromHex("0a000000003c00050200"));
  tcp->Deliver(QByteArray());
  EXPECT_EQ(user->calls, QStringList{u"data 60/2 seq 5 from 0 6869"_s});
}

TEST_F(TcpChannelTest, AReliableSendFromAnotherThreadIsRefused) {
  StartHired();
  HRESULT answer = S_OK;
  // The same send on the test's own thread succeeds right after, so the thread is the only reason
  // for the refusal. Nothing may have been written by then, or the count of one below would be
  // off.
  std::thread other([&] { answer = SendBytes(channel.get(), 35, "x", true); });
  other.join();
  EXPECT_EQ(answer, E_PENDING);
  EXPECT_TRUE(tcp->writes.empty());
  EXPECT_EQ(SendBytes(channel.get(), 35, "x", true), S_OK);
  EXPECT_EQ(tcp->writes.size(), 1u);
}

TEST_F(TcpChannelTest, AnUnansweredReliablePacketClosesTheChannelButCommand18DoesNot) {
  struct Case {
    WORD cmd;
    bool closes;
  };
  // The case with command 35 closes its channel, so each case builds its own stream and channel.
  // The user sink is shared and cleared once the channel is hired.
  for (const Case c : {Case{35, true}, Case{18, false}}) {
    SCOPED_TRACE(c.cmd);
    ComPtr<RecordingTcpStream> stream = RecordingTcpStream::Create();
    ASSERT_EQ(CLongCnnTcpDirChannel::CreateInstance(channel), S_OK);
    channel->SetConnectionInfo(info);
    channel->SetSocket(stream.get());
    ASSERT_EQ(channel->Advise(user.get()), S_OK);
    ASSERT_EQ(channel->Start(), S_OK);
    stream->Deliver(PeerTcpFrame(39, 3, 100, HireBody(7, true)));
    user->calls.clear();
    // The packet is written at once, then waits two intervals for its acknowledgement; the
    // ReHire still has time left.
    ASSERT_EQ(SendBytes(channel.get(), c.cmd, "x", true), S_OK);
    // Long enough for both intervals to run out. For command 18 the same silence is accepted, and
    // neither the user nor the stream notices anything.
    clock->advance(2500);
    EXPECT_EQ(channel->State(), c.closes ? ChannelState::kClosed : ChannelState::kHired);
    EXPECT_EQ(user->calls, c.closes ? QStringList{u"user closed"_s} : QStringList{});
    EXPECT_EQ(stream->closes, c.closes ? 1 : 0);
  }
}

TEST_F(TcpChannelTest, TheStreamClosingClosesTheChannelOnce) {
  StartHired();
  tcp->DeliverClose();
  // The second event finds the channel closed already, and each sink must still have heard of it
  // only once.
  tcp->DeliverClose();
  EXPECT_EQ(channel->State(), ChannelState::kClosed);
  EXPECT_EQ(user->calls, QStringList{u"user closed"_s});
  EXPECT_EQ(owner->calls, QStringList{u"owner closed"_s});
  // A closed channel answers E_ACCESSDENIED, so a caller can tell it from E_PENDING, which an open
  // channel gives when it cannot send now.
  EXPECT_EQ(SendBytes(channel.get(), 60, "late"), E_ACCESSDENIED);
}

TEST_F(TcpChannelTest, CloseClosesTheStreamAndTellsNobody) {
  StartHired();
  ComPtr<ILongCnnChannelSetup> setup(channel.get());
  EXPECT_EQ(setup->Close(), S_OK);
  EXPECT_EQ(tcp->closes, 1);
  // The stream's own close event still arrives after Close. It must not be reported as if the peer
  // had closed.
  tcp->DeliverClose();
  EXPECT_EQ(channel->State(), ChannelState::kClosed);
  EXPECT_TRUE(user->calls.isEmpty());
  EXPECT_TRUE(owner->calls.isEmpty());
}

TEST_F(TcpChannelTest, AWritableStreamTellsAHiredUserOnceTheReliableQueueIsOut) {
  ASSERT_EQ(channel->Start(), S_OK);
  // A writable stream is no news for the user while the channel is only idle.
  tcp->DeliverWritable();
  EXPECT_TRUE(user->calls.isEmpty());

  // The Hire's acknowledgement is refused, and the ReHire waits in the queue behind it.
  tcp->script = {-1, -1};
  tcp->Deliver(PeerTcpFrame(39, 3, 100, HireBody(7, true)));
  EXPECT_EQ(channel->State(), ChannelState::kHired);
  // One refusal is enough to keep both packets queued for another event, and the user must not be
  // told "ready" ahead of them.
  tcp->script = {-1};
  tcp->DeliverWritable();
  EXPECT_TRUE(user->calls.isEmpty());
  tcp->DeliverWritable();
  EXPECT_EQ(user->calls, QStringList{u"ready"_s});
  // Refused writes are not recorded, so these are the packets that really left, in the order they
  // were queued: 0x28 is the acknowledgement, command 40, and 0x27 with sub-command 4 is the
  // ReHire.
  ASSERT_EQ(tcp->writes.size(), 2u);
  EXPECT_EQ(tcp->writes[0].mid(4, 2).toHex(), "0028");
  EXPECT_EQ(tcp->writes[1].mid(4, 2).toHex(), "0027");
  EXPECT_EQ(tcp->writes[1][8], char(4));
}

TEST_F(TcpChannelTest, RealtimeReceiveMovesTheStreamToTheReceiveThreadOnlyWhenAskedFor) {
  StartHired();
  // Without a session config that asks for realtime receiving the call still answers S_OK, but the
  // stream is not attached to anything.
  EXPECT_EQ(channel->SetRealtimeRecv(TRUE), S_OK);
  EXPECT_EQ(tcp->attachedToken, nullptr);

  ComPtr<IBaseData> config;
  ASSERT_TRUE(BaseData::CreateData(config.Put()));
  (void)config->SetDword(u"dwSessionId_LONGCNN_SES_CFG", 7);
  (void)config->SetDword(u"dwTargetUin_LONGCNN_SES_CFG", kPeerUin);
  (void)config->SetBool(u"bActive_LONGCNN_SES_CFG", FALSE);
  (void)config->SetWord(u"wTargetLongCnnVer_LONGCNN_SES_CFG", 201);
  const GUID app{};
  CBuffer guid(&app, sizeof app);
  (void)config->SetMem(u"buf16AppGuid_LONGCNN_APP_CFG", guid.GetBuffer());
  (void)config->SetBool(u"bRealtimeRecv_LONGCNN_APP_CFG", TRUE);
  (void)config->SetWord(u"wRealtimeRecvCmd_LONGCNN_APP_CFG", 61);
  // The config alone does not move the stream. It takes the next SetRealtimeRecv, after which the
  // stream is attached under the channel's own pointer.
  ASSERT_EQ(channel->SetSessionConfig(config.get()), S_OK);
  EXPECT_EQ(channel->SetRealtimeRecv(TRUE), S_OK);
  EXPECT_EQ(tcp->attachedToken, channel.get());

  // Fired, the channel takes its stream back to the main thread.
  EXPECT_EQ(channel->Fire(1), S_OK);
  EXPECT_EQ(tcp->attachedToken, nullptr);
}

}  // namespace
