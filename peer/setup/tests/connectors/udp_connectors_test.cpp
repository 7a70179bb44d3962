// The UDP connectors over NetWork's real sockets on loopback: listening and connecting classes
// of kinds 128, 32 and 16 reaching each other, the WAN listeners learning their address from
// fake ping servers on 127.0.0.2 to 127.0.0.7, a scripted peer sending foreign and damaged
// test packets, and the time-outs on the hand-driven clock.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include <QByteArray>

#include "codec/long_cnn_bodies.h"
#include "connector_test_support.h"
#include "connectors/connector.h"
#include "connectors/ping_packets.h"
#include "connectors/udp_connector_base.h"
#include "helpers/peer_identity.h"
#include "helpers/server_datagram_codec.h"
#include "interfaces/host_resolver.h"
#include "interfaces/net_env.h"
#include "kernel/version.h"
#include "network/socket_factory.h"
#include "shared/field_coder.h"
#include "storage/config.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/net/fake_ping_server.h"
#include "testing/net/fake_socks5_proxy.h"

using namespace Qt::StringLiterals;
using namespace connector_test;
using testing_net::FakePingServer;
using testing_support::runFor;
using testing_support::runUntil;

namespace {

// A third client, neither of the two ends, whose packets a connector must ignore.
constexpr DWORD kUinC = 30003;

// A plain UDP socket on 127.0.0.1 that sends what a test wants and records what arrives.
class ScriptedUdpPeer final : public VUDPObjectSink {
 public:
  // The sink goes on before Open because OnOpen delivers the port. Tests read port() right after
  // construction, with no event loop run, so OnOpen has to come during Open. The checks are
  // EXPECTs since a constructor cannot use gtest's ASSERTs.
  ScriptedUdpPeer() {
    EXPECT_EQ(Network::CreateUDP(1, m_socket.Put()), 1);
    m_socket->AddSink(this);
    EXPECT_TRUE(m_socket->Open(tagUDPOpenParam{}));
  }
  // The socket holds a pointer to this object that no count protects, so it is withdrawn before
  // the object goes.
  ~ScriptedUdpPeer() { m_socket->RemoveSink(this); }

  void SendTo(WORD port, const QByteArray& datagram) {
    EXPECT_EQ(m_socket->SendTo(u"127.0.0.1"_s, port, int(datagram.size()),
                               reinterpret_cast<const BYTE*>(datagram.constData())),
              datagram.size());
  }
  WORD port() const { return m_port; }

  std::vector<QByteArray> received;

 private:
  void OnOpen(LPCWSTR, LPCWSTR, UINT port) override { m_port = WORD(port); }
  // The sender is not looked at: whatever reaches this socket is recorded, so an empty list means
  // nobody answered it.
  void OnRecv(LPCWSTR, LPCWSTR, UINT, int length, const BYTE* data, BOOL*) override {
    received.emplace_back(reinterpret_cast<const char*>(data), length);
  }
  void OnClose(LPCWSTR) override {}
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  ComPtr<VUDPObject> m_socket;
  WORD m_port = 0;
};

// Test packets as a client signed in as `from` codes and reads them.
class TestPacketCoder {
 public:
  // The codec takes its identity from the options, so one coder speaks for one client: it writes
  // packets as coming from `from` and reads those addressed to it.
  explicit TestPacketCoder(DWORD from) {
    ComPtr<IBaseData> options;
    EXPECT_TRUE(peerway::MakeOwnIdentityOptions(options.Put(), SignedInAs(from)));
    EXPECT_EQ(m_codec.SetOption(options.get()), S_OK);
    EXPECT_EQ(peerway::CreateLongCnnBodyCoder(peerway::LongCnnBody::ConnectorContext, peerway::BodyRole::Sending,
                                              m_coder.Put()),
              S_OK);
  }

