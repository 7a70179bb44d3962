// The direct TCP connectors over NetWork's real sockets on 127.0.0.1: a listening and a
// connecting connector reaching each other, and each kind against a scripted peer that
// sends what a test wants as its first packet.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>

#include "connector_test_support.h"
#include "connectors/auth_packet.h"
#include "connectors/connector.h"
#include "interfaces/im_center.h"
#include "interfaces/peer_channel.h"
#include "network/net_helper.h"
#include "network/socket_factory.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_im_center.h"

using namespace Qt::StringLiterals;
using namespace connector_test;
using testing_support::runUntil;

namespace {

// The far end as a test scripts it: a framed stream with the peer framing that records each
// packet it receives and whether the connection closed.
class ScriptedPeer final : public VConnectTCPSink, public VListenTCPSink, public VTCPSocketSink {
 public:
  // AddRef and Release hold no count, so a socket that still had this sink would call into a dead
  // object. The sink is taken off all three before the ComPtr members let go; each is null unless
  // that role was used.
  ~ScriptedPeer() {
    if (m_stream) m_stream->RemoveSink(this);
    if (m_connect) m_connect->RemoveSink(this);
    if (m_listen) m_listen->RemoveSink(this);
  }

  // Connects to 127.0.0.1:port and waits for the connection.
  bool ConnectTo(UINT port) {
    // The factory reports success as 1, so any other value means there is no object to attach a
    // sink to.
    if (Network::CreateConnectTCP(1, m_connect.Put()) != 1) return false;
    m_connect->AddSink(this);
    tagConnectParam param;
    param.host = u"127.0.0.1"_s;
    param.port = port;
    // Listen() sets the same four framing values, so a scripted peer cuts the stream alike in both
    // roles. The length stands at offset 0, low byte first: a packet of 39 bytes starts 27 00 00
    // 00.
    param.combine = 1;
    param.lengthOffset = 0;
    param.lengthKind = 6;
    param.networkOrder = 0;
    // OnConnect sets either m_stream or m_failed, so a refused connection ends the wait at once
    // instead of running it out. The last term turns that early end into false.
    return m_connect->Connect(param) && runUntil([&] { return m_stream || m_failed; }) && m_stream;
  }
  // Listens on a port of the system's choice; 0 when it cannot.
  WORD Listen() {
    if (Network::CreateListenTCP(1, m_listen.Put()) != 1) return 0;
    // The sink has to be in place before Open, because OnListen is what delivers the port.
    m_listen->AddSink(this);
    tagListenParam param;
    param.combine = 1;
    param.lengthOffset = 0;
    param.lengthKind = 6;
    param.networkOrder = 0;
    // m_port is read straight after Open with no event loop run in between, so this relies on
    // OnListen having been called during Open. Without that call the result is 0, the same as a
    // failure.
    return m_listen->Open(param) ? m_port : 0;
  }
  // A failed ASSERT leaves just this function, not the test that called it. Callers therefore wait
  // for the connection first, or for a received packet, which implies one.
  void Send(const QByteArray& packet) {
    ASSERT_TRUE(m_stream);
    EXPECT_EQ(m_stream->Send(reinterpret_cast<const BYTE*>(packet.constData()), int(packet.size())), packet.size());
  }
  // Needs a connection, as the stream is used without a check; tests wait for a received packet
  // before they call it.
  void Close() { m_stream->Close(); }

  bool connected() const { return bool(m_stream); }
  // One element per OnRecv call, in order of arrival. The framing makes each call one whole
  // packet, so the size of this vector counts packets.
  std::vector<QByteArray> received;
  bool closed = false;

