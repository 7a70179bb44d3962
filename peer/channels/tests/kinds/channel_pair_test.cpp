// Two channels of one kind over NetWork's real sockets on 127.0.0.1, as two clients' connectors
// would start them: one hires the other, data goes both ways, and a close reaches the peer.
#include <gtest/gtest.h>

#include "../base/recording_channel_sinks.h"
#include "kernel/version.h"
#include "kinds/channel_kinds.h"
#include "kinds_test_support.h"
#include "network/net_helper.h"
#include "network/socket_factory.h"
#include "tcp_stream_sinks.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;

namespace {

using namespace kinds_test;
using peerway::ChannelKind;
using testing_support::runUntil;

// The peer framing of a channel's TCP stream: the whole length, little-endian, at offset 0.
constexpr int kLengthOffset = 0;
constexpr int kFourByteLength = 6;
constexpr int kLittleEndian = 0;

// One end: its channel and what its user heard.
struct End {
  ComPtr<ILongCnnChannelSetup> setup;
  ComPtr<ILongCnnChannel> channel;
  ComPtr<RecordingUserSink> user = RecordingUserSink::Make();

  // The payloads the user received, in order.
  QList<QByteArray> Heard() const {
    QList<QByteArray> heard;
    for (const QString& call : user->calls)
      if (call.startsWith(u"data "_s)) heard << QByteArray::fromHex(call.section(u' ', -1).toLatin1());
    return heard;
  }

  int State() const {
    int state = -1;
    (void)setup->GetState(&state);
    return state;
  }
};

ConnectionInfo PathTo(DWORD targetUin, WORD remotePort, int protocolType) {
  ConnectionInfo info;
  info.remoteAddress = u"127.0.0.1"_s;
  info.remotePort = remotePort;
  info.targetUin = targetUin;
  info.protocolType = DWORD(protocolType);
  info.connectionKind = ChannelPath::kDirect;
  info.ownVersion = ChannelPath::kOwnVersion;
  return info;
}

class ChannelPairTest : public ::testing::Test {
 protected:
  void SetUp() override { UtilNetWorkHelper::SetLocalAddresses({u"127.0.0.1"_s}); }
  void TearDown() override { UtilNetWorkHelper::SetLocalAddresses({}); }

  void Start(End& end, ChannelKind kind, const ConnectionInfo& info, peerway::ChannelTransport transport) {
    ASSERT_EQ(peerway::StartChannel(kind, info, std::move(transport), end.setup), S_OK);
    ASSERT_EQ(end.setup.As(end.channel), S_OK);
    ASSERT_EQ(end.channel->Advise(end.user.get()), S_OK);
  }

  // A hires b; each sends the other a packet, b one of `largeSize` bytes too; a closes and b
  // hears of it.
  void ExchangeAndClose(int largeSize) {
    ASSERT_EQ(a.channel->Hire(), S_OK);
    ASSERT_TRUE(runUntil([&] { return a.State() == ChannelState::kHired && b.State() == ChannelState::kHired; }));

    const QByteArray large(largeSize, 'L');
    ASSERT_EQ(SendBytes(a.channel.get(), 60, "ping"), S_OK);
    ASSERT_EQ(SendBytes(b.channel.get(), 60, "pong"), S_OK);
    ASSERT_EQ(SendBytes(b.channel.get(), 60, large), S_OK);
    ASSERT_TRUE(runUntil([&] { return b.Heard().size() == 1 && a.Heard().size() == 2; }));
    EXPECT_EQ(b.Heard()[0], "ping");
    EXPECT_EQ(a.Heard()[0], "pong");
    EXPECT_EQ(a.Heard()[1], large);

    EXPECT_EQ(a.setup->Close(), S_OK);
    ASSERT_TRUE(runUntil([&] { return b.State() == ChannelState::kClosed; }));
    EXPECT_TRUE(b.user->calls.contains(u"user closed"_s));
    EXPECT_EQ(a.State(), ChannelState::kClosed);
  }

  // A connected pair of NetWork's framed streams on 127.0.0.1: m_connected for a, m_accepted for b.
  void ConnectTcp() {
    {
      VListenTCP* made = nullptr;
      ASSERT_EQ(Network::CreateListenTCP(1, &made), 1);
      m_listener = ComPtr<VListenTCP>::Adopt(made);
    }
    m_listener->AddSink(&m_accepted);
    tagListenParam listen;
    listen.combine = 1;
    listen.lengthOffset = kLengthOffset;
    listen.lengthKind = kFourByteLength;
    listen.networkOrder = kLittleEndian;
    ASSERT_TRUE(m_listener->Open(listen));
    ASSERT_NE(m_accepted.port, 0u);
    {
      VConnectTCP* made = nullptr;
      ASSERT_EQ(Network::CreateConnectTCP(1, &made), 1);
      m_connector = ComPtr<VConnectTCP>::Adopt(made);
    }
    m_connector->AddSink(&m_connected);
    tagConnectParam connect;
    connect.host = u"127.0.0.1"_s;
    connect.port = m_accepted.port;
    connect.combine = 1;
    connect.lengthOffset = kLengthOffset;
    connect.lengthKind = kFourByteLength;
    connect.networkOrder = kLittleEndian;
    ASSERT_TRUE(m_connector->Connect(connect));
    ASSERT_TRUE(runUntil([&] { return m_connected.stream && m_accepted.stream; }));
    m_connector->RemoveSink(&m_connected);
    m_listener->RemoveSink(&m_accepted);
    m_listener->Close();
  }