  // The defaults give a packet that belongs to the connector's session. A test overrides one
  // argument at a time, so a refusal can be put down to that one field.
  QByteArray Packet(DWORD to, WORD subCmd, const QByteArray& contextData, DWORD session = kSession, WORD command = 10) {
    ComPtr<IBaseData> body;
    EXPECT_TRUE(BaseData::CreateData(body.Put()));
    // Takes the identifier from the same parameters the connectors are started with, so both sides
    // agree on it; the null owner and zeros do not matter here.
    const GUID guid = ParamsFor(nullptr, 0, 0).AppGuid;
    (void)body->SetMem(u"buf16AppGuid", BufferOf(QByteArray(reinterpret_cast<const char*>(&guid), 16)).get());
    (void)body->SetWord(u"wLongCnnVer", 201);
    (void)body->SetDword(u"dwSessionId", session);
    (void)body->SetWord(u"wSubCmd", subCmd);
    (void)body->SetMem(u"bufwContextData", BufferOf(contextData).get());
    ComPtr<IBuffer> datagram;
    EXPECT_TRUE(m_codec.Encode(command, 100, to, body.get(), m_coder.get(), datagram.Put()));
    return Bytes(datagram.get());
  }
  // The sub-command of a test packet addressed to this client; 0 for anything else.
  WORD SubCmdOf(const QByteArray& datagram, WORD* seqOut = nullptr) {
    // Decode has to come before DecodeBody, which is given no bytes of its own and works on what
    // Decode left in the codec. A failure at any of the three steps gives 0 and leaves seqOut
    // unwritten.
    DWORD from = 0;
    WORD command = 0;
    WORD seq = 0;
    ComPtr<IBaseData> body;
    WORD subCmd = 0;
    if (!m_codec.Decode(reinterpret_cast<const BYTE*>(datagram.constData()), DWORD(datagram.size()), from, command,
                        seq) ||
        !m_codec.DecodeBody(m_coder.get(), body.Put()) || FAILED(body->GetWord(u"wSubCmd", &subCmd)))
      return 0;
    if (seqOut) *seqOut = seq;
    return subCmd;
  }

 private:
  peerway::CServerDatagramCodec m_codec;
  ComPtr<IProtocolParseBase> m_coder;
};

// The context data of a test packet: the kind in two bytes, high byte first, so 128 is 00 80 and
// 32 is 00 20. The first byte is built by count because it is 0 for these kinds, and a C string
// would end there.
QByteArray KindBytes(WORD kind) { return QByteArray(1, char(kind >> 8)) + char(kind); }

// The pattern's %d stands for a server index from 2 to 7. The setting outlives the test that made
// it, so TearDown overwrites it with an empty pattern and port 0.
void SetPingServers(const QString& pattern, WORD port) {
  ComPtr<IBaseData> settings;
  ASSERT_TRUE(BaseData::CreateData(settings.Put()));
  settings->SetStr(u"LONGCONN_PING_HOST_PATTERN", BaseData::Wide(pattern));
  settings->SetWord(u"LONGCONN_PING_PORT", port);
  ASSERT_TRUE(SUCCEEDED(BaseConfig::SetConfigData(u"platform"_s, settings.get(), 0)));
}

QByteArray Utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), int(text.size() * 2));
}

// A host resolver whose answers the test gives: a table of finished resolutions, and the
// pending requests with their sinks.
class FakeResolver final : public ComObject<FakeResolver, AtomicCount, DispatchStub<IHostResolver>> {
 public:
  // Holds its own reference to the sink, so a test can answer long after Resolve has returned.
  struct Request {
    QString host;
    QByteArray service;
    ComPtr<IHostResolverSink> sink;
    DWORD cookie;
  };

  // Records the request and answers nothing yet; the answer comes when the test calls Answer.
  // Cookies count up from 1, so each request has its own and none is 0.
  HRESULT Resolve(IBuffer* host, IBuffer* service, IHostResolverSink* sink, DWORD* cookie) override {
    const QByteArray name = Bytes(host);
    *cookie = ++m_lastCookie;
    requests.push_back({QString::fromUtf16(reinterpret_cast<const char16_t*>(name.constData()), name.size() / 2),
                        Bytes(service), ComPtr<IHostResolverSink>(sink), *cookie});
    return S_OK;
  }
  // The request stays in the list, so a test can still compare its cookie with the one cancelled.
  HRESULT CancelResolve(IHostResolverSink*, DWORD cookie) override {
    cancelled.push_back(cookie);
    return S_OK;
  }
  HRESULT GetCachedAddress(IBuffer* host, IBuffer** address) override {
    const QByteArray name = Bytes(host);
    const auto found =
        cached.find(QString::fromUtf16(reinterpret_cast<const char16_t*>(name.constData()), name.size() / 2));
    // A name missing from the table is a failure, which sends the connector on to Resolve. On
    // success the buffer's reference passes to the caller through Detach.
    if (found == cached.end()) return E_FAIL;
    *address = BufferOf(Utf16(found->second)).Detach();
    return S_OK;
  }
  // Delivers the answer to request `index`: an address, or a failure when empty.
  void Answer(std::size_t index, const QString& address) {
    const Request& request = requests[index];
    const ComPtr<IBuffer> host = BufferOf(Utf16(request.host));
    const ComPtr<IBuffer> service = BufferOf(request.service);
    // A failed resolution is told by result 1 together with a null address buffer; success is 0
    // with the address as text.
    const ComPtr<IBuffer> resolved = address.isEmpty() ? ComPtr<IBuffer>() : BufferOf(Utf16(address));
    (void)request.sink->OnResolveResult(host.get(), service.get(), address.isEmpty() ? 1 : 0, resolved.get(), 0,
                                        request.cookie);
  }