 private:
  // An error and a missing stream count alike as failure; the flag is what lets ConnectTo stop
  // waiting.
  void OnConnect(LPCWSTR error, VTCPSocket* stream) override {
    if (error || !stream) {
      m_failed = true;
      return;
    }
    Keep(stream);
  }
  void OnListen(LPCWSTR, LPCWSTR, UINT port) override { m_port = WORD(port); }
  // A failed accept leaves no trace here, so a test sees it as a wait on connected() that runs
  // out. A second accepted stream would replace the first in m_stream.
  void OnAccept(LPCWSTR error, VTCPSocket* stream) override {
    if (!error && stream) Keep(stream);
  }
  void OnSend(LPCWSTR) override {}
  void OnRecv(LPCWSTR, int length, const BYTE* data, BOOL*) override {
    received.emplace_back(reinterpret_cast<const char*>(data), length);
  }
  void OnClose(LPCWSTR) override { closed = true; }
  // The peer lives on the test's stack, so its lifetime is that of its scope and reference
  // counting must not delete it. The destructor makes up for this by removing the sink everywhere.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  // Both roles end here, so received and closed work the same whether the peer connected or
  // accepted.
  void Keep(VTCPSocket* stream) {
    m_stream = stream;
    m_stream->AddSink(this);
  }

  ComPtr<VConnectTCP> m_connect;
  ComPtr<VListenTCP> m_listen;
  ComPtr<VTCPSocket> m_stream;
  WORD m_port = 0;
  bool m_failed = false;
};

class TcpConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override { UtilNetWorkHelper::SetLocalAddresses({u"127.0.0.1"_s}); }
  // The address list is static state, so it is emptied to keep one test's addresses out of the
  // next.
  void TearDown() override { UtilNetWorkHelper::SetLocalAddresses({}); }

  // A listening connector of `kind` for the client kUinA, listening for kUinB and publishing
  // `published`; its port.
  WORD StartListening(RecordingOwner& owner, WORD kind, const char* published = "127.0.0.1") {
    owner.connector.reset(CreateConnector(kind, TRUE, SignedInAs(kUinA)));
    EXPECT_TRUE(owner.connector);
    if (!owner.connector) return 0;
    int type = 0;
    // The connection type is derived from the kind, so callers pass the kind alone; the tests that
    // use kinds 1 and 2 expect 2 and 4 here.
    ConnectorKindToConnectionType(kind, type);
    EXPECT_TRUE(owner.connector->Connect(ParamsFor(&owner, kUinB, DWORD(type)), nullptr, nullptr));
    ComPtr<IBuffer> info;
    EXPECT_TRUE(owner.connector->GetListenInfo(info.Put()));
    const QByteArray bytes = Bytes(info.get());
    EXPECT_EQ(bytes.size(), 6);
    // The first four bytes are the address. The port is the system's choice, so it is left out of
    // the comparison and returned instead.
    EXPECT_EQ(bytes.left(4), ListenInfo(published, 0).left(4));
    // The port is stored high byte first: 1F 40 gives 0x1F << 8 | 0x40 = 8000. The BYTE casts
    // matter because a plain char may be signed, and a byte from 0x80 up would then spread its
    // sign over the result. Any other size gives 0, which callers treat as failure.
    return bytes.size() == 6 ? WORD(BYTE(bytes[4]) << 8 | BYTE(bytes[5])) : 0;
  }

  // Channel timers (the hello) stay still: nothing here waits on them.
  testing_support::ScopedManualClock clock;
};