  void StartTcpChannels() {
    peerway::ChannelTransport toB;
    toB.tcp = m_connected.stream.get();
    Start(a, ChannelKind::kTcpDirect, PathTo(kPeerUin, 0, ChannelPath::kTcp), std::move(toB));
    peerway::ChannelTransport toA;
    toA.tcp = m_accepted.stream.get();
    Start(b, ChannelKind::kTcpDirect, PathTo(kOwnUin, 0, ChannelPath::kTcp), std::move(toA));
  }

  testing_support::ScopedManualClock clock;
  End a;
  End b;
  ComPtr<VListenTCP> m_listener;
  ComPtr<VConnectTCP> m_connector;
  AcceptedStream m_accepted;
  ConnectedStream m_connected;
};

TEST_F(ChannelPairTest, DirectTcpChannels) {
  ConnectTcp();
  ASSERT_FALSE(HasFatalFailure());
  StartTcpChannels();
  ExchangeAndClose(60000);
}

// A session that prefers realtime sends without delay from a small send buffer, but its
// receive buffer still holds a whole segment of the loopback (64 KB): a smaller one stalls
// the peer's every segment and brings a file to a crawl.
TEST_F(ChannelPairTest, ARealtimeSessionKeepsAReceiveBufferOfAWholeLoopbackSegment) {
  ConnectTcp();
  ASSERT_FALSE(HasFatalFailure());
  StartTcpChannels();
  ComPtr<IBaseData> config;
  ASSERT_TRUE(BaseData::CreateData(config.Put()));
  (void)config->SetDword(u"dwSessionId_LONGCNN_SES_CFG", 7);
  (void)config->SetDword(u"dwTargetUin_LONGCNN_SES_CFG", kOwnUin);
  (void)config->SetBool(u"bActive_LONGCNN_SES_CFG", FALSE);
  (void)config->SetWord(u"wTargetLongCnnVer_LONGCNN_SES_CFG", 201);
  const GUID app{};
  CBuffer guid(&app, sizeof app);
  (void)config->SetMem(u"buf16AppGuid_LONGCNN_APP_CFG", guid.GetBuffer());
  (void)config->SetBool(u"bRealtimePreference_LONGCNN_APP_CFG", TRUE);
  ASSERT_EQ(b.setup->SetSessionConfig(config.get()), S_OK);

  const auto option = [&](int level, int name) {
    int value = 0;
    int length = sizeof value;
    EXPECT_TRUE(m_accepted.stream->GetSockOpt(name, &value, &length, level));
    return value;
  };
  constexpr int kTcpLevel = 6;
  constexpr int kNoDelay = 1;
  EXPECT_NE(option(kTcpLevel, kNoDelay), 0);
  EXPECT_LE(option(ZV_SOL_SOCKET, ZV_SO_SNDBUF), 2 * 8192);  // the system counts its own overhead twice
  EXPECT_GE(option(ZV_SOL_SOCKET, ZV_SO_RCVBUF), 65536);
  ExchangeAndClose(60000);
}

TEST_F(ChannelPairTest, DirectUdpChannels) {
  // UDP frames carry the client's version, which a peer needs to be 1 or more.
  ASSERT_TRUE(Version::LoadVersionFile()) << "the build's Data/version.db";
  const auto bound = [](ComPtr<VUDPObject>& udp, UINT& port) {
    VUDPObject* made = nullptr;
    ASSERT_EQ(Network::CreateUDP(1, &made), 1);
    udp = ComPtr<VUDPObject>::Adopt(made);
    ASSERT_TRUE(udp->Open(tagUDPOpenParam{}));
    QByteArray address;
    ASSERT_TRUE(udp->GetSockName(address, port));
    ASSERT_NE(port, 0u);
  };
  ComPtr<VUDPObject> udpA;
  ComPtr<VUDPObject> udpB;
  UINT portA = 0;
  UINT portB = 0;
  bound(udpA, portA);
  bound(udpB, portB);

  peerway::ChannelTransport toB;
  toB.udp = udpA.get();
  toB.services = SignedInServices(kOwnUin);
  Start(a, ChannelKind::kUdp, PathTo(kPeerUin, WORD(portB), ChannelPath::kUdp), std::move(toB));
  peerway::ChannelTransport toA;
  toA.udp = udpB.get();
  toA.services = SignedInServices(kPeerUin);
  Start(b, ChannelKind::kUdp, PathTo(kOwnUin, WORD(portA), ChannelPath::kUdp), std::move(toA));
  ExchangeAndClose(8000);  // NetWork reads datagrams of up to 10240 bytes
  udpA->Close();
  udpB->Close();
}

}  // namespace
