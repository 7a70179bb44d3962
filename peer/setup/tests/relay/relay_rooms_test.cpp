// Relay rooms over TCP and UDP through the fake relay server on 127.0.0.1: an applying and an opening
// connector meeting in a room and handing over relayed channels that carry data both ways,
// the way from one server to the next, and the ends with code 1. The login server's part
// (the 22/12 notice) is a stand-in sender that records the notice.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../connectors/connector_test_support.h"
#include "../support/server_fakes.h"
#include "connectors/connector.h"
#include "interfaces/cs_processor.h"
#include "interfaces/im_center.h"
#include "interfaces/peer_channel.h"
#include "interfaces/server_list.h"
#include "kernel/version.h"
#include "network/net_helper.h"
#include "relay/relay_candidates.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/config.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/net/fake_relay_server.h"
#include "testing/stubs/fake_im_center.h"

using namespace Qt::StringLiterals;
using namespace connector_test;
using testing_net::FakeRelayServer;
using testing_support::runFor;
using testing_support::runUntil;

namespace {

constexpr WORD kApplyType = 3;
// The same version goes into the connect data of both sides and into both session configurations,
// so the two ends never differ in it.
constexpr WORD kPeerVersion = 201;
constexpr DWORD kTcpRoom = 8;  // the connection type of a room over TCP; 7 over UDP

// An entry of server list 4 (the relay servers): its transport (1 TCP, 2 UDP) and the
// network type it serves (0 any).
void AddRelayServer(peer_test::FakeServerLists& lists, BYTE transport, BYTE netType, const char16_t* ip, WORD port) {
  // The field names mislead: "cNetType" takes the transport, while "wServerNetWorkType" takes the
  // network type and is written as a byte despite its prefix.
  const ComPtr<IBaseData> entry = lists.Add(4, ip, port);
  entry->SetByte(u"cNetType", transport);
  entry->SetByte(u"wServerNetWorkType", netType);
}

// One signed-in client's services.
struct Client {
  explicit Client(DWORD uin) { center->uin = uin; }
  ServiceSource services() const {
    // The source holds its own references to the three fakes, so a connector may keep using it
    // without depending on the Client's lifetime.
    return [center = center, sender = sender, lists = lists](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<IIMCenter>()) return center->QueryInterface(riid, service);
      if (riid == uuidof<ICSSender>()) return sender->QueryInterface(riid, service);
      if (riid == uuidof<IServerListMgr>()) return lists->QueryInterface(riid, service);
      return E_NOINTERFACE;
    };
  }
  ComPtr<testing_stubs::FakeImCenter> center = testing_stubs::FakeImCenter::Make();
  ComPtr<peer_test::FakeCsSender> sender = peer_test::FakeCsSender::Make();
  ComPtr<peer_test::FakeServerLists> lists = peer_test::FakeServerLists::Make();
};

ComPtr<IBaseData> ApplyData(const char16_t* host = nullptr, WORD port = 0) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  data->SetWord(u"wApplyType", kApplyType);
  data->SetWord(u"wTargetVer", kPeerVersion);
  // Naming a server makes it the only one tried. Without a host the connector has to draw up its
  // candidates from the server list and the settings.
  if (host) {
    data->SetStr(u"strApplyRelayServerIP", host);
    data->SetWord(u"wApplyRelayServerPort", port);
  }
  return data;
}