  std::map<QString, QString> cached;
  std::vector<Request> requests;
  std::vector<DWORD> cancelled;

 private:
  // The destructor is private so that nobody deletes the object directly; the base needs this
  // friendship to destroy it when the last reference goes.
  friend class ComObject<FakeResolver, AtomicCount, DispatchStub<IHostResolver>>;
  ~FakeResolver() override = default;
  DWORD m_lastCookie = 0;
};

// Runs the connectors on real loopback sockets but on a clock the tests move by hand. Datagrams
// therefore need runUntil or runFor to arrive, while time-outs happen only on clock->advance.
class UdpConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UtilNetWorkHelper::SetLocalAddresses({u"127.0.0.1"_s});
    // Test packets carry the version bytes, which the client loads at start-up.
    ASSERT_TRUE(Version::LoadVersionFile());
  }
  void TearDown() override {
    UtilNetWorkHelper::SetLocalAddresses({});
    SetPingServers(u""_s, 0);
  }

  // Six ping servers on 127.0.0.2 to 127.0.0.7, one port, named by the settings.
  void StartPingServers(FakePingServer::Answer answer) {
    // Port 0 lets the system choose for the first server. The other five then take the same number
    // on their own addresses, because the settings hold a single port for all of them.
    WORD port = 0;
    for (int index = 2; index <= 7; ++index) {
      auto& server = pingServers[index - 2];
      // Putting in a new server destroys the one from an earlier round, which frees its address
      // and starts its count of pings at zero.
      server = std::make_unique<FakePingServer>();
      ASSERT_TRUE(server->listen(u"127.0.0.%1"_s.arg(index), port));
      server->setAnswer(answer);
      port = server->port();
    }
    SetPingServers(u"127.0.0.%d"_s, port);
  }
  // Adds up the pings of all six servers, as a round picks its servers at random. Servers not
  // started count as 0.
  std::size_t PingsReceived() const {
    std::size_t count = 0;
    for (const auto& server : pingServers) count += server ? server->received().size() : 0;
    return count;
  }

  // Starts `connector` of `owner` as the end chosen by `active`; returns Connect's answer.
  static bool Start(RecordingOwner& owner, WORD kind, bool active, DWORD self, DWORD peer,
                    IBuffer* peerInfo = nullptr) {
    owner.connector.reset(CreateConnector(kind, active, SignedInAs(self)));
    EXPECT_TRUE(owner.connector);
    if (!owner.connector) return false;
    int type = 0;
    ConnectorKindToConnectionType(kind, type);
    // The pointer passed is valid even without peer information. A null buffer behind it tells a
    // connecting kind that the address is still unknown, and a listening kind starts without one.
    IBuffer* holder = peerInfo;
    return owner.connector->Connect(ParamsFor(&owner, peer, DWORD(type)), &holder, nullptr);
  }

  std::array<std::unique_ptr<FakePingServer>, 6> pingServers;
  testing_support::ScopedManualClock clock;
};