TEST_F(TcpConnectorTest, ListeningAndConnectingKindsReachEachOtherInsideAndAcrossTheLan) {
  // Each row pairs the listening kind with the kind that can reach it, and gives the network type
  // and connection type both channels must show.
  const struct {
    WORD listenKind;
    WORD connectKind;
    int netType;
    WORD connectionType;
  } pairs[] = {{1, 4, 0, 2}, {2, 8, 1, 4}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.listenKind);
    RecordingOwner listening;
    const WORD port = StartListening(listening, pair.listenKind);
    ASSERT_NE(port, 0);

    RecordingOwner connecting;
    connecting.connector.reset(CreateConnector(pair.connectKind, FALSE, SignedInAs(kUinB)));
    ASSERT_TRUE(connecting.connector);
    ComPtr<IBuffer> peerInfo = BufferOf(ListenInfo("127.0.0.1", port));
    // Connect takes the address of a buffer pointer, so the raw pointer needs a variable of its
    // own; peerInfo keeps the buffer alive meanwhile.
    IBuffer* holder = peerInfo.get();
    ASSERT_TRUE(connecting.connector->Connect(ParamsFor(&connecting, kUinA, pair.connectionType), &holder, nullptr));

    ASSERT_TRUE(runUntil([&] { return !listening.finishes.empty() && !connecting.finishes.empty(); }));
    // Comparing the whole vector checks two things at once: the code is 0, and it was reported
    // exactly once.
    EXPECT_EQ(listening.finishes, std::vector<DWORD>{0});
    EXPECT_EQ(connecting.finishes, std::vector<DWORD>{0});
    EXPECT_TRUE(listening.binds.empty());  // a direct listen is read through GetListenInfo
    EXPECT_TRUE(connecting.binds.empty());
    ExpectChannel(listening.channel.get(), ChannelPath::kTcp, pair.listenKind, pair.netType, kUinB,
                  pair.connectionType);
    ExpectChannel(connecting.channel.get(), ChannelPath::kTcp, pair.connectKind, pair.netType, kUinA,
                  pair.connectionType);

    // Each channel now owns its end of the connection: closing one reaches the other.
    int state = -1;
    // The state starts at -1, so a call that answered S_OK without writing it would not pass for a
    // real state.
    ASSERT_EQ(connecting.channel->GetState(&state), S_OK);
    EXPECT_EQ(state, ChannelState::kIdle);
    ASSERT_EQ(listening.channel->GetState(&state), S_OK);
    EXPECT_EQ(state, ChannelState::kIdle);
    EXPECT_EQ(listening.channel->Close(), S_OK);
    EXPECT_TRUE(
        runUntil([&] { return SUCCEEDED(connecting.channel->GetState(&state)) && state == ChannelState::kClosed; }));
  }
}

// A machine whose only interface is loopback has no address of its own to offer (here: only
// unusable ones). Its listeners never publish 0.0.0.0 or 255.255.255.255 but the address its
// server connection leaves from, or loopback before one is known; the peer connects there.
TEST_F(TcpConnectorTest, WithoutAnAddressOfItsOwnAListenerPublishesWhereTheServerConnectionLeavesFrom) {
  UtilNetWorkHelper::SetLocalAddresses({u"169.254.0.5"_s, u"0.0.0.0"_s});
  const struct {
    QString serverFacing;
    const char* published;
  } cases[] = {{u"127.0.0.2"_s, "127.0.0.2"}, {QString(), "127.0.0.1"}};
  const struct {
    WORD listenKind;
    WORD connectKind;
    WORD connectionType;
  } pairs[] = {{1, 4, 2}, {2, 8, 4}};
  for (const auto& c : cases) {
    // An empty address stands for a server connection not known yet; in that row the listener has
    // to fall back to 127.0.0.1.
    UtilNetWorkHelper::SetDefaultLocalIP(c.serverFacing);
    for (const auto& pair : pairs) {
      SCOPED_TRACE(testing::Message() << c.published << " kind " << pair.listenKind);
      RecordingOwner listening;
      const WORD port = StartListening(listening, pair.listenKind, c.published);
      ASSERT_NE(port, 0);
      RecordingOwner connecting;
      connecting.connector.reset(CreateConnector(pair.connectKind, FALSE, SignedInAs(kUinB)));
      ASSERT_TRUE(connecting.connector);
      ComPtr<IBuffer> peerInfo = BufferOf(ListenInfo(c.published, port));
      IBuffer* holder = peerInfo.get();
      ASSERT_TRUE(connecting.connector->Connect(ParamsFor(&connecting, kUinA, pair.connectionType), &holder, nullptr));
      ASSERT_TRUE(runUntil([&] { return !listening.finishes.empty() && !connecting.finishes.empty(); }));
      EXPECT_EQ(listening.finishes, std::vector<DWORD>{0});
      EXPECT_EQ(connecting.finishes, std::vector<DWORD>{0});
    }
  }
  // TearDown resets the address list but not this default, so it is put back here.
  UtilNetWorkHelper::SetDefaultLocalIP({});
}

