// The relayed channels on recorded sockets with a real room codec: TCP frames cut into relay
// data of at most 2048 bytes and put together again, the send window, the relay server's
// packets that close the room, and UDP frames wrapped whole.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "../base/recording_channel_sinks.h"
#include "kinds/tcp_relay_channel.h"
#include "kinds/udp_relay_channel.h"
#include "kinds_test_support.h"
#include "testing/manual_clock.h"
#include "testing/net/recording_sockets.h"

using namespace Qt::StringLiterals;

namespace {

using namespace kinds_test;
using testing_net::RecordingTcpStream;
using testing_net::RecordingUdp;

const QString kServer = u"127.0.0.5"_s;
// Tests that check the destination compare every datagram's host and port with this pair, so a
// relayed channel that sent straight to the peer would fail there.
constexpr WORD kServerPort = 5017;
// The largest slice of a frame that one relay-data packet carries. The tests count in it, so a
// frame of kPiece + 1 bytes is the smallest that needs two packets.
constexpr DWORD kPiece = CLongCnnTcpSvrRelayChannel::kPieceSize;

// The target is kPeerUin, the same peer whose frames the tests deliver. Any protocol type other
// than TCP gets the connector id 502, so a further relayed kind would need its own branch here.
ConnectionInfo RelayedPath(int protocolType) {
  ConnectionInfo info;
  info.remoteAddress = kServer;
  info.remotePort = kServerPort;
  info.targetUin = kPeerUin;
  info.connectionKind = ChannelPath::kRelayed;
  info.protocolType = DWORD(protocolType);
  info.connectorId = protocolType == ChannelPath::kTcp ? 500 : 502;
  info.netType = 1;
  return info;
}

// A small frame of the peer, and how the user hears of it.
const QByteArray kSmallFrame = PeerTcpFrame(60, 0, 2, "ok");
// The sink writes command/sub-command, sequence, sender and the payload in hex, so "ok" reads
// 6f6b. The sender is 0 for frames that came over TCP, while the UDP tests hear 20002.
const QString kSmallFrameHeard = u"data 60/0 seq 2 from 0 6f6b"_s;

// Each test gets a stream and a channel that is fully set up but not started. The clock is the
// first member, so it is built before the channel and destroyed after it, and no timer of the
// channel outlives the manual time.
class TcpRelayTest : public ::testing::Test {
 protected:
  TcpRelayTest() { Restart(); }

  // Table tests call this again for each case to drop whatever the last channel had collected or
  // staged. The user sink is kept across restarts, which is why its calls are cleared once the new
  // channel is set up.
  void Restart() {
    tcp = RecordingTcpStream::Create();
    EXPECT_EQ(CLongCnnTcpSvrRelayChannel::CreateInstance(channel), S_OK);
    channel->SetConnectionInfo(RelayedPath(ChannelPath::kTcp));
    channel->SetSocket(tcp.get());
    EXPECT_TRUE(channel->SetRelayCodec(RoomCodec()));
    EXPECT_EQ(channel->Advise(user.get()), S_OK);
    user->calls.clear();
  }

  // Started and hired by the peer, with nothing recorded yet.
  void StartHired() {
    // A failed ASSERT leaves only this helper and the test body goes on, so the first failure
    // reported is the one to read.
    ASSERT_EQ(channel->Start(), S_OK);
    tcp->Deliver(Relayed(PeerTcpFrame(39, 3, 100, HireBody(7, true))));
    ASSERT_EQ(channel->State(), ChannelState::kHired);
    // The answers to the Hire are dropped here, so the tests can count packets and calls from
    // zero.
    tcp->writes.clear();
    user->calls.clear();
  }

  // The frame bytes each relay-data packet written so far carried.
  std::vector<QByteArray> Pieces() const {
    // Every write is unwrapped as a complete relay packet. A test that lets the stream take only
    // part of a packet has to look at tcp->writes itself.
    std::vector<QByteArray> pieces;
    for (const QByteArray& packet : tcp->writes) pieces.push_back(RelayedData(packet));
    return pieces;
  }