// Expects the listener to be signed in as kUinA and the connecting end as kUinB, since each
// channel must name the other side. A failed ASSERT in here ends this helper but not the calling
// test.
void ExpectBothFinishWithUdpChannels(RecordingOwner& listening, RecordingOwner& connecting, WORD kind,
                                     WORD connectionType) {
  ASSERT_TRUE(runUntil([&] { return !listening.finishes.empty() && !connecting.finishes.empty(); }));
  EXPECT_EQ(listening.finishes, std::vector<DWORD>{0});
  EXPECT_EQ(connecting.finishes, std::vector<DWORD>{0});
  ExpectChannel(listening.channel.get(), ChannelPath::kUdp, kind, 0, kUinB, connectionType);
  ExpectChannel(connecting.channel.get(), ChannelPath::kUdp, kind, 0, kUinA, connectionType);
  int state = -1;
  ASSERT_EQ(connecting.channel->GetState(&state), S_OK);
  EXPECT_EQ(state, ChannelState::kIdle);
  ASSERT_EQ(listening.channel->GetState(&state), S_OK);
  EXPECT_EQ(state, ChannelState::kIdle);
}

TEST_F(UdpConnectorTest, LanListenerPublishesItsLocalAddressAndBothEndsFinishWithUdpChannels) {
  RecordingOwner listening;
  ASSERT_TRUE(Start(listening, 128, true, kUinA, kUinB));
  ComPtr<IBuffer> info;
  ASSERT_TRUE(listening.connector->GetListenInfo(info.Put()));
  // Compares the address alone; the port after it is picked by the system.
  EXPECT_EQ(Bytes(info.get()).left(4), ListenInfo("127.0.0.1", 0).left(4));
  EXPECT_TRUE(listening.binds.empty());
  // The listening socket is already open, so a second Connect is refused.
  EXPECT_FALSE(listening.connector->Connect(ParamsFor(&listening, kUinB, 1), nullptr, nullptr));  // listens once

  RecordingOwner connecting;
  // The listener's own buffer goes to the other end unchanged, as the owners would carry it
  // between the two clients.
  ASSERT_TRUE(Start(connecting, 128, false, kUinB, kUinA, info.get()));
  ComPtr<IBuffer> none;
  EXPECT_FALSE(connecting.connector->GetListenInfo(none.Put()));
  ExpectBothFinishWithUdpChannels(listening, connecting, 128, 1);
}

// With no address of its own (only loopback up) the LAN listener publishes the address its
// server connection leaves from, never 0.0.0.0.
TEST_F(UdpConnectorTest, WithoutAnAddressOfItsOwnTheLanListenerPublishesWhereTheServerConnectionLeavesFrom) {
  // Neither address can be published: one is link-local, the other 0.0.0.0. The listener has to
  // fall back to the default set on the next line.
  UtilNetWorkHelper::SetLocalAddresses({u"169.254.0.5"_s, u"0.0.0.0"_s});
  UtilNetWorkHelper::SetDefaultLocalIP(u"127.0.0.2"_s);
  RecordingOwner listening;
  const bool started = Start(listening, 128, true, kUinA, kUinB);
  // The default is reset before the result is checked, because a failing ASSERT would return at
  // once and leave it set for later tests.
  UtilNetWorkHelper::SetDefaultLocalIP({});
  ASSERT_TRUE(started);
  ComPtr<IBuffer> info;
  ASSERT_TRUE(listening.connector->GetListenInfo(info.Put()));
  EXPECT_EQ(Bytes(info.get()).left(4), ListenInfo("127.0.0.2", 0).left(4));
}

TEST_F(UdpConnectorTest, WanListenersLearnTheirAddressFromPingServersAndBothEndsFinish) {
  for (const WORD kind : {WORD(32), WORD(16)}) {
    SCOPED_TRACE(kind);
    StartPingServers(FakePingServer::Answer::kAddress);
    // Kind 32 listens at the active end, kind 16 at the passive end.
    const bool listenerActive = kind == 32;
    RecordingOwner listening;
    ASSERT_TRUE(Start(listening, kind, listenerActive, kUinA, kUinB));
    // Unlike the LAN kind, a WAN listener does not know its address when Connect returns. It
    // reports the address through a bind once a ping server has answered.
    ASSERT_TRUE(runUntil([&] { return !listening.binds.empty(); }));
    ASSERT_EQ(listening.binds.size(), 1u);
    EXPECT_EQ(listening.binds[0].error, 0u);
    ASSERT_TRUE(listening.binds[0].info);
    const QByteArray info = *listening.binds[0].info;
    EXPECT_EQ(info.left(4), ListenInfo("127.0.0.1", 0).left(4));  // as the ping server saw it
    // One round pings three of the six servers.
    EXPECT_EQ(PingsReceived(), 3u);
    for (const auto& server : pingServers) {
      for (const QByteArray& ping : server->received()) {
        // The request is compared in parts: 00 31 at offset 3 is the command, and from offset 7
        // come the Uin 0x2711 = 10001, the byte 02 and the end mark 56. The bytes in between are
        // left unchecked.
        EXPECT_EQ(ping.size(), 13);
        EXPECT_EQ(ping.mid(3, 2), QByteArray::fromHex("0031"));
        EXPECT_EQ(ping.mid(7), QByteArray::fromHex("000027110256"));
      }
    }

    RecordingOwner connecting;
    ComPtr<IBuffer> peerInfo = BufferOf(info);
    ASSERT_TRUE(Start(connecting, kind, !listenerActive, kUinB, kUinA, peerInfo.get()));
    ExpectBothFinishWithUdpChannels(listening, connecting, kind, 3);
  }
}