TEST_F(TcpConnectorTest, BothKindsSendOneAuthenticationPacketWithSequenceZeroAndTheirOwnUin) {
  RecordingOwner listening;
  // Here the connector listens and the script connects; below the roles are turned round, so both
  // kinds are compared with the same expected bytes.
  const WORD port = StartListening(listening, 1);
  ScriptedPeer connectingPeer;
  ASSERT_TRUE(connectingPeer.ConnectTo(port));
  ASSERT_TRUE(runUntil([&] { return !connectingPeer.received.empty(); }));

  ScriptedPeer listeningPeer;
  const WORD peerPort = listeningPeer.Listen();
  ASSERT_NE(peerPort, 0);
  RecordingOwner connecting;
  connecting.connector.reset(CreateConnector(4, TRUE, SignedInAs(kUinA)));
  ComPtr<IBuffer> peerInfo = BufferOf(ListenInfo("127.0.0.1", peerPort));
  IBuffer* holder = peerInfo.get();
  ASSERT_TRUE(connecting.connector->Connect(ParamsFor(&connecting, kUinB, 2), &holder, nullptr));
  ASSERT_TRUE(runUntil([&] { return !listeningPeer.received.empty(); }));

  // The fields are the length 39 with its low byte first, command 20, sequence 0, three zero
  // bytes, and the Uin 0x2711 = 10001 with its high byte first, then 24 zero bytes. The sizes add
  // up: 4 + 2 + 2 + 3 + 4 + 24 = 39.
  const QByteArray expected = QByteArray::fromHex(
                                  "27000000"
                                  "0014"
                                  "0000"
                                  "000000"
                                  "00002711") +
                              QByteArray(24, '\0');
  for (ScriptedPeer* peer : {&connectingPeer, &listeningPeer}) {
    // Both peers answer; nothing more arrives from either connector.
    peer->Send(auth_packet::Build(0, kUinB));
    // An ASSERT, because the next line reads element 0 and would run past the end of an empty
    // vector.
    ASSERT_EQ(peer->received.size(), 1u);
    EXPECT_EQ(peer->received[0], expected);
  }
  ASSERT_TRUE(runUntil([&] { return !listening.finishes.empty() && !connecting.finishes.empty(); }));
  EXPECT_EQ(listening.finishes, std::vector<DWORD>{0});
  EXPECT_EQ(connecting.finishes, std::vector<DWORD>{0});
  // Counted again once both connectors have finished: a second packet sent in answer to the peer's
  // would make this 2.
  EXPECT_EQ(connectingPeer.received.size(), 1u);
  EXPECT_EQ(listeningPeer.received.size(), 1u);
}

// Builds a zero-filled packet with a valid head, so a test can choose a length and command that
// the real builder would not. Length 39 and command 20 give 27 00 00 00 00 14: the length has its
// low byte first, the command its high byte first. The length must be at least 6 for both fields
// to fit.
QByteArray AuthHead(int length, WORD command) {
  QByteArray packet(length, '\0');
  for (int i = 0; i < 4; ++i) packet[i] = char(DWORD(length) >> (8 * i));
  packet[4] = char(command >> 8);
  packet[5] = char(command);
  return packet;
}

// Writes the Uin at offsets 11 to 14, high byte first, so 10001 becomes 00 00 27 11. The packet
// therefore needs at least 15 bytes, which is why 15 is the shortest accepted length below. The
// parameter is a copy; the caller's packet stays as it was.
QByteArray WithUin(QByteArray packet, DWORD uin) {
  for (int i = 0; i < 4; ++i) packet[11 + i] = char(uin >> (8 * (3 - i)));
  return packet;
}