  testing_support::ScopedManualClock clock{100000};
  ComPtr<RecordingTcpStream> tcp;
  ComPtr<RecordingUserSink> user = RecordingUserSink::Make();
  ComPtr<CLongCnnTcpSvrRelayChannel> channel;
};

// The bare channel gains one part at a time: a null codec is refused, Start fails without a
// stream, and it fails again with a stream but no codec. A failed Start leaves the state at
// kInitial.
TEST_F(TcpRelayTest, StartNeedsTheStreamAndTheCodecAndNoHelloEverLeaves) {
  ComPtr<CLongCnnTcpSvrRelayChannel> bare;
  ASSERT_EQ(CLongCnnTcpSvrRelayChannel::CreateInstance(bare), S_OK);
  EXPECT_FALSE(bare->SetRelayCodec(nullptr));
  EXPECT_EQ(bare->Start(), E_FAIL);
  bare->SetSocket(tcp.get());
  EXPECT_EQ(bare->Start(), E_FAIL);
  EXPECT_EQ(bare->State(), ChannelState::kInitial);

  ASSERT_EQ(channel->Start(), S_OK);
  EXPECT_EQ(channel->State(), ChannelState::kIdle);
  // Thirty seconds is six times the delay after which the direct TCP channel sends its first
  // hello. The writable event then gives anything queued its chance to leave.
  clock->advance(30000);
  tcp->DeliverWritable();
  EXPECT_TRUE(tcp->writes.empty());
}

TEST_F(TcpRelayTest, ALongUnreliableFrameLeavesInPiecesOneAtATime) {
  StartHired();
  // A TCP frame has 11 bytes ahead of its payload: length 4, command 2, sequence 2, and one each
  // for sub-command, cipher and reply wanted. The payload is therefore 2038 bytes, and the frame
  // splits into 2048 + 1.
  const QByteArray payload(int(kPiece) + 1 - 11, 'p');  // a frame of 2049 bytes
  // Each entry answers one write: how many bytes the stream takes at most, or -1 for a refusal,
  // which records nothing. Twice kPiece leaves room for the relay packet around the piece.
  tcp->script = {int(kPiece) * 2, -1};                  // the first piece is taken, the staged one refused
  ASSERT_EQ(SendBytes(channel.get(), 60, payload), S_OK);
  ASSERT_EQ(Pieces().size(), 1u);
  EXPECT_EQ(Pieces()[0].size(), int(kPiece));

  // Nothing new while a piece is staged; the check itself sends the staged piece.
  EXPECT_EQ(SendBytes(channel.get(), 60, "next"), E_PENDING);
  const auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  // Joined again, the pieces must give the frame unchanged. The length is little-endian, 01 08 00
  // 00 for 0x0801 = 2049, while the command is big-endian, 00 3c for 60.
  const QByteArray frame = pieces[0] + pieces[1];
  EXPECT_EQ(frame.left(4).toHex(), "01080000");
  EXPECT_EQ(frame.mid(4, 2).toHex(), "003c");
  EXPECT_EQ(frame.mid(11), payload);
  // The staged piece left during the refused call, so the same send now succeeds and goes out as a
  // frame of its own.
  EXPECT_EQ(SendBytes(channel.get(), 60, "next"), S_OK);
  EXPECT_EQ(Pieces().back().mid(11), "next");

  tcp->writes.clear();
  HRESULT answer = S_OK;
  // From another thread a frame that would need a second piece is refused before any of it is
  // written, while one that fits in a single piece goes out. The one packet counted at the end is
  // the short frame. The join comes before each read of answer, so the two threads never touch it
  // at once.
  std::thread other([&] { answer = SendBytes(channel.get(), 60, payload); });
  other.join();
  EXPECT_EQ(answer, E_PENDING);
  std::thread short_([&] { answer = SendBytes(channel.get(), 60, "short"); });
  short_.join();
  EXPECT_EQ(answer, S_OK);
  EXPECT_EQ(Pieces().size(), 1u);
}

TEST_F(TcpRelayTest, AStagedPieceTheStreamTookInPartIsNotWrittenAgain) {
  StartHired();
  // The frame is 2148 + 11 = 2159 bytes, so 111 bytes are staged behind the first piece. Of that
  // second packet the stream takes only 10 bytes.
  const QByteArray payload(int(kPiece) + 100, 'p');
  tcp->script = {int(kPiece) * 2, 10};
  ASSERT_EQ(SendBytes(channel.get(), 60, payload), S_OK);
  ASSERT_EQ(tcp->writes.size(), 2u);
  EXPECT_EQ(tcp->writes[1].size(), 10);
  // A piece taken in part counts as gone. The writable event finds nothing staged, writes nothing
  // and tells the user that it may send again.
  tcp->DeliverWritable();
  EXPECT_EQ(tcp->writes.size(), 2u);
  EXPECT_EQ(user->calls, QStringList{u"ready"_s});
}

TEST_F(TcpRelayTest, AReliableFrameMustFitInOnePiece) {
  StartHired();
  // 2038 bytes of payload make a frame of 2049, one too many, and nothing of it may be written.
  // With 2037 the frame is exactly 2048 and leaves as one piece.
  EXPECT_EQ(SendBytes(channel.get(), 35, QByteArray(int(kPiece) + 1 - 11, 'r'), true), E_PENDING);
  EXPECT_TRUE(tcp->writes.empty());
  ASSERT_EQ(SendBytes(channel.get(), 35, QByteArray(int(kPiece) - 11, 'r'), true), S_OK);
  ASSERT_EQ(Pieces().size(), 1u);
  EXPECT_EQ(Pieces()[0].size(), int(kPiece));
}

// Builds the length field that opens a TCP frame, low byte first: 131073 is 0x00020001 and gives
// 01 00 02 00.
QByteArray LittleEndian(DWORD value) {
  QByteArray out;
  for (int i = 0; i < 4; ++i) out.append(char(value >> (8 * i)));
  return out;
}

TEST_F(TcpRelayTest, ThePeersPiecesArePutTogetherIntoWholeFrames) {
  // 5000 bytes in all, cut below into 2048 + 2048 + 904.
  const QByteArray large = PeerTcpFrame(60, 0, 1, QByteArray(5000 - 11, 'z'));
  const QString largeHeard = u"data 60/0 seq 1 from 0 "_s + QString::fromLatin1(QByteArray(5000 - 11, 'z').toHex());
  struct Case {
    const char* name;
    std::vector<QByteArray> pieces;
    QStringList heard;
  };
  // The small frame at the end of most cases shows whether the channel is ready for a new frame.
  // After a dropped piece it is heard. After an announced 131072 bytes, the largest length
  // accepted, it is swallowed as the continuation of that frame. A piece that runs past the
  // announced length is dropped with all collected before it: 2048 + 2048 + 1000 is 5096, more
  // than 5000.
  const Case cases[] = {
      {"one frame in three pieces", {large.left(2048), large.mid(2048, 2048), large.mid(4096)}, {largeHeard}},
      {"a whole frame in one piece", {kSmallFrame}, {kSmallFrameHeard}},
      {"no room for a length", {"abc", kSmallFrame}, {kSmallFrameHeard}},
      {"announced 131073 bytes", {LittleEndian(131073) + QByteArray(100, 'x'), kSmallFrame}, {kSmallFrameHeard}},
      {"announced 131072 bytes: collected", {LittleEndian(131072) + QByteArray(100, 'x'), kSmallFrame}, {}},
      {"two frames in one piece", {kSmallFrame + kSmallFrame, kSmallFrame}, {kSmallFrameHeard}},
      {"pieces past the announced length",
       {large.left(2048), large.mid(2048, 2048), QByteArray(1000, 'y'), kSmallFrame},
       {kSmallFrameHeard}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a new channel, the frame left half collected by one case would swallow the pieces of
    // the next.
    Restart();
    StartHired();
    for (const QByteArray& piece : c.pieces) tcp->Deliver(Relayed(piece));
    EXPECT_EQ(user->calls, c.heard);
  }
}

TEST_F(TcpRelayTest, TheWindowHoldsUnreliableTrafficUntilTheNextSecond) {
  StartHired();
  // With its header the frame is 1911 bytes and fits in one piece, so each send is one packet and
  // the last write is all that the send added.
  const QByteArray payload(1900, 'w');
  DWORD written = 0;
  // The cap on sends ends the loop even if the channel never blocks.
  int sends = 0;
  while (SendBytes(channel.get(), 60, payload) == S_OK && ++sends < 100000) written += DWORD(tcp->writes.back().size());
  // Blocked once more than the window and a fifth went out in this second.
  const auto limit = DWORD(double(CLongCnnTcpSvrRelayChannel::kWindowBytes) * 1.2);
  // The send that crosses the limit still succeeds and the one after it is refused. The total is
  // therefore above the limit, but not above it without the last packet.
  EXPECT_GT(written, limit);
  EXPECT_LE(written - DWORD(tcp->writes.back().size()), limit);
  // Reliable frames are held by the same window, and a writable event inside this second must not
  // tell the user to go on.
  EXPECT_EQ(SendBytes(channel.get(), 35, "r", true), E_PENDING);
  tcp->DeliverWritable();
  EXPECT_TRUE(user->calls.isEmpty());

  // When the second is over, the channel has to ask the stream for events again by itself, since
  // the user is waiting for "ready" and sends nothing. 35 is the mask that tcp_channel_test.cpp
  // calls kWritableEvents.
  clock->advance(1000);
  EXPECT_EQ(tcp->selects.back(), 35);
  tcp->DeliverWritable();
  EXPECT_EQ(user->calls, QStringList{u"ready"_s});
  EXPECT_EQ(SendBytes(channel.get(), 60, payload), S_OK);
}

// A file's chunks (10000 bytes each, five pieces on the relay) go out as fast as the relay
// server's connection takes them: two megabytes within one second of the window.
TEST_F(TcpRelayTest, TheWindowLetsAFileThroughAtTheSpeedOfTheConnection) {
  StartHired();
  // A frame of 10011 bytes: four pieces of 2048 and one of 1819.
  const QByteArray chunk(10000, 'c');
  constexpr DWORD kWanted = 2 * 1024 * 1024;
  DWORD sent = 0;
  // The clock stands still throughout, so everything counts against a single second of the window.
  // 210 accepted chunks reach the two megabytes, and the other attempts are there for the writable
  // events in between.
  for (int attempt = 0; attempt < 5000 && sent < kWanted; ++attempt) {
    if (SendBytes(channel.get(), 45, chunk) == S_OK)
      sent += DWORD(chunk.size());
    else
      tcp->DeliverWritable();  // the staged pieces of the last chunk leave one a writable event
  }
  EXPECT_GE(sent, kWanted);
}

// Both relayed kinds: what the server's packets do to a hired channel.
TEST(RelayedChannels, TheServerClosingTheRoomOrRefusingOurDataClosesTheChannel) {
  testing_support::ScopedManualClock clock{100000};
  struct Case {
    const char* name;
    QByteArray packet;
    bool closes;
  };
  // One changed byte near the end makes the check fail. Such a packet must be ignored, not taken
  // as a reason to close.
  QByteArray badCrc = Relayed("frame");
  badCrc[badCrc.size() - 2] = 'X';
  // Only notices 1 and 2 and a non-zero answer to our data close the channel. Anything that cannot
  // be read as a server packet leaves it hired.
  const Case cases[] = {
      {"room closed", RoomNotice(1), true},          {"server fault", RoomNotice(2), true},
      {"room open", RoomNotice(0), false},           {"relay data refused", ContentAnswer(5), true},
      {"relay data taken", ContentAnswer(0), false}, {"content with a wrong CRC", badCrc, false},
      {"not a server packet", "garbage", false},
  };
  for (const int protocol : {ChannelPath::kTcp, ChannelPath::kUdp}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(protocol);
      const auto tcp = RecordingTcpStream::Create();
      const auto udp = RecordingUdp::Create();
      // Sockets, codec and services are set on the concrete kind. The rest of the loop needs only
      // the base class, and this pointer keeps the channel alive after kind leaves its block.
      ComPtr<CLongCnnChannelBase> channel;
      std::function<void(const QByteArray&)> deliver;
      QByteArray hire;
      if (protocol == ChannelPath::kTcp) {
        ComPtr<CLongCnnTcpSvrRelayChannel> kind;
        ASSERT_EQ(CLongCnnTcpSvrRelayChannel::CreateInstance(kind), S_OK);
        kind->SetSocket(tcp.get());
        ASSERT_TRUE(kind->SetRelayCodec(RoomCodec()));
        channel = kind;
        deliver = [&](const QByteArray& bytes) { tcp->Deliver(bytes); };
        hire = PeerTcpFrame(39, 3, 100, HireBody(7, true));
      } else {
        ComPtr<CLongCnnUdpSvrRelayChannel> kind;
        ASSERT_EQ(CLongCnnUdpSvrRelayChannel::CreateInstance(kind), S_OK);
        kind->SetSocket(udp.get());
        kind->SetServices(SignedInServices(kOwnUin));
        ASSERT_TRUE(kind->SetRelayCodec(RoomCodec()));
        channel = kind;
        deliver = [&](const QByteArray& bytes) { udp->Deliver(kServer, kServerPort, bytes); };
        // The Hire is the same for both kinds, but the frame around it differs between TCP and
        // UDP, so each branch builds its own.
        hire = PeerUdpFrame(39, 3, 100, HireBody(7, true));
      }
      channel->SetConnectionInfo(RelayedPath(protocol));
      const auto user = RecordingUserSink::Make();
      ASSERT_EQ(channel->Advise(user.get()), S_OK);
      ASSERT_EQ(channel->Start(), S_OK);
      deliver(Relayed(hire));
      ASSERT_EQ(channel->State(), ChannelState::kHired);
      deliver(c.packet);
      EXPECT_EQ(channel->State(), c.closes ? ChannelState::kClosed : ChannelState::kHired);
      // The calls are not cleared after the Hire, so this also shows that being hired tells the
      // user nothing, and that a closing is told exactly once.
      EXPECT_EQ(user->calls, c.closes ? QStringList{u"user closed"_s} : QStringList{});
    }
  }
}

// The codec is left out on purpose: the first test needs a channel without it, and each of the
// others sets it before Start.
class UdpRelayTest : public ::testing::Test {
 protected:
  UdpRelayTest() {
    EXPECT_EQ(CLongCnnUdpSvrRelayChannel::CreateInstance(channel), S_OK);
    channel->SetConnectionInfo(RelayedPath(ChannelPath::kUdp));
    channel->SetServices(SignedInServices(kOwnUin));
    channel->SetSocket(udp.get());
    EXPECT_EQ(channel->Advise(user.get()), S_OK);
  }