TEST_F(UdpConnectorTest, AConnectingKindWithoutAddressAsksTheOwnerForTheListeningSide) {
  for (const WORD kind : {WORD(128), WORD(32), WORD(16)}) {
    SCOPED_TRACE(kind);
    RecordingOwner connecting;
    // `kind == 16` makes this the connecting end in each case: that kind connects from the active
    // side, 128 and 32 from the passive one.
    ASSERT_TRUE(Start(connecting, kind, kind == 16, kUinB, kUinA));
    ASSERT_EQ(connecting.binds.size(), 1u);
    EXPECT_EQ(connecting.binds[0].error, 0u);
    EXPECT_FALSE(connecting.binds[0].info);
    // Undecodable listen info refuses the start.
    RecordingOwner refused;
    // Port 0 makes the six bytes unusable. That is an error, whereas missing information is a
    // question to the owner.
    ComPtr<IBuffer> bad = BufferOf(ListenInfo("127.0.0.1", 0));
    EXPECT_FALSE(Start(refused, kind, kind == 16, kUinB, kUinA, bad.get()));
  }
}

TEST_F(UdpConnectorTest, PingAnswersThatAreMissingOrDamagedLeadToASecondRoundAndThenFailure) {
  // Silence and three kinds of damaged answer must lead to the same schedule: a bad answer is
  // ignored and neither ends the round nor speeds it up.
  const FakePingServer::Answer answers[] = {FakePingServer::Answer::kSilence, FakePingServer::Answer::kBadCommand,
                                            FakePingServer::Answer::kNoEndMark, FakePingServer::Answer::kShort};
  for (const auto answer : answers) {
    SCOPED_TRACE(int(answer));
    StartPingServers(answer);
    RecordingOwner listening;
    ASSERT_TRUE(Start(listening, 32, true, kUinA, kUinB));
    // The counts below add up: 3 pings in the first round, 1 repeat makes 4, and the 3 of the
    // second round make 7.
    ASSERT_TRUE(runUntil([&] { return PingsReceived() == 3; }));
    // Real time has to pass here, since the answers travel over real sockets while the clock
    // stands still.
    runFor(50);            // whatever the servers answer arrives
    clock->advance(2000);  // the most recent ping is repeated once
    ASSERT_TRUE(runUntil([&] { return PingsReceived() == 4; }));
    runFor(50);
    clock->advance(2000);  // the round timed out: a second one
    ASSERT_TRUE(runUntil([&] { return PingsReceived() == 7; }));
    runFor(50);
    EXPECT_TRUE(listening.finishes.empty());
    // Covers the second round in one step, 2000 for its repeat and 2000 for its time-out. No third
    // round follows; the attempt ends with code 1 and no address is published.
    clock->advance(4000);
    EXPECT_TRUE(listening.binds.empty());
    EXPECT_EQ(listening.finishes, std::vector<DWORD>{1});
  }
}