TEST_F(TcpConnectorTest, OnlyTheTargetsAuthenticationPacketOpensTheChannel) {
  // Code 0 means the channel opens and 4 that the first packet was refused. The first row carries
  // sequence 7 and still passes, so the sequence number plays no part. Eleven bytes end just
  // before the Uin at offset 11, so there is nothing to compare with the target.
  const struct {
    const char* name;
    QByteArray first;
    DWORD code;
  } cases[] = {
      {"the peer's packet", auth_packet::Build(7, kUinB), 0},
      {"shortest packet with the Uin", WithUin(AuthHead(15, 20), kUinB), 0},
      {"ten bytes", AuthHead(10, 20), 4},
      {"eleven bytes, no Uin to check", AuthHead(11, 20), 4},
      {"another client's Uin", auth_packet::Build(0, 30003), 4},
      {"our own Uin", auth_packet::Build(0, kUinA), 4},
      {"another command", WithUin(AuthHead(39, 21), kUinB), 4},
  };
  for (const auto& c : cases) {
    // Each case runs against a listening kind and a connecting kind, since both must apply the
    // same check to the first packet.
    for (const WORD kind : {WORD(1), WORD(4)}) {
      SCOPED_TRACE(testing::Message() << c.name << ", kind " << kind);
      RecordingOwner owner;
      ScriptedPeer peer;
      if (kind == 1) {
        ASSERT_TRUE(peer.ConnectTo(StartListening(owner, kind)));
      } else {
        const WORD port = peer.Listen();
        owner.connector.reset(CreateConnector(kind, TRUE, SignedInAs(kUinA)));
        ComPtr<IBuffer> info = BufferOf(ListenInfo("127.0.0.1", port));
        IBuffer* holder = info.get();
        ASSERT_TRUE(owner.connector->Connect(ParamsFor(&owner, kUinB, 2), &holder, nullptr));
        // The connector's Connect returns before the connection stands, and the peer has no stream
        // to send on until it has accepted.
        ASSERT_TRUE(runUntil([&] { return peer.connected(); }));
      }
      // The connector sends its own packet without waiting for the peer's, so its arrival shows
      // that the connector is ready for the answer.
      ASSERT_TRUE(runUntil([&] { return !peer.received.empty(); }));
      peer.Send(c.first);
      ASSERT_TRUE(runUntil([&] { return !owner.finishes.empty(); }));
      EXPECT_EQ(owner.finishes, std::vector<DWORD>{c.code});
      // The owner gets a channel exactly when the code is 0; a refusal must not leave a half-open
      // one behind.
      EXPECT_EQ(bool(owner.channel), c.code == 0);
      if (c.code != 0) {
        EXPECT_TRUE(runUntil([&] { return peer.closed; }));  // the connector closed the stream
      }
    }
  }
}

TEST_F(TcpConnectorTest, APeerThatClosesBeforeAuthenticatingEndsWithThree) {
  for (const WORD kind : {WORD(1), WORD(4)}) {
    SCOPED_TRACE(kind);
    RecordingOwner owner;
    ScriptedPeer peer;
    if (kind == 1) {
      ASSERT_TRUE(peer.ConnectTo(StartListening(owner, kind)));
    } else {
      const WORD port = peer.Listen();
      owner.connector.reset(CreateConnector(kind, TRUE, SignedInAs(kUinA)));
      ComPtr<IBuffer> info = BufferOf(ListenInfo("127.0.0.1", port));
      IBuffer* holder = info.get();
      ASSERT_TRUE(owner.connector->Connect(ParamsFor(&owner, kUinB, 2), &holder, nullptr));
      ASSERT_TRUE(runUntil([&] { return peer.connected(); }));
    }
    // Waiting for the connector's packet places the close after the connection stands but before
    // the peer has authenticated. That is the stage code 3 reports, as opposed to 1 for a
    // connection that never came about.
    ASSERT_TRUE(runUntil([&] { return !peer.received.empty(); }));
    peer.Close();
    ASSERT_TRUE(runUntil([&] { return !owner.finishes.empty(); }));
    EXPECT_EQ(owner.finishes, std::vector<DWORD>{3});
    EXPECT_FALSE(owner.channel);
  }
}

TEST_F(TcpConnectorTest, AConnectionNobodyAcceptsEndsWithOne) {
  // A listener is opened only to learn a port the system considers free. It closes at the end of
  // the block, so nothing answers there when the connector tries.
  WORD freePort = 0;
  {
    ScriptedPeer gone;
    freePort = gone.Listen();
  }
  ASSERT_NE(freePort, 0);
  RecordingOwner owner;
  owner.connector.reset(CreateConnector(8, TRUE, SignedInAs(kUinA)));
  ComPtr<IBuffer> info = BufferOf(ListenInfo("127.0.0.1", freePort));
  IBuffer* holder = info.get();
  ASSERT_TRUE(owner.connector->Connect(ParamsFor(&owner, kUinB, 4), &holder, nullptr));
  ASSERT_TRUE(runUntil([&] { return !owner.finishes.empty(); }));
  EXPECT_EQ(owner.finishes, std::vector<DWORD>{1});
}