// The passive side's connect data from the notice the applying side sent.
ComPtr<IBaseData> OpenDataFrom(IBaseData* notice) {
  // This plays the part of the login server's delivery: the values are the same, but the passive
  // side expects them under "Open" names. The address stays a number here, whereas the applying
  // side is given its server as text.
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  DWORD ip = 0;
  WORD port = 0;
  DWORD room = 0;
  CBuffer key;
  EXPECT_EQ(notice->GetDword(u"dwRelayServerIP", &ip), S_OK);
  EXPECT_EQ(notice->GetWord(u"wRelayServerPort", &port), S_OK);
  EXPECT_EQ(notice->GetDword(u"dwRelayServerRoomNumber", &room), S_OK);
  // The room key must arrive along with the room number, since an opening connector refuses to
  // start without it.
  EXPECT_TRUE(BaseData::GetMem(notice, u"buf16byteRoomKey", key));
  data->SetDword(u"dwOpenRelayServerIP", ip);
  data->SetWord(u"wOpenRelayServerPort", port);
  data->SetDword(u"dwOpenRoomNo", room);
  data->SetMem(u"bufOpenRoomKey", key.GetBuffer());
  data->SetWord(u"wApplyType", kApplyType);
  data->SetWord(u"wTargetVer", kPeerVersion);
  return data;
}

void ConfigureRelays(WORD port1, WORD port2) {
  ComPtr<IBaseData> settings;
  ASSERT_TRUE(BaseData::CreateData(settings.Put()));
  // Port 0 stands for a server that is not configured, so its host is left empty too.
  const QString host = port1 ? u"127.0.0.1"_s : QString();
  settings->SetStr(u"LONGCONN_SERVER_TCPRELAYSERVER1", BaseData::Wide(host));
  settings->SetWord(u"LONGCONN_SERVER_TCPRELAYSERVER1PORT", port1);
  settings->SetStr(u"LONGCONN_SERVER_TCPRELAYSERVER2", BaseData::Wide(port2 ? u"127.0.0.1"_s : QString()));
  settings->SetWord(u"LONGCONN_SERVER_TCPRELAYSERVER2PORT", port2);
  // The settings go into the shared platform configuration and outlive the test that wrote them.
  ASSERT_TRUE(SUCCEEDED(BaseConfig::SetConfigData(u"platform"_s, settings.get(), 0)));
}

// A port nobody listens on.
WORD FreePort() {
  FakeRelayServer gone;
  // The server is asked for a port and then closed as it goes out of scope, so the number returned
  // has no listener. A result of 0 means that listening failed, which the caller has to check.
  return gone.listen() ? gone.port() : 0;
}

class RelayRoomTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Relay settings left over from one test would add candidates to the next, so both are cleared
    // after each test.
    ConfigureRelays(0, 0);
    EXPECT_TRUE(applying.binds.empty() && opening.binds.empty()) << "a room has no listen info";
  }

  // Starts the applying side (kind 500, or 502 over UDP) of client A towards B.
  void Apply(ComPtr<IBaseData> data, bool udp = false) {
    // Resetting destroys the connector of an earlier attempt, so a test may call this again. The
    // recorded finishes are not touched and must be cleared by the test.
    applying.connector.reset(
        CreateConnector(udp ? ConnectorKind::kRelayApplyUdp : ConnectorKind::kRelayApplyTcp, TRUE, a.services()));
    ASSERT_TRUE(applying.connector);
    ASSERT_TRUE(
        applying.connector->Connect(ParamsFor(&applying, kUinB, udp ? 7 : kTcpRoom, TRUE), nullptr, data.get()));
  }
  // Starts the opening side (kind 501, or 503 over UDP) of client B with what A's notice said.
  void Open(IBaseData* notice, bool udp = false) {
    // The opening side is the passive one, hence FALSE here and in the parameters. The connector
    // kind and the connection type, 7 or 8, must both follow the transport.
    opening.connector.reset(
        CreateConnector(udp ? ConnectorKind::kRelayOpenUdp : ConnectorKind::kRelayOpenTcp, FALSE, b.services()));
    ASSERT_TRUE(opening.connector);
    ASSERT_TRUE(opening.connector->Connect(ParamsFor(&opening, kUinA, udp ? 7 : kTcpRoom, FALSE), nullptr,
                                           OpenDataFrom(notice).get()));
  }
  bool NoticeSent() {
    // Waiting for a finish as well lets a failed attempt end the wait at once; the second test of
    // the list then tells a notice from a failure.
    return runUntil([&] { return !a.sender->sent.empty() || !applying.finishes.empty(); }) && !a.sender->sent.empty();
  }

  // Being declared first, the manual clock is in place before the clients and connectors are built
  // and is removed after they are gone.
  testing_support::ScopedManualClock clock;
  Client a{kUinA};
  Client b{kUinB};
  RecordingOwner applying;
  RecordingOwner opening;
};