TEST_F(UdpConnectorTest, OnlyTheTargetsTestPacketsForThisSessionAndKindMoveTheExchange) {
  RecordingOwner listening;
  ASSERT_TRUE(Start(listening, 128, true, kUinA, kUinB));
  ComPtr<IBuffer> info;
  ASSERT_TRUE(listening.connector->GetListenInfo(info.Put()));
  const QByteArray infoBytes = Bytes(info.get());
  // The port stands high byte first in the last two bytes; the casts keep a byte of 0x80 or more
  // from turning negative.
  const WORD port = WORD(BYTE(infoBytes[4]) << 8 | BYTE(infoBytes[5]));

  TestPacketCoder peer(kUinB);
  TestPacketCoder stranger(kUinC);
  const QByteArray ownKind = KindBytes(128);
  // Apart from the garbled row, each packet differs from the accepted one further down in a single
  // field, so each row tests one check of its own.
  const struct {
    const char* name;
    QByteArray datagram;
  } foreign[] = {
      {"garbled", QByteArray::fromHex("00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff")},
      {"another client's Uin", stranger.Packet(kUinA, 8, ownKind)},
      {"addressed to someone else", peer.Packet(kUinC, 8, ownKind)},
      {"another command", peer.Packet(kUinA, 8, ownKind, kSession, 11)},
      {"one-byte context", peer.Packet(kUinA, 8, ownKind.left(1))},
      {"another kind", peer.Packet(kUinA, 8, KindBytes(32))},
      {"another session", peer.Packet(kUinA, 8, ownKind, kSession + 1)},
      {"not the expected step", peer.Packet(kUinA, 7, ownKind)},
  };
  // Were any of these taken, the answer would go to this socket, or the listener finish.
  ScriptedUdpPeer intruder;
  for (const auto& c : foreign) {
    SCOPED_TRACE(c.name);
    intruder.SendTo(port, c.datagram);
  }
  ScriptedUdpPeer real;
  // Sent after the foreign packets to the same port. That it is still answered shows that none of
  // them moved the listener out of its waiting step.
  real.SendTo(port, peer.Packet(kUinA, 8, ownKind));
  ASSERT_TRUE(runUntil([&] { return real.received.size() == 5; }));  // five copies of the answer
  EXPECT_TRUE(intruder.received.empty());
  // The first step alone is not enough: 8 is answered with 6, and the listener finishes when 7
  // comes back.
  EXPECT_TRUE(listening.finishes.empty());
  for (const QByteArray& answer : real.received) {
    WORD seq = 0;
    EXPECT_EQ(peer.SubCmdOf(answer, &seq), 6);
    EXPECT_EQ(seq, 100);  // the connector's first test packet
  }

  real.SendTo(port, peer.Packet(kUinA, 7, ownKind));
  ASSERT_TRUE(runUntil([&] { return !listening.finishes.empty(); }));
  EXPECT_EQ(listening.finishes, std::vector<DWORD>{0});
  // Checked again at the end, in case an answer to a foreign packet was slower than the first
  // check.
  EXPECT_TRUE(intruder.received.empty());
}

TEST_F(UdpConnectorTest, AnUnansweredTestPacketEndsTheAttemptAfterItsSeventhTryUnlessStopped) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped);
    // Receives everything and answers nothing, so the connector has to run through all its tries.
    ScriptedUdpPeer silent;
    RecordingOwner connecting;
    ComPtr<IBuffer> info = BufferOf(ListenInfo("127.0.0.1", silent.port()));
    ASSERT_TRUE(Start(connecting, 128, false, kUinB, kUinA, info.get()));
    // One try sends its packet five times, so five datagrams are the first try alone.
    ASSERT_TRUE(runUntil([&] { return silent.received.size() == 5; }));
    if (stopped) {
      EXPECT_TRUE(connecting.connector->Stop());
    }
    // At 5000 the attempt is still running; the 3000 after it bring the total to 8000, past the
    // end of the seventh try.
    clock->advance(5000);
    EXPECT_TRUE(connecting.finishes.empty());
    clock->advance(3000);
    EXPECT_EQ(connecting.finishes, stopped ? std::vector<DWORD>{} : std::vector<DWORD>{1});
    // Seven tries of five copies make 35. The stopped connector reaches the same number: Stop
    // keeps it from reporting but does not cut the sending short.
    ASSERT_TRUE(runUntil([&] { return silent.received.size() == 35; }));
    // The packets are addressed to kUinA, so they are read as that client would read them.
    TestPacketCoder reader(kUinA);
    EXPECT_EQ(reader.SubCmdOf(silent.received.front()), 8);
  }
}