TEST_F(TcpConnectorTest, AStoppedConnectorTurnsAwayTheLateConnectionAndNeverReports) {
  // The listening kind: a later accept is closed.
  RecordingOwner listening;
  const WORD port = StartListening(listening, 2);
  // Stop does not take the listening socket away: the connection below still succeeds and is then
  // closed, without an authentication packet.
  ASSERT_TRUE(listening.connector->Stop());
  ScriptedPeer connectingPeer;
  ASSERT_TRUE(connectingPeer.ConnectTo(port));
  ASSERT_TRUE(runUntil([&] { return connectingPeer.closed; }));
  EXPECT_TRUE(connectingPeer.received.empty());

  // The connecting kind: the connection it asked for is closed once it arrives.
  ScriptedPeer listeningPeer;
  const WORD peerPort = listeningPeer.Listen();
  RecordingOwner connecting;
  connecting.connector.reset(CreateConnector(4, TRUE, SignedInAs(kUinA)));
  ComPtr<IBuffer> info = BufferOf(ListenInfo("127.0.0.1", peerPort));
  IBuffer* holder = info.get();
  ASSERT_TRUE(connecting.connector->Connect(ParamsFor(&connecting, kUinB, 2), &holder, nullptr));
  // No event loop runs between Connect and Stop, so the attempt is still under way. The connection
  // is made all the same, and the connector must close it on arrival.
  ASSERT_TRUE(connecting.connector->Stop());
  ASSERT_TRUE(runUntil([&] { return listeningPeer.connected(); }));
  ASSERT_TRUE(runUntil([&] { return listeningPeer.closed; }));
  EXPECT_TRUE(listeningPeer.received.empty());

  // Checked last, when both late connections have come and gone, so a report caused by either of
  // them would show.
  EXPECT_TRUE(listening.finishes.empty());
  EXPECT_TRUE(connecting.finishes.empty());
  EXPECT_TRUE(listening.binds.empty());
}

TEST_F(TcpConnectorTest, AListeningKindListensOnce) {
  RecordingOwner owner;
  ASSERT_NE(StartListening(owner, 1), 0);
  // The first Connect already opened the listening socket; a repeat is refused and does not open a
  // second one.
  EXPECT_FALSE(owner.connector->Connect(ParamsFor(&owner, kUinB, 2), nullptr, nullptr));

  RecordingOwner noSink;
  noSink.connector.reset(CreateConnector(2, TRUE, SignedInAs(kUinA)));
  // Without an owner there is nobody to report to, so Connect refuses. GetListenInfo then fails
  // too, because no listening was started.
  EXPECT_FALSE(noSink.connector->Connect(ParamsFor(nullptr, kUinB, 4), nullptr, nullptr));
  ComPtr<IBuffer> info;
  EXPECT_FALSE(noSink.connector->GetListenInfo(info.Put()));
}