ComPtr<ILongCnnChannel> UserSide(ILongCnnChannelSetup* setup) {
  ComPtr<ILongCnnChannel> channel;
  // The connector hands over the setup interface; the user's interface is another face of the same
  // channel and carries a reference of its own.
  EXPECT_EQ(setup->QueryInterface(uuidof<ILongCnnChannel>(), reinterpret_cast<void**>(channel.Put())), S_OK);
  return channel;
}

ComPtr<IBaseData> SessionOf(DWORD targetUin, bool active) {
  ComPtr<IBaseData> config;
  EXPECT_TRUE(BaseData::CreateData(config.Put()));
  // Both ends must name the same session and application. Only the target and the active flag
  // differ, the flag being true on the side that hires.
  config->SetDword(u"dwSessionId_LONGCNN_SES_CFG", kSession);
  config->SetDword(u"dwTargetUin_LONGCNN_SES_CFG", targetUin);
  config->SetBool(u"bActive_LONGCNN_SES_CFG", active);
  config->SetWord(u"wTargetLongCnnVer_LONGCNN_SES_CFG", kPeerVersion);
  // The application id is stored as its 16 raw bytes and not as text.
  CBuffer guid(&kApp, sizeof kApp);
  config->SetMem(u"buf16AppGuid_LONGCNN_APP_CFG", guid.GetBuffer());
  return config;
}

ComPtr<IBaseData> Unreliable(WORD cmd) {
  ComPtr<IBaseData> settings;
  EXPECT_TRUE(BaseData::CreateData(settings.Put()));
  settings->SetWord(u"wCmd_SendInfo", cmd);
  // No reply is asked for, so a successful Send says nothing about delivery. The test has to wait
  // for the data at the other end's sink.
  settings->SetBool(u"bNeedReply_SendInfo", false);
  settings->SetByte(u"cPacketNumPerTime_SendInfo", 1);
  return settings;
}

// Records what reaches a channel's user.
class DataSink final : public ComObject<DataSink, AtomicCount, ILongCnnChannelSink> {
 public:
  HRESULT OnRecvData(IBaseData*, const BYTE* data, DWORD length, ILongCnnChannel*) override {
    // The constructor copies the bytes, so the record stays valid after the channel has reused or
    // freed its receive buffer.
    received.push_back(QByteArray(reinterpret_cast<const char*>(data), int(length)));
    return S_OK;
  }
  HRESULT OnSendReady(ILongCnnChannel*) override { return S_OK; }
  HRESULT OnClosed(IBaseData*, ILongCnnChannel*) override { return S_OK; }
  HRESULT OnFired(BYTE, ILongCnnChannel*) override { return S_OK; }
  HRESULT OnNotice(DWORD, ILongCnnChannel*) override { return S_OK; }

  std::vector<QByteArray> received;

 private:
  ~DataSink() override = default;
};

void ExpectRelayedChannel(ILongCnnChannelSetup* channel, WORD kind, DWORD targetUin, bool udp) {
  // The path only tells TCP from UDP, so a direct channel could pass this check as well; the
  // connection kind read below is what marks the channel as relayed.
  ExpectChannel(channel, udp ? ChannelPath::kUdp : ChannelPath::kTcp, kind, 1, targetUin, udp ? 7 : kTcpRoom);
  ComPtr<IBaseData> info;
  ASSERT_EQ(channel->GetConnectionInfo(info.Put()), S_OK);
  // Starting from -1 keeps a value that was never written from looking like a real kind.
  int connectionKind = -1;
  EXPECT_EQ(info->GetInt(u"nConnectionKind", &connectionKind), S_OK);
  EXPECT_EQ(connectionKind, ChannelPath::kRelayed);
}