  // The channel frame each datagram to the server carried.
  std::vector<OurUdpFrame> Frames() const {
    // Reading the frames also checks that each datagram went to the relay server, so a test that
    // calls this needs no check of its own for the destination.
    std::vector<OurUdpFrame> frames;
    for (const auto& datagram : udp->sent) {
      EXPECT_EQ(datagram.host, kServer);
      EXPECT_EQ(datagram.port, kServerPort);
      OurUdpFrame frame;
      EXPECT_TRUE(ReadOurUdpFrame(RelayedData(datagram.data), frame));
      frames.push_back(frame);
    }
    return frames;
  }

  testing_support::ScopedManualClock clock{100000};
  ComPtr<RecordingUdp> udp = RecordingUdp::Create();
  ComPtr<RecordingUserSink> user = RecordingUserSink::Make();
  ComPtr<CLongCnnUdpSvrRelayChannel> channel;
};

TEST_F(UdpRelayTest, StartNeedsTheCodec) {
  // A Start refused for want of the codec sends nothing and does no lasting harm: the same channel
  // starts once it has the codec, with three hellos at once.
  EXPECT_EQ(channel->Start(), E_FAIL);
  EXPECT_TRUE(udp->sent.empty());
  ASSERT_TRUE(channel->SetRelayCodec(RoomCodec()));
  EXPECT_EQ(channel->Start(), S_OK);
  const auto hellos = Frames();
  ASSERT_EQ(hellos.size(), 3u);
  EXPECT_EQ(hellos[0].cmd, 39);
  EXPECT_EQ(hellos[0].sub, 1);
}

TEST_F(UdpRelayTest, EachFrameTravelsWholeAsRelayDataBothWays) {
  ASSERT_TRUE(channel->SetRelayCodec(RoomCodec()));
  ASSERT_EQ(channel->Start(), S_OK);
  udp->Deliver(kServer, kServerPort, Relayed(PeerUdpFrame(39, 3, 100, HireBody(7, true))));
  ASSERT_EQ(channel->State(), ChannelState::kHired);
  udp->sent.clear();

  // More than the 2048 bytes at which the TCP kind cuts. Here it must come out of one datagram in
  // one piece.
  const QByteArray payload(3000, 'u');
  ASSERT_EQ(SendBytes(channel.get(), 60, payload), S_OK);
  ASSERT_EQ(SendBytes(channel.get(), 35, "sure", true), S_OK);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].cmd, 60);
  EXPECT_EQ(frames[0].payload, payload);
  EXPECT_EQ(frames[1].cmd, 35);
  EXPECT_EQ(frames[1].payload, "sure");

  // A UDP frame names its sender, so the user hears 20002 here where the TCP kind reports 0.
  udp->Deliver(kServer, kServerPort, Relayed(PeerUdpFrame(60, 0, 4, "back")));
  EXPECT_EQ(user->calls, QStringList{u"data 60/0 seq 4 from 20002 6261636b"_s});
}

TEST_F(UdpRelayTest, TheRelayServerStaysTheDestinationWhereverRelayDataComesFrom) {
  ASSERT_TRUE(channel->SetRelayCodec(RoomCodec()));
  ASSERT_EQ(channel->Start(), S_OK);
  udp->sent.clear();

  // Relay data from another source is no reason to leave the room's server: no hello goes
  // there and the destination stays.
  udp->Deliver(u"127.0.0.9"_s, 4000, Relayed(PeerUdpFrame(39, 3, 100, HireBody(7, true))));
  EXPECT_EQ(channel->RemoteAddress(), kServer);
  EXPECT_EQ(channel->RemotePort(), kServerPort);
  // The Hire may have brought answers of its own, so only the last frame is compared, while Frames
  // checks the destination of them all.
  ASSERT_EQ(SendBytes(channel.get(), 60, "still to the server"), S_OK);
  const auto frames = Frames();  // each to the server
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().cmd, 60);
}

}  // namespace