TEST_F(TcpConnectorTest, AConnectingKindWithoutAnAddressAsksForTheListenerThenConnects) {
  ScriptedPeer peer;
  const WORD port = peer.Listen();
  ASSERT_NE(port, 0);
  RecordingOwner owner;
  owner.connector.reset(CreateConnector(4, TRUE, SignedInAs(kUinA)));
  // A null buffer behind a valid pointer means the peer's address is not known yet. That is no
  // error: Connect succeeds and reports one bind with error 0 and no information, which asks the
  // owner to get the other side listening.
  IBuffer* empty = nullptr;
  ASSERT_TRUE(owner.connector->Connect(ParamsFor(&owner, kUinB, 2), &empty, nullptr));
  ASSERT_EQ(owner.binds.size(), 1u);
  EXPECT_EQ(owner.binds[0].error, 0u);
  EXPECT_FALSE(owner.binds[0].info.has_value());
  ComPtr<IBuffer> none;
  EXPECT_FALSE(owner.connector->GetListenInfo(none.Put()));

  // The peer's listen info arrives.
  ComPtr<IBuffer> info = BufferOf(ListenInfo("127.0.0.1", port));
  IBuffer* holder = info.get();
  // Unlike a listening kind, a connecting kind may be given Connect twice: the first call asked,
  // this one brings the address.
  ASSERT_TRUE(owner.connector->Connect(ParamsFor(&owner, kUinB, 2), &holder, nullptr));
  ASSERT_TRUE(runUntil([&] { return !peer.received.empty(); }));
  QString selfIP;
  QString targetIP;
  // Starts at 1 so that the 0 expected below proves the call wrote it; the target port starts at 0
  // for the same reason.
  WORD selfPort = 1;
  WORD targetPort = 0;
  EXPECT_TRUE(owner.connector->GetAddress(selfIP, selfPort, targetIP, targetPort, nullptr));
  EXPECT_EQ(targetIP, u"127.0.0.1");
  EXPECT_EQ(targetPort, port);
  EXPECT_TRUE(selfIP.isEmpty());
  EXPECT_EQ(selfPort, 0);
  // Still the one bind from the first call: with an address at hand the connector does not ask
  // again.
  EXPECT_EQ(owner.binds.size(), 1u);
}

TEST_F(TcpConnectorTest, TheAddressMayComeAsASpecificParameter) {
  ScriptedPeer peer;
  const WORD port = peer.Listen();
  RecordingOwner owner;
  owner.connector.reset(CreateConnector(8, TRUE, SignedInAs(kUinA)));
  ComPtr<IBaseData> specific;
  ASSERT_TRUE(BaseData::CreateData(specific.Put()));
  ASSERT_EQ(specific->SetDword(u"dwTargetIP", UtilNetWorkHelper::StringToIP(u"127.0.0.1"_s)), S_OK);
  ASSERT_EQ(specific->SetWord(u"wTargetPort", port), S_OK);
  ComPtr<IBuffer> emptyBuffer = BufferOf({});
  IBuffer* holder = emptyBuffer.get();  // a zero-length buffer holds nothing either
  ASSERT_TRUE(owner.connector->Connect(ParamsFor(&owner, kUinB, 4), &holder, specific.get()));
  // An empty list shows that the address was taken from the specific data; with no address from
  // either source the connector would have asked its owner.
  EXPECT_TRUE(owner.binds.empty());
  ASSERT_TRUE(runUntil([&] { return !peer.received.empty(); }));
}

TEST_F(TcpConnectorTest, AMalformedListenInfoIsRefused) {
  // Each row breaks one rule of the six-byte form: the full length, a port other than 0, an
  // address other than 0.
  const struct {
    const char* name;
    QByteArray info;
  } cases[] = {
      {"five bytes", ListenInfo("127.0.0.1", 4000).left(5)},
      {"port 0", ListenInfo("127.0.0.1", 0)},
      {"address 0", ListenInfo("0.0.0.0", 4000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOwner owner;
    owner.connector.reset(CreateConnector(4, TRUE, SignedInAs(kUinA)));
    ComPtr<IBuffer> info = BufferOf(c.info);
    IBuffer* holder = info.get();
    // The refusal is the return value alone. Neither a bind nor a finish follows, so a caller must
    // not wait for a report after false.
    EXPECT_FALSE(owner.connector->Connect(ParamsFor(&owner, kUinB, 2), &holder, nullptr));
    EXPECT_TRUE(owner.binds.empty());
    EXPECT_TRUE(owner.finishes.empty());
  }
  RecordingOwner noSink;
  noSink.connector.reset(CreateConnector(4, TRUE, SignedInAs(kUinA)));
  ComPtr<IBuffer> info = BufferOf(ListenInfo("127.0.0.1", 4000));
  IBuffer* holder = info.get();
  EXPECT_FALSE(noSink.connector->Connect(ParamsFor(nullptr, kUinB, 2), &holder, nullptr));
}

}  // namespace