// Over TCP (kinds 500 and 501) and UDP (502 and 503).
class RelayRoomTransportTest : public RelayRoomTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RelayRoomTransportTest, BothSidesMeetInTheRoomAndTheirChannelsCarryDataBothWays) {
  const bool udp = GetParam();
  // UDP frames carry the client's version bytes; a frame of version 0 is refused.
  ASSERT_TRUE(Version::LoadVersionFile()) << "the build's Data/version.db";
  // The fake server has to speak the transport of the connectors, so the one parameter chooses
  // both.
  FakeRelayServer server(udp ? testing_net::FakeCsServer::Transport::Udp : testing_net::FakeCsServer::Transport::Tcp);
  ASSERT_TRUE(server.listen());
  Apply(ApplyData(u"127.0.0.1", server.port()), udp);
  ASSERT_TRUE(NoticeSent());

  // The notice tells B where the room is.
  IBaseData* notice = a.sender->sent[0].request.get();
  DWORD toUin = 0;
  DWORD ip = 0;
  WORD port = 0;
  DWORD room = 0;
  BYTE roomType = 0;
  WORD cmd = 0;
  WORD subCmd = 0;
  CBuffer key;
  EXPECT_EQ(notice->GetDword(u"dwToUin", &toUin), S_OK);
  EXPECT_EQ(notice->GetDword(u"dwRelayServerIP", &ip), S_OK);
  EXPECT_EQ(notice->GetWord(u"wRelayServerPort", &port), S_OK);
  EXPECT_EQ(notice->GetDword(u"dwRelayServerRoomNumber", &room), S_OK);
  EXPECT_EQ(notice->GetByte(u"cRelayServerType", &roomType), S_OK);
  // The colon at the end belongs to the key names "wCsCmdNo:" and "wSubCmdNo:"; without it the
  // lookup would miss them.
  EXPECT_EQ(notice->GetWord(u"wCsCmdNo:", &cmd), S_OK);
  EXPECT_EQ(notice->GetWord(u"wSubCmdNo:", &subCmd), S_OK);
  EXPECT_TRUE(BaseData::GetMem(notice, u"buf16byteRoomKey", key));
  EXPECT_EQ(toUin, kUinB);
  // The notice carries the address as a number, so the expected text is converted the same way
  // before comparing.
  EXPECT_EQ(ip, UtilNetWorkHelper::StringToIP(u"127.0.0.1"_s));
  EXPECT_EQ(port, server.port());
  EXPECT_EQ(room, FakeRelayServer::kFirstRoom);
  // The notice numbers the transports the other way round from the server list: here 1 is UDP and
  // 2 is TCP, while a list entry uses 1 for TCP and 2 for UDP.
  EXPECT_EQ(roomType, udp ? 1 : 2);
  EXPECT_EQ(cmd, 22);
  EXPECT_EQ(subCmd, 12);
  EXPECT_EQ(key.GetSize(), 16u);
  EXPECT_TRUE(applying.finishes.empty());  // it waits for B

  Open(notice, udp);
  // The applying side finishes only once the peer has entered the room, so the event loop runs
  // until both owners have heard.
  ASSERT_TRUE(runUntil([&] { return !applying.finishes.empty() && !opening.finishes.empty(); }));
  // Code 0 means success and comes exactly once; the channel checked next was handed over with it.
  EXPECT_EQ(applying.finishes, std::vector<DWORD>{0});
  EXPECT_EQ(opening.finishes, std::vector<DWORD>{0});
  ExpectRelayedChannel(applying.channel.get(), udp ? 502 : 500, kUinB, udp);
  ExpectRelayedChannel(opening.channel.get(), udp ? 503 : 501, kUinA, udp);