TEST_F(UdpConnectorTest, BehindASocks5ProxyTheWanListenerPublishesItsAddressAtBindWithoutPinging) {
  // Loads the real network environment from its library, because the proxy settings are read from
  // that service and not from the test's stub.
  testing_core::TestCore core({{u"NetworkEnv"_s, CLSID_CNetworkEnv, u"libNetWork.so"_s, {uuidof<INetworkEnv>()}}});
  ASSERT_TRUE(core.started());
  const auto env = core.service<INetworkEnv>();
  ASSERT_TRUE(env);
  testing_net::FakeSocks5Proxy proxy;
  ASSERT_TRUE(proxy.listen());
  ComPtr<IBaseData> settings;
  ASSERT_TRUE(BaseData::CreateData(settings.Put()));
  settings->SetByte(u"cProxy_Type", 1);
  settings->SetStr(u"strProxy_Addr", u"127.0.0.1");
  settings->SetWord(u"wProxy_Port", proxy.port());
  ASSERT_EQ(env->SetProxySettings(settings.get()), S_OK);
  // The servers are up and would answer, so the count of 0 below means the connector chose not to
  // ping.
  StartPingServers(FakePingServer::Answer::kAddress);

  const ServiceSource signedIn = SignedInAs(kUinA);
  // Answers requests for the network environment itself and hands the rest to the signed-in stub.
  // The lambda holds its own reference to env, so the service lasts as long as the connector can
  // ask for it.
  const ServiceSource services = [signedIn, env](REFIID riid, void** service) -> HRESULT {
    return riid == uuidof<INetworkEnv>() ? env->QueryInterface(riid, service) : signedIn(riid, service);
  };
  RecordingOwner listening;
  listening.connector.reset(CreateConnector(32, TRUE, services));
  ASSERT_TRUE(listening.connector->Connect(ParamsFor(&listening, kUinB, 3), nullptr, nullptr));
  ASSERT_TRUE(runUntil([&] { return !listening.binds.empty(); }));
  ASSERT_EQ(listening.binds.size(), 1u);
  EXPECT_EQ(listening.binds[0].error, 0u);
  // Published as the socket reported it at bind: the proxy's relay.
  ASSERT_TRUE(listening.binds[0].info);
  EXPECT_EQ(listening.binds[0].info->size(), 6);
  // Behind the proxy the peer has to send to the relay, so the relay's port is published and not
  // that of the local socket.
  EXPECT_EQ(*listening.binds[0].info, ListenInfo("127.0.0.1", proxy.relayPort()));
  EXPECT_EQ(proxy.requests().size(), 1u);  // the UDP association
  EXPECT_EQ(PingsReceived(), 0u);
  listening.connector.reset();
}

TEST_F(UdpConnectorTest, PingServerNamesAreResolvedThroughTheHostResolver) {
  StartPingServers(FakePingServer::Answer::kAddress);
  const WORD port = pingServers[0]->port();
  // Keeps the port but replaces the numeric addresses with names, so the connector has to resolve
  // them before it can ping.
  SetPingServers(u"ping%d.test"_s, port);
  for (const bool cached : {true, false}) {
    SCOPED_TRACE(cached);
    auto resolver = FakeResolver::Make();
    if (cached) {
      // All six names are entered because the round's starting point is random and any of them may
      // be picked.
      for (int index = 2; index <= 7; ++index)
        resolver->cached[u"ping%1.test"_s.arg(index)] = u"127.0.0.%1"_s.arg(index);
    }
    const ServiceSource signedIn = SignedInAs(kUinA);
    const ServiceSource services = [signedIn, resolver](REFIID riid, void** service) -> HRESULT {
      return riid == uuidof<IHostResolver>() ? resolver->QueryInterface(riid, service) : signedIn(riid, service);
    };
    // The servers keep running through both rounds of the loop, so pings are counted as a
    // difference.
    const std::size_t pingsBefore = PingsReceived();
    RecordingOwner listening;
    listening.connector.reset(CreateConnector(16, FALSE, services));
    ASSERT_TRUE(listening.connector->Connect(ParamsFor(&listening, kUinB, 3), nullptr, nullptr));
    if (!cached) {
      // One request for each server of the round. They stay open until the test answers them, so
      // no ping has gone out yet.
      ASSERT_EQ(resolver->requests.size(), 3u);
      for (const auto& request : resolver->requests) {
        EXPECT_TRUE(request.host.startsWith(u"ping"_s)) << request.host.toStdString();
        // The service is the port as decimal text, not as a number.
        EXPECT_EQ(request.service, QByteArray::number(port));
      }
      resolver->Answer(0, {});  // a failed name sends nothing
      runFor(50);
      EXPECT_EQ(PingsReceived(), pingsBefore);
      const QString index = resolver->requests[1].host.mid(4, 1);
      resolver->Answer(1, u"127.0.0.%1"_s.arg(index));
    } else {
      EXPECT_TRUE(resolver->requests.empty());
    }
    ASSERT_TRUE(runUntil([&] { return !listening.binds.empty(); }));
    EXPECT_EQ(listening.binds[0].error, 0u);
    // A single answered ping is enough for the bind: when the names are not cached, one failed and
    // one is still open.
    EXPECT_EQ(PingsReceived() - pingsBefore, cached ? 3u : 1u);
    // Destroying the connector must cancel what it still waits for. Requests 0 and 1 have been
    // answered, so the cookie of request 2 is the only one expected.
    listening.connector.reset();
    // The name still being resolved is let go.
    EXPECT_EQ(resolver->cancelled, cached ? std::vector<DWORD>{} : std::vector<DWORD>{resolver->requests[2].cookie});
  }
}

