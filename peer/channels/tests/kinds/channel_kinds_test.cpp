// The creators' start-up step: the channel of each kind is made, described, given its socket
// (and codec) and started; whatever is missing fails it and lets go of what it was given.
#include <gtest/gtest.h>

#include "channel/long_cnn_channel_base.h"
#include "kinds/channel_kinds.h"
#include "kinds_test_support.h"
#include "testing/manual_clock.h"
#include "testing/net/recording_sockets.h"

namespace {

using namespace kinds_test;
using peerway::ChannelKind;
using testing_net::RecordingTcpStream;
using testing_net::RecordingUdp;

// Each row gives StartChannel a kind and some mix of stream, UDP socket and codec, then checks one
// of two outcomes. A complete set yields an idle channel that describes itself and listens on one
// socket until it is released. An incomplete set yields E_INVALIDARG, no channel and unchanged
// reference counts on both sockets. The second test calls the attach steps one by one on a channel
// that is never started.
TEST(StartChannel, EachKindStartsWithWhatItNeedsAndLetsGoOfItOtherwise) {
  testing_support::ScopedManualClock clock{100000};
  struct Case {
    const char* name;
    ChannelKind kind;
    bool tcp;
    bool udp;
    bool codec;
    HRESULT result;
  };
  const Case cases[] = {
      {"direct TCP", ChannelKind::kTcpDirect, true, false, false, S_OK},
      {"direct TCP without its stream", ChannelKind::kTcpDirect, false, true, false, E_INVALIDARG},
      {"relayed TCP", ChannelKind::kTcpRelay, true, false, true, S_OK},
      {"relayed TCP without the codec", ChannelKind::kTcpRelay, true, false, false, E_INVALIDARG},
      {"UDP", ChannelKind::kUdp, false, true, false, S_OK},
      {"UDP given a stream", ChannelKind::kUdp, true, false, false, E_INVALIDARG},
      {"relayed UDP", ChannelKind::kUdpRelay, false, true, true, S_OK},
      {"relayed UDP without the codec", ChannelKind::kUdpRelay, false, true, false, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tcp = RecordingTcpStream::Create();
    const auto udp = RecordingUdp::Create();
    // Counted before the transport takes its references, to give the failing rows a baseline.
    const ULONG tcpRefs = tcp->RefCount();
    const ULONG udpRefs = udp->RefCount();
    ConnectionInfo info;
    info.remoteAddress = QStringLiteral("127.0.0.9");
    info.remotePort = 7000;
    info.targetUin = kPeerUin;
    info.connectorId = 77;
    peerway::ChannelTransport transport;
    if (c.tcp) transport.tcp = tcp.get();
    if (c.udp) transport.udp = udp.get();
    if (c.codec) transport.codec = RoomCodec();
    // Every row gets the services, so a failing row fails for its socket or codec alone.
    transport.services = SignedInServices(kOwnUin);
    ComPtr<ILongCnnChannelSetup> started;
    // The local transport is still in scope when the counts are compared, so it has to be moved in
    // for its references to be gone by then.
    ASSERT_EQ(peerway::StartChannel(c.kind, info, std::move(transport), started), c.result);
    if (FAILED(c.result)) {
      EXPECT_FALSE(started);
      EXPECT_EQ(tcp->RefCount(), tcpRefs);
      EXPECT_EQ(udp->RefCount(), udpRefs);
      continue;
    }
    ASSERT_TRUE(started);
    int state = -1;
    EXPECT_EQ(started->GetState(&state), S_OK);
    EXPECT_EQ(state, ChannelState::kIdle);
    ComPtr<IBaseData> described;
    ASSERT_EQ(started->GetConnectionInfo(described.Put()), S_OK);
    WORD connector = 0;
    EXPECT_EQ(described->GetWord(u"wConnectorId", &connector), S_OK);
    EXPECT_EQ(connector, 77);
    // The sum covers both sockets, so it also catches a channel that listens on neither or on
    // both.
    EXPECT_EQ(tcp->sinks.size() + udp->sinks.size(), 1u);
    // No Close comes first: dropping this reference alone has to take the channel's sink off its
    // socket.
    started.reset();
    EXPECT_TRUE(tcp->sinks.empty());
    EXPECT_TRUE(udp->sinks.empty());
  }
}

// The same UDP channel goes through every step, so this also shows that three refusals do not stop
// the right socket from being attached afterwards.
TEST(StartChannel, AttachingRefusesTheOtherTransport) {
  ComPtr<CLongCnnChannelBase> channel;
  ASSERT_EQ(peerway::CreateChannel(ChannelKind::kUdp, channel), S_OK);
  const auto tcp = RecordingTcpStream::Create();
  EXPECT_EQ(peerway::AttachTcpSocket(*channel, tcp.get()), E_INVALIDARG);
  EXPECT_EQ(peerway::AttachRelayCodec(*channel, RoomCodec()), E_INVALIDARG);
  const auto udp = RecordingUdp::Create();
  EXPECT_EQ(peerway::AttachUdpSocket(*channel, nullptr), E_INVALIDARG);
  EXPECT_EQ(peerway::AttachUdpSocket(*channel, udp.get()), S_OK);
  // The channel listens as soon as the socket is attached, before any start.
  EXPECT_EQ(udp->sinks.size(), 1u);
}

}  // namespace