  // A hires B's end through the room and B answers; then each sends the other a packet.
  auto channelA = UserSide(applying.channel.get());
  auto channelB = UserSide(opening.channel.get());
  auto sinkA = DataSink::Make();
  auto sinkB = DataSink::Make();
  // Both ends get their configuration and their sink before the hire, so that B can answer and no
  // early event is lost.
  ASSERT_EQ(applying.channel->SetSessionConfig(SessionOf(kUinB, true).get()), S_OK);
  ASSERT_EQ(opening.channel->SetSessionConfig(SessionOf(kUinA, false).get()), S_OK);
  ASSERT_EQ(channelA->Advise(sinkA.get()), S_OK);
  ASSERT_EQ(channelB->Advise(sinkB.get()), S_OK);
  ASSERT_EQ(channelA->Hire(), S_OK);
  int state = -1;
  // Only A calls Hire. That B reaches kHired as well shows that the request travelled through the
  // room and was answered.
  ASSERT_TRUE(runUntil([&] { return SUCCEEDED(channelA->GetState(&state)) && state == ChannelState::kHired; }));
  // The variable still holds kHired from the wait for A, so the success of GetState must be tested
  // first to keep a stale value from counting.
  ASSERT_TRUE(runUntil([&] { return SUCCEEDED(channelB->GetState(&state)) && state == ChannelState::kHired; }));
  // The length 6 leaves out the terminating zero, so the received bytes compare equal to the plain
  // text.
  ASSERT_EQ(channelA->Send(Unreliable(60).get(), reinterpret_cast<const BYTE*>("from A"), 6), S_OK);
  ASSERT_EQ(channelB->Send(Unreliable(60).get(), reinterpret_cast<const BYTE*>("from B"), 6), S_OK);
  ASSERT_TRUE(runUntil([&] { return !sinkA->received.empty() && !sinkB->received.empty(); }));
  EXPECT_EQ(sinkB->received.back(), "from A");
  EXPECT_EQ(sinkA->received.back(), "from B");
  // The hire, its answer and one data packet each way make four. The check is a lower bound
  // because the channels may send more than that through the room.
  EXPECT_GE(server.relayed(), 4);

  // The server closes the room: both channels close.
  server.pushToRoom(FakeRelayServer::kFirstRoom, FakeRelayServer::kRoomClosed);
  // Neither side has called for the close, so reaching kClosed here can only come from the
  // server's notice.
  EXPECT_TRUE(runUntil([&] { return SUCCEEDED(channelA->GetState(&state)) && state == ChannelState::kClosed; }));
  EXPECT_TRUE(runUntil([&] { return SUCCEEDED(channelB->GetState(&state)) && state == ChannelState::kClosed; }));
  (void)channelA->Unadvise(sinkA.get());
  (void)channelB->Unadvise(sinkB.get());
}