TEST(PingPackets, RoundsStartBetweenTwoAndSevenAndSkipIndexOne) {
  // 4681 is a seventh of 32767, which spreads the random numbers over the starts 1 to 7. The three
  // indices follow the start; 8 wraps to 1, which is skipped to 2, then 9 gives 2 and 10 gives 3.
  // Start 6 thus yields 7, 2, 2 and start 7 yields 2, 2, 3.
  const struct {
    int random;
    std::array<int, 3> indices;
  } cases[] = {
      {0, {2, 3, 4}},         // start 0 counts as 1
      {4681, {2, 3, 4}},      // start 1
      {5 * 4682, {6, 7, 2}},  // start 5
      {6 * 4682, {7, 2, 2}},  // start 6: the wrap gives 2 twice
      {32767, {2, 2, 3}},     // start 7
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.random);
    EXPECT_EQ(peerway::PingServerIndices(c.random), c.indices);
  }
}

TEST(PingPackets, RequestAndReplyForms) {
  // The arguments are chosen to be told apart in the bytes: 3 and 7 follow the start mark 5a, then
  // come the command 0031, 2 as 0002, the Uin with its high byte first, the byte 02 and the end
  // mark 56, 13 bytes in all.
  EXPECT_EQ(peerway::BuildPingRequest(3, 7, 2, 0x01020304), QByteArray::fromHex("5a0307003100020102030402"
                                                                                "56"));
  // Sixteen bytes: the address starts at offset 9, the port at 13 with its high byte first (1f40 =
  // 8000), and the end mark is at 15.
  const QByteArray reply = QByteArray::fromHex(
      "5a0000003100000000"
      "7f000001"
      "1f40"
      "56");
  // Bytes after the end mark are allowed, since the mark is looked for at offset 15 and not at the
  // end of the datagram. Cutting to 15 bytes loses it. The zero byte in the last row is built by
  // count because a literal "\0" would be an empty string.
  const struct {
    const char* name;
    QByteArray bytes;
    bool valid;
  } cases[] = {
      {"reply", reply, true},
      {"longer reply", reply + "xy", true},
      {"one byte short", reply.left(15), false},
      {"another command", QByteArray(reply).replace(4, 1, "\x32"), false},
      {"no end mark", QByteArray(reply).replace(15, 1, "\x55"), false},
      {"no start mark", QByteArray(reply).replace(0, 1, QByteArray(1, '\0')), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD address = 0;
    WORD port = 0;
    EXPECT_EQ(
        peerway::ReadPingReply(reinterpret_cast<const BYTE*>(c.bytes.constData()), int(c.bytes.size()), address, port),
        c.valid);
    // Address and port are compared for accepted replies alone; after a refusal they carry no
    // meaning.
    if (c.valid) {
      EXPECT_EQ(UtilNetWorkHelper::IPToString(address), u"127.0.0.1"_s);
      EXPECT_EQ(port, 8000);
    }
  }
}

}  // namespace