INSTANTIATE_TEST_SUITE_P(Transports, RelayRoomTransportTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Udp" : "Tcp"; });

TEST_F(RelayRoomTest, ARefusedApplyMovesOnToTheNextServerAndTheLastRefusalEndsWithOne) {
  FakeRelayServer refusing;
  FakeRelayServer granting;
  ASSERT_TRUE(refusing.listen());
  ASSERT_TRUE(granting.listen());
  refusing.setApplyAnswer(5);

  // The server list's entry comes first and refuses; the configured servers follow.
  ConfigureRelays(granting.port(), granting.port());
  AddRelayServer(*a.lists, 1, 0, u"127.0.0.1", refusing.port());
  Apply(ApplyData());
  ASSERT_TRUE(NoticeSent());
  EXPECT_EQ(refusing.applies(), 1);
  // One application is enough: the second configured entry is not tried once a room has been
  // granted.
  EXPECT_EQ(granting.applies(), 1);
  WORD port = 0;
  EXPECT_EQ(a.sender->sent[0].request->GetWord(u"wRelayServerPort", &port), S_OK);
  EXPECT_EQ(port, granting.port());

  // Every server refuses: the attempt ends with 1 instead of waiting for the owner's time-out.
  RecordingOwner refused;
  granting.setApplyAnswer(1);
  refused.connector.reset(CreateConnector(ConnectorKind::kRelayApplyTcp, TRUE, a.services()));
  ASSERT_TRUE(refused.connector->Connect(ParamsFor(&refused, kUinB, kTcpRoom, TRUE), nullptr, ApplyData().get()));
  ASSERT_TRUE(runUntil([&] { return !refused.finishes.empty(); }));
  EXPECT_EQ(refused.finishes, std::vector<DWORD>{1});
  EXPECT_TRUE(refused.binds.empty());
  // The refusing server has now been asked once by each of the two attempts.
  EXPECT_EQ(refusing.applies(), 2);
  // The first attempt applied here once. The second applied twice, because the server is
  // configured as both entries and refused each time, which makes 1 + 2 = 3.
  EXPECT_EQ(granting.applies(), 3);
}

TEST_F(RelayRoomTest, AServerThatCannotBeReachedOrClosesGivesWayAndANamedServerIsTheOnlyOne) {
  FakeRelayServer server;
  ASSERT_TRUE(server.listen());
  const WORD nobody = FreePort();
  // The helper returns 0 when it fails, and port 0 would count as not configured and change what
  // is tested.
  ASSERT_NE(nobody, 0);

  // Nobody at server 1: server 2 grants the room.
  ConfigureRelays(nobody, server.port());
  Apply(ApplyData());
  ASSERT_TRUE(NoticeSent());
  // The count is 1 whichever entry is drawn first: a failed connection to the empty port never
  // reaches this server.
  EXPECT_EQ(server.applies(), 1);

  // The room closes before the peer came: with no server left, the attempt ends with 1.
  server.pushToRoom(FakeRelayServer::kFirstRoom, FakeRelayServer::kRoomClosed);
  ASSERT_TRUE(runUntil([&] { return !applying.finishes.empty(); }));
  EXPECT_EQ(applying.finishes, std::vector<DWORD>{1});

  // A named server replaces the candidates; when nobody is there, the attempt ends with 1.
  RecordingOwner named;
  named.connector.reset(CreateConnector(ConnectorKind::kRelayApplyTcp, TRUE, a.services()));
  ASSERT_TRUE(named.connector->Connect(ParamsFor(&named, kUinB, kTcpRoom, TRUE), nullptr,
                                       ApplyData(u"127.0.0.1", nobody).get()));
  ASSERT_TRUE(runUntil([&] { return !named.finishes.empty(); }));
  EXPECT_EQ(named.finishes, std::vector<DWORD>{1});
  EXPECT_TRUE(named.binds.empty());
  // The count has not moved since the first grant. The closed room was not applied for again, and
  // the named attempt did not fall back on the configured server.
  EXPECT_EQ(server.applies(), 1);
}

TEST_F(RelayRoomTest, ANoticeThatCannotGoOutOrIsNeverAcknowledgedEndsWithOne) {
  FakeRelayServer server;
  ASSERT_TRUE(server.listen());
  // The room itself is granted; it is the sender that refuses the notice, so B would never hear of
  // the room.
  a.sender->answer = E_FAIL;
  Apply(ApplyData(u"127.0.0.1", server.port()));
  ASSERT_TRUE(runUntil([&] { return !applying.finishes.empty(); }));
  EXPECT_EQ(applying.finishes, std::vector<DWORD>{1});

  a.sender->answer = S_OK;
  // Without this the wait in NoticeSent would end at once on the old finish, with no notice
  // recorded.
  applying.finishes.clear();
  Apply(ApplyData(u"127.0.0.1", server.port()));
  ASSERT_TRUE(NoticeSent());
  // The refused notice of the first attempt left no record, so the only entry belongs to the
  // second attempt.
  ASSERT_EQ(a.sender->sent.size(), 1u);
  // The time-out is delivered by hand to the sink that came with the notice. The finish is
  // expected at once, without running the event loop.
  EXPECT_EQ(a.sender->sent[0].sink->OnTimeOut(a.sender->sent[0].request.get()), S_OK);
  EXPECT_EQ(applying.finishes, std::vector<DWORD>{1});
  // A late time-out of a connector gone does nothing.
  EXPECT_EQ(a.sender->sent[0].sink->OnTimeOut(a.sender->sent[0].request.get()), 0);
}

TEST_F(RelayRoomTest, AnOpenRefusedOrForAnUnknownRoomEndsWithOne) {
  FakeRelayServer server;
  ASSERT_TRUE(server.listen());
  Apply(ApplyData(u"127.0.0.1", server.port()));
  ASSERT_TRUE(NoticeSent());
  // The two refusal codes differ at the server, but the owner hears the same 1 for both.
  for (const DWORD code : {DWORD(5), DWORD(4)}) {
    SCOPED_TRACE(code);
    server.setOpenAnswer(code);
    // Assigning a new owner drops the old connector and its finishes, so the wait below can only
    // be ended by the new attempt.
    opening = {};
    Open(a.sender->sent[0].request.get());
    ASSERT_TRUE(runUntil([&] { return !opening.finishes.empty(); }));
    EXPECT_EQ(opening.finishes, std::vector<DWORD>{1});
  }
  // A room the server does not know (code 3).
  server.setOpenAnswer(0);
  ComPtr<IBaseData> unknown = OpenDataFrom(a.sender->sent[0].request.get());
  // Address, port and key remain those of the real room, so the number alone makes the server
  // refuse.
  unknown->SetDword(u"dwOpenRoomNo", 999);
  RecordingOwner stranger;
  stranger.connector.reset(CreateConnector(ConnectorKind::kRelayOpenTcp, FALSE, b.services()));
  ASSERT_TRUE(stranger.connector->Connect(ParamsFor(&stranger, kUinA, kTcpRoom, FALSE), nullptr, unknown.get()));
  ASSERT_TRUE(runUntil([&] { return !stranger.finishes.empty(); }));
  EXPECT_EQ(stranger.finishes, std::vector<DWORD>{1});
  EXPECT_TRUE(stranger.binds.empty());
  // Three failed attempts to enter must not disturb the room or its applicant.
  EXPECT_TRUE(applying.finishes.empty());  // the applicant still waits
}

TEST_F(RelayRoomTest, ConnectNeedsItsDataAndAStoppedRoomReportsNothing) {
  applying.connector.reset(CreateConnector(ConnectorKind::kRelayApplyTcp, TRUE, a.services()));
  // Missing data is reported by the return value straight away and not by a finish, so the caller
  // has nothing to wait for.
  EXPECT_FALSE(applying.connector->Connect(ParamsFor(&applying, kUinB, kTcpRoom, TRUE), nullptr, nullptr));
  ComPtr<IBaseData> noType;
  ASSERT_TRUE(BaseData::CreateData(noType.Put()));
  // The version is present, which leaves the missing apply type as the only reason for the
  // refusal.
  noType->SetWord(u"wTargetVer", kPeerVersion);
  EXPECT_FALSE(applying.connector->Connect(ParamsFor(&applying, kUinB, kTcpRoom, TRUE), nullptr, noType.get()));
  ComPtr<IBuffer> none;
  EXPECT_FALSE(applying.connector->GetListenInfo(none.Put()));

  opening.connector.reset(CreateConnector(ConnectorKind::kRelayOpenTcp, FALSE, b.services()));
  // ApplyData supplies the type and version, and the next lines add address, port and room. The
  // key is then the only part missing.
  ComPtr<IBaseData> noKey = ApplyData();
  noKey->SetDword(u"dwOpenRelayServerIP", UtilNetWorkHelper::StringToIP(u"127.0.0.1"_s));
  noKey->SetWord(u"wOpenRelayServerPort", 1);
  noKey->SetDword(u"dwOpenRoomNo", 77);
  EXPECT_FALSE(opening.connector->Connect(ParamsFor(&opening, kUinA, kTcpRoom, FALSE), nullptr, noKey.get()));

  // Stopped before the connection came: the server sees it close and nothing is applied for.
  FakeRelayServer server;
  ASSERT_TRUE(server.listen());
  Apply(ApplyData(u"127.0.0.1", server.port()));
  // Stop comes before the event loop has run, so the connection has had no chance to be reported
  // to the connector.
  EXPECT_TRUE(applying.connector->Stop());
  // The loop runs on for a while so that a late connection or application would show; checking the
  // counts at once would prove nothing.
  runFor(300);
  EXPECT_EQ(server.applies(), 0);
  EXPECT_TRUE(applying.finishes.empty());
  EXPECT_TRUE(a.sender->sent.empty());
}

TEST_F(RelayRoomTest, CandidatesAreTheFittingListEntriesThenBothConfiguredServersInDrawnOrder) {
  const auto ports = [](const std::vector<peerway::ServerAddress>& servers) {
    std::vector<WORD> out;
    for (const auto& s : servers) out.push_back(s.port);
    return out;
  };
  // Nothing listed or configured: the default relay host twice.
  const auto defaults = peerway::RelayCandidates(true, 1, a.services(), peer_test::Draws({0}));
  // There are always two configured places, and each one left empty is filled with the default,
  // hence two equal entries.
  ASSERT_EQ(defaults.size(), 2u);
  for (const auto& server : defaults) {
    EXPECT_EQ(server.ip, QString::fromUtf16(peerway::kDefaultRelayHost));
    EXPECT_EQ(server.port, peerway::kDefaultRelayPort);
  }

  AddRelayServer(*a.lists, 1, 0, u"127.0.0.2", 1000);  // TCP, any network
  AddRelayServer(*a.lists, 2, 0, u"127.0.0.3", 2000);  // UDP
  AddRelayServer(*a.lists, 1, 3, u"127.0.0.4", 3000);  // TCP, network 3 only
  // Transport 7 matches neither TCP nor UDP, so port 4000 must be missing from each of the lists
  // below.
  AddRelayServer(*a.lists, 7, 0, u"127.0.0.5", 4000);  // neither
  ConfigureRelays(5001, 0);
  // On network 3 both the entry for any network and the one for network 3 fit, in list order. A
  // draw of 0 keeps the configured order: 5001, then 5017 for the second server, which is not set.
  EXPECT_EQ(ports(peerway::RelayCandidates(true, 3, a.services(), peer_test::Draws({0}))),
            (std::vector<WORD>{1000, 3000, 5001, 5017}));
  // On network 1 the entry for network 3 drops out. A draw of 1 swaps the configured pair but
  // leaves the list entries in front.
  EXPECT_EQ(ports(peerway::RelayCandidates(true, 1, a.services(), peer_test::Draws({1}))),
            (std::vector<WORD>{1000, 5017, 5001}));
  // For UDP only the entry with transport 2 fits. The configured port 5001 belongs to the TCP
  // settings and is not used, so both places take the default 5017.
  EXPECT_EQ(ports(peerway::RelayCandidates(false, 1, a.services(), peer_test::Draws({0}))),
            (std::vector<WORD>{2000, 5017, 5017}));
  const auto listed = peerway::RelayCandidates(true, 1, a.services(), peer_test::Draws({0}));
  // The other checks compare ports only; this one makes sure that the address of a list entry
  // stays with its port.
  EXPECT_EQ(listed[0].ip, u"127.0.0.2");
}

}  // namespace
