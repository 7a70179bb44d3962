// The synchronised UDP connectors over NetWork's real sockets on 127.0.0.1, with a fake sync
// server, a stand-in for the login server's request sender (22/11) and, for its push 0xff15,
// a stand-in for Kernel's push receiver calling the sinks registered with the platform core.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QByteArray>

#include "../support/server_fakes.h"
#include "codec/long_cnn_bodies.h"
#include "connector_test_support.h"
#include "connectors/connector.h"
#include "connectors/syn_udp3_base.h"
#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/extension.h"
#include "interfaces/im_center.h"
#include "interfaces/peer_channel.h"
#include "interfaces/platform_core.h"
#include "network/net_helper.h"
#include "network/socket_factory.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"
#include "storage/config.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/net/fake_sync_server.h"
#include "testing/stubs/fake_im_center.h"

using namespace Qt::StringLiterals;
using testing_net::FakeSyncServer;
using testing_support::runFor;
using testing_support::runUntil;

namespace {

using namespace connector_test;
using peer_test::FakeCsSender;

constexpr DWORD kUinR = kUinA;  // the active end's client
constexpr DWORD kUinE = kUinB;
constexpr DWORD kSynConnectionType = 3;

// The number is written as hex text, padded to eight digits and turned into bytes, so the high
// byte comes first on any machine: 1 gives 00 00 00 01. Without the padding, small numbers would
// give fewer than four bytes.
QByteArray Dword(DWORD value) { return QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(8, '0')); }
QByteArray Word(WORD value) { return QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0')); }
QByteArray Loopback() { return QByteArray::fromHex("7f000001"); }
// The casts to BYTE matter where char is signed: a byte such as 0xA0 would otherwise turn negative
// and spoil the upper bits. 0F A0 gives 4000.
WORD PortAt(const QByteArray& bytes, int at) { return WORD(BYTE(bytes[at]) << 8 | BYTE(bytes[at + 1])); }

// A probe is 1 + 2 + 16 + 4 + 4 = 27 bytes. The numbers are high byte first, while the GUID is
// copied as it lies in memory. The last field is the Uin of the end that receives the probe, not
// of the one that sends it.
QByteArray Probe(WORD test3Cmd, const GUID& app, DWORD session, DWORD receiverUin) {
  return QByteArray(1, char(0x56)) + Word(test3Cmd) + QByteArray(reinterpret_cast<const char*>(&app), 16) +
         Dword(session) + Dword(receiverUin);
}

// Kernel's push receiver as far as 0xff15 goes: every sink registered for it receives the
// body; the answers in registration order.
std::vector<HRESULT> PushSync(const QByteArray& body) {
  std::vector<HRESULT> answers;
  ComPtr<IIMPlatformCore> core;
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  UINT count = 0;
  // A platform core that cannot be reached gives the same empty answer as a push that nobody
  // listens for, so tests that expect no answers rely on the core having been started by the
  // fixture.
  if (!PlatformCore::GetCore(core.Put()) || FAILED(core->GetExtensionPoint(uuidof<ICSReceiverSink>(), point.Put())) ||
      FAILED(point->GetAgents(nullptr, agents.Put())) || FAILED(agents->GetCount(&count)))
    return answers;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IIMExtensionAgent> agent;
    ComPtr<IBaseData> config;
    ComPtr<IBaseArray> filter;
    ComPtr<IBaseData> first;
    QString command;
    // Only agents whose first filter entry names 0xff15 count; others are passed over and add no
    // answer, so the size of the result is the number of sinks that were called.
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid())) || !agent ||
        FAILED(agent->GetConfig(config.Put())) || !config || FAILED(config->GetArray(u"info", filter.Put())) ||
        FAILED(filter->GetData(0, first.Put())) || !BaseData::GetStr(first.get(), u"cmd", command) ||
        command != u"0xff15"_s)
      continue;
    ComPtr<ICSReceiverSink> sink;
    ComPtr<IBaseData> header;
    if (FAILED(agent->GetProvider(uuidof<ICSReceiverSink>(), sink.PutVoid())) || !sink ||
        !BaseData::CreateData(header.Put()))
      continue;
    // The sink is called directly, not through the event loop, so a connector's new state can be
    // checked as soon as PushSync returns.
    answers.push_back(sink->OnReceive(0xff15, header.get(), BufferOf(body).get()));
  }
  return answers;
}

// The body of 22/11 (and so of its push) as the login server relays it.
QByteArray SyncBody(const FakeCsSender::Sent& request) {
  // The request is encoded with the coder it was sent with, so the test pushes back exactly the
  // bytes that the connector's own request would produce.
  ComPtr<IBuffer> body;
  EXPECT_EQ(request.coder->Encode(request.request.get(), body.Put()), S_OK);
  return Bytes(body.get());
}

// Builds the body without the connector's help, to compare with what it sends or to push ids of
// the test's choice. The app, session and version 201 match those in ParamsFor, so the sync id is
// the only field that can differ.
QByteArray SyncBodyWithId(DWORD syncId) {
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> body;
  EXPECT_EQ(peerway::CreateLongCnnBodyCoder(peerway::LongCnnBody::SyncRequest, peerway::BodyRole::Sending, coder.Put()),
            S_OK);
  EXPECT_TRUE(BaseData::CreateData(body.Put()));
  body->SetMem(u"bufwReservedField", CBuffer().GetBuffer());
  body->SetMem(u"buf16AppGuid", CBuffer(&kApp, 16).GetBuffer());
  body->SetWord(u"wLongCnnVer", 201);
  body->SetDword(u"dwSessionId", kSession);
  body->SetDword(u"dwSyncId", syncId);
  ComPtr<IBuffer> bytes;
  EXPECT_EQ(coder->Encode(body.get(), bytes.Put()), S_OK);
  return Bytes(bytes.get());
}

// The synchronised connector's state; 0 once the owner has let it go.
DWORD SynState(const RecordingOwner& owner) {
  // The cast gives null for an empty owner as well as for a connector of another class, so no
  // separate check for a connector that was deleted in its final report is needed.
  const auto* syn = dynamic_cast<const CConDSynUdp3Base*>(owner.connector.get());
  return syn ? syn->State() : 0;
}

// A plain UDP socket of the test on 127.0.0.1, recording what reaches it.
class TestUdp final : public VUDPObjectSink {
 public:
  struct Datagram {
    WORD port;
    QByteArray data;
  };
  // The socket has to forget this sink before the object goes, because references to it are not
  // counted and cannot keep it alive. There is no socket if Open was not called or could not
  // create one.
  ~TestUdp() {
    if (m_socket) m_socket->RemoveSink(this);
  }
  // Returns the bound port, or 0 on failure. The port is learnt through OnOpen, so the sink must
  // be added before the socket is opened, and OnOpen must have run by the time Open returns.
  WORD Open() {
    if (Network::CreateUDP(1, m_socket.Put()) != 1) return 0;
    m_socket->AddSink(this);
    return m_socket->Open(tagUDPOpenParam{}) ? m_port : 0;
  }
  // Needs an earlier successful Open, since the socket is used without a check. The whole datagram
  // must be accepted in one call.
  void SendTo(WORD port, const QByteArray& data) {
    EXPECT_EQ(m_socket->SendTo(u"127.0.0.1"_s, port, int(data.size()), reinterpret_cast<const BYTE*>(data.constData())),
              data.size());
  }
  std::vector<Datagram> received;

 private:
  void OnOpen(LPCWSTR, LPCWSTR, UINT port) override { m_port = WORD(port); }
  void OnRecv(LPCWSTR, LPCWSTR, UINT port, int length, const BYTE* data, BOOL*) override {
    received.push_back({WORD(port), QByteArray(reinterpret_cast<const char*>(data), length)});
  }
  void OnClose(LPCWSTR) override {}
  // Tests keep this object on the stack, so its lifetime follows the scope and the counts returned
  // here are constants.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  ComPtr<VUDPObject> m_socket;
  WORD m_port = 0;
};

// Time and network are driven separately: retry timers follow the manual clock, while datagrams
// travel through real sockets and need the event loop. A test therefore advances the clock for the
// one and uses runUntil or runFor for the other.
class SynUdpConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UtilNetWorkHelper::SetLocalAddresses({u"127.0.0.1"_s});
    ASSERT_TRUE(core.started());
    ASSERT_TRUE(syncServer.listen());
    peer_test::ConfigureSyncServer(u"127.0.0.1"_s, syncServer.port());
  }
  // Both settings are made through calls that do not belong to the fixture's objects, so they are
  // undone here, or they would carry over into the next test.
  void TearDown() override {
    peer_test::ConfigureSyncServer(u""_s, 0);
    UtilNetWorkHelper::SetLocalAddresses({});
  }

  // The active end started and its 16-byte listen info published.
  QByteArray StartActive(RecordingOwner& owner, const ComPtr<FakeCsSender>& sender) {
    // Connecting without listen info makes the active end ping the sync server first. The wait
    // ends at the first bind report of any kind, so a refusal also comes back from here, as an
    // empty array; callers that care must look at the owner's binds.
    owner.connector.reset(CreateConnector(64, TRUE, SignedInAs(kUinR, sender.get())));
    EXPECT_TRUE(owner.connector &&
                owner.connector->Connect(ParamsFor(&owner, kUinE, kSynConnectionType, 1), nullptr, nullptr));
    EXPECT_TRUE(runUntil([&] { return !owner.binds.empty(); }));
    return owner.binds.empty() || !owner.binds[0].info ? QByteArray() : *owner.binds[0].info;
  }

  // The passive end started with `listenInfo`; its 6-byte listen info.
  QByteArray StartPassive(RecordingOwner& owner, const QByteArray& listenInfo) {
    owner.connector.reset(CreateConnector(64, FALSE, SignedInAs(kUinE)));
    // The smart pointer keeps the buffer alive for the call; the raw holder exists because Connect
    // takes the address of an IBuffer pointer.
    ComPtr<IBuffer> info = BufferOf(listenInfo);
    IBuffer* holder = info.get();
    EXPECT_TRUE(owner.connector &&
                owner.connector->Connect(ParamsFor(&owner, kUinR, kSynConnectionType, 0), &holder, nullptr));
    EXPECT_TRUE(runUntil([&] { return !owner.binds.empty(); }));
    return owner.binds.empty() || !owner.binds[0].info ? QByteArray() : *owner.binds[0].info;
  }

  testing_core::TestCore core{{}};
  // Retries stay still unless a test moves the clock.
  testing_support::ScopedManualClock clock;
  FakeSyncServer syncServer;
};

void ExpectUdpChannel(ILongCnnChannelSetup* channel, DWORD targetUin) {
  ExpectChannel(channel, ChannelPath::kUdp, 64, 1, targetUin, kSynConnectionType);
}

TEST_F(SynUdpConnectorTest, BothEndsMeetThroughTheSyncServerAndFinishWithStartedUdpChannels) {
  auto sender = FakeCsSender::Make();
  RecordingOwner active;
  const QByteArray activeInfo = StartActive(active, sender);
  ASSERT_EQ(active.binds.size(), 1u);
  EXPECT_EQ(active.binds[0].error, 0u);
  ASSERT_EQ(activeInfo.size(), 16);
  // The 16 bytes are the sync id (0 to 3), the sync server's address and port (4 to 9) and this
  // end's own outside address and port (10 to 15). The passive end gets all of it, the active end
  // gets back only six bytes.
  EXPECT_EQ(activeInfo.mid(4, 6), Loopback() + Word(syncServer.port()));  // the sync server
  EXPECT_EQ(activeInfo.mid(10, 4), Loopback());                           // its outside address
  const WORD activePort = PortAt(activeInfo, 14);
  // A null holder is refused even though listen info has been published by now.
  EXPECT_FALSE(active.connector->GetListenInfo(nullptr));
  {
    QString selfIP, targetIP;
    WORD selfPort = 0, targetPort = 0;
    // The same call fails without a place for the sync info and succeeds with one, where the id is
    // found under dwSynId.
    EXPECT_FALSE(active.connector->GetAddress(selfIP, selfPort, targetIP, targetPort, nullptr));
    ComPtr<IBaseData> syncInfo;
    ASSERT_TRUE(active.connector->GetAddress(selfIP, selfPort, targetIP, targetPort, syncInfo.Put()));
    DWORD syncId = 0;
    EXPECT_EQ(syncInfo->GetDword(u"dwSynId", &syncId), S_OK);
    // The id is a plain number here and high byte first in the listen info, so it is turned into
    // bytes before the two are compared.
    EXPECT_EQ(Dword(syncId), activeInfo.left(4));
    EXPECT_EQ(selfIP, u"127.0.0.1"_s);
    EXPECT_EQ(selfPort, activePort);
  }

  RecordingOwner passive;
  const QByteArray passiveInfo = StartPassive(passive, activeInfo);
  ASSERT_EQ(passive.binds.size(), 1u);
  EXPECT_EQ(passive.binds[0].error, 0u);
  ASSERT_EQ(passiveInfo.size(), 6);
  EXPECT_EQ(passiveInfo.left(4), Loopback());
  // One ping from each end: the passive end also asks the sync server before it publishes its
  // address.
  EXPECT_EQ(syncServer.pings(), 2);

  // Given the passive end's address, the active end asks for the session's synchronisation.
  ComPtr<IBuffer> info = BufferOf(passiveInfo);
  IBuffer* holder = info.get();
  // This is the second Connect on the same connector. With the passive end's address in hand it
  // sends the sync request at once instead of starting over with a ping.
  ASSERT_TRUE(active.connector->Connect(ParamsFor(&active, kUinE, kSynConnectionType, 1), &holder, nullptr));
  ASSERT_EQ(sender->sent.size(), 1u);
  const auto& request = sender->sent[0];
  WORD command = 0, subCommand = 0;
  DWORD toUin = 0;
  EXPECT_EQ(request.request->GetWord(u"wCsCmdNo:", &command), S_OK);
  EXPECT_EQ(request.request->GetWord(u"wSubCmdNo:", &subCommand), S_OK);
  EXPECT_EQ(request.request->GetDword(u"dwToUin", &toUin), S_OK);
  EXPECT_EQ(command, 22);
  EXPECT_EQ(subCommand, 11);
  EXPECT_EQ(toUin, kUinE);
  const QByteArray body = SyncBody(request);
  // The id is put together from the first four bytes of the listen info, so 12 34 56 78 would give
  // 0x12345678. The whole body is compared, which checks the app, session and version along with
  // the id.
  EXPECT_EQ(body, SyncBodyWithId(BYTE(activeInfo[0]) << 24 | BYTE(activeInfo[1]) << 16 | BYTE(activeInfo[2]) << 8 |
                                 BYTE(activeInfo[3])));
  sender->Acknowledge(request, 0);
  // An acknowledged request is not yet a result: there is no second bind report and no finish
  // until the push arrives.
  EXPECT_TRUE(active.binds.size() == 1 && active.finishes.empty());

  // The server pushes the sync id to both ends; the probes cross.
  EXPECT_EQ(PushSync(body), (std::vector<HRESULT>{S_OK, S_OK}));
  ASSERT_TRUE(runUntil([&] { return !active.finishes.empty() && !passive.finishes.empty(); }));
  EXPECT_EQ(active.finishes, std::vector<DWORD>{0});
  EXPECT_EQ(passive.finishes, std::vector<DWORD>{0});
  // Each channel names the other end's client as its target. The channels outlive their
  // connectors, which the owners deleted inside the final report.
  ExpectUdpChannel(active.channel.get(), kUinE);
  ExpectUdpChannel(passive.channel.get(), kUinR);
  EXPECT_TRUE(PushSync(body).empty());  // both stopped listening for the push
}

TEST_F(SynUdpConnectorTest, ASyncServerThatRefusesOrStaysSilentEndsTheAttempt) {
  // A refusal is reported once as a listen failure; no more pings follow.
  syncServer.setAnswer(FakeSyncServer::Answer::kRefusal, 7);
  {
    RecordingOwner owner;
    // The returned info is empty after a refusal and is not used; the bind report tells what
    // happened.
    StartActive(owner, FakeCsSender::Make());
    ASSERT_EQ(owner.binds.size(), 1u);
    // The server's own code, 7, is not passed on: the owner sees 1.
    EXPECT_EQ(owner.binds[0].error, 1u);
    EXPECT_FALSE(owner.binds[0].info);
    // Ten seconds would cover all the retries of a silent server. The short run afterwards gives a
    // stray ping time to arrive, so that the count of 1 means something.
    clock->advance(10000);
    runFor(50);
    EXPECT_EQ(syncServer.pings(), 1);
    EXPECT_EQ(owner.binds.size(), 1u);
    EXPECT_TRUE(owner.finishes.empty());
  }

  // Silence: four pings a second apart, then the attempt fails with 1.
  syncServer.setAnswer(FakeSyncServer::Answer::kSilence);
  RecordingOwner owner;
  owner.connector.reset(CreateConnector(64, TRUE, SignedInAs(kUinR)));
  ASSERT_TRUE(owner.connector->Connect(ParamsFor(&owner, kUinE, kSynConnectionType, 1), nullptr, nullptr));
  // The server's count goes on from the refused attempt, so 2 is the first ping of this one, and
  // the loop below waits for its second to fourth as 3 to 5.
  ASSERT_TRUE(runUntil([&] { return syncServer.pings() == 2; }));
  // Still pinging: a push is not listened for, and would be refused.
  EXPECT_TRUE(PushSync(SyncBodyWithId(0)).empty());
  auto* pinging = dynamic_cast<CConDSynUdp3Base*>(owner.connector.get());
  ASSERT_TRUE(pinging);
  // Calling the connector directly goes round the missing registration and shows that the state
  // itself also rejects the push, even with sync id 0, and stays at pinging.
  EXPECT_EQ(pinging->OnLongCnnNotify(0xff15, nullptr, BufferOf(SyncBodyWithId(0)).get()), E_UNEXPECTED);
  EXPECT_EQ(pinging->State(), DWORD(CConDSynUdp3Base::SUS_PINGING));
  for (int ping = 3; ping <= 5; ++ping) {
    clock->advance(1000);
    // Each ping must have arrived before the clock moves on, since a real datagram may still be
    // under way when advance returns.
    ASSERT_TRUE(runUntil([&] { return syncServer.pings() == ping; }));
    EXPECT_TRUE(owner.finishes.empty());
  }
  // The fifth interval brings no ping but the end of the attempt. The report is checked without
  // running the event loop, so it must come from within advance. Unlike a refusal, silence is
  // reported as a finish and not as a bind failure.
  clock->advance(1000);
  EXPECT_EQ(owner.finishes, std::vector<DWORD>{1});
  EXPECT_TRUE(owner.binds.empty());
}

TEST_F(SynUdpConnectorTest, ASyncRequestThatFailsIsAListenFailure) {
  // Three outcomes fail after Connect has accepted the address; a short address is turned down by
  // Connect itself.
  enum class Outcome { kNotSent, kRefused, kTimedOut, kShortAddress };
  for (const Outcome outcome : {Outcome::kNotSent, Outcome::kRefused, Outcome::kTimedOut, Outcome::kShortAddress}) {
    SCOPED_TRACE(int(outcome));
    auto sender = FakeCsSender::Make();
    // The answer can be set this early because StartActive sends no request; the first one goes
    // out with the second Connect.
    sender->answer = outcome == Outcome::kNotSent ? E_FAIL : S_OK;
    RecordingOwner active;
    ASSERT_EQ(StartActive(active, sender).size(), 16);
    const QByteArray passiveInfo = Loopback() + Word(4000);
    ComPtr<IBuffer> info = BufferOf(outcome == Outcome::kShortAddress ? passiveInfo.left(5) : passiveInfo);
    IBuffer* holder = info.get();
    const BOOL started = active.connector->Connect(ParamsFor(&active, kUinE, kSynConnectionType, 1), &holder, nullptr);
    // Connect succeeds even if the sender answers E_FAIL, and the failure then reaches the owner
    // as a report. Only the five-byte address makes it return FALSE.
    EXPECT_EQ(started, outcome != Outcome::kShortAddress);
    if (outcome == Outcome::kRefused) sender->Acknowledge(sender->sent.at(0), 5);
    if (outcome == Outcome::kTimedOut) (void)sender->sent.at(0).sink->OnTimeOut(sender->sent[0].request.get());
    // The first report is the successful bind from StartActive. A failed request adds a second
    // one; a Connect that returns FALSE adds none, so the caller is not told twice.
    const std::size_t expected = outcome == Outcome::kShortAddress ? 1 : 2;
    ASSERT_EQ(active.binds.size(), expected);
    if (expected == 2) {
      EXPECT_EQ(active.binds[1].error, 1u);
      EXPECT_FALSE(active.binds[1].info);
    }
    // The attempt is not over for the owner: a failed request gives no final report, so the
    // connector is still there and goes with its owner.
    EXPECT_TRUE(active.finishes.empty());
  }
}

TEST_F(SynUdpConnectorTest, OnlyTheOwnSyncIdAndTheirOwnProbesFromThePeersAddressCount) {
  TestUdp peer;  // stands for the active end's socket
  const WORD peerPort = peer.Open();
  ASSERT_NE(peerPort, 0);
  constexpr DWORD kSyncId = 0x12345678;
  // The test writes the active end's listen info itself. The last six bytes name the test's own
  // socket, which makes it the one place from which the passive end accepts probes.
  const QByteArray activeInfo = Dword(kSyncId) + Loopback() + Word(syncServer.port()) + Loopback() + Word(peerPort);
  RecordingOwner passive;
  const QByteArray passiveInfo = StartPassive(passive, activeInfo);
  ASSERT_EQ(passiveInfo.size(), 6);
  const WORD passivePort = PortAt(passiveInfo, 4);

  // Another session's push changes nothing.
  EXPECT_EQ(PushSync(SyncBodyWithId(kSyncId + 1)), std::vector<HRESULT>{E_FAIL});
  EXPECT_EQ(SynState(passive), DWORD(CConDSynUdp3Base::SUS_WAITPEERPING));

  // Probes that are not the peer's, or not from where the peer said it is, are dropped.
  TestUdp stranger;
  ASSERT_NE(stranger.Open(), 0);
  // The content is right and only the source port is wrong, so the sender's address alone must be
  // enough to drop it.
  stranger.SendTo(passivePort, Probe(1, kApp, kSession, kUinE));
  const GUID otherApp = "{0A1B2C3D-0000-1111-2222-333344445556}"_guid;
  // Each probe has one thing wrong: an app GUID that differs in its last digit, the next session
  // number, the sender's Uin in place of the receiver's, and 26 bytes instead of 27.
  for (const QByteArray& wrong : {Probe(1, otherApp, kSession, kUinE), Probe(1, kApp, kSession + 1, kUinE),
                                  Probe(1, kApp, kSession, kUinR), Probe(1, kApp, kSession, kUinE).left(26)})
    peer.SendTo(passivePort, wrong);
  // There is no event to wait for when a datagram is dropped, so the loop runs for a fixed time
  // before the test checks that nothing was finished or answered.
  runFor(100);
  EXPECT_TRUE(passive.finishes.empty());
  EXPECT_TRUE(peer.received.empty());

  // The push with the own sync id starts the probes; the peer's Test31 ends the exchange.
  EXPECT_EQ(PushSync(SyncBodyWithId(kSyncId)), std::vector<HRESULT>{S_OK});
  EXPECT_EQ(SynState(passive), DWORD(CConDSynUdp3Base::SUS_CONTESTING));
  ASSERT_TRUE(runUntil([&] { return peer.received.size() == 5; }));  // Test31, five copies
  // The probe carries the peer's Uin, as its receiver; the reply sent below carries the passive
  // end's for the same reason.
  EXPECT_EQ(peer.received[0].data, Probe(1, kApp, kSession, kUinR));
  peer.SendTo(passivePort, Probe(1, kApp, kSession, kUinE));
  ASSERT_TRUE(runUntil([&] { return !passive.finishes.empty(); }));
  EXPECT_EQ(passive.finishes, std::vector<DWORD>{0});
  ExpectUdpChannel(passive.channel.get(), kUinR);
  // The finish can be reported while the answers are still on their way, so they are awaited
  // separately. The first five datagrams were Test31, which puts the first Test32 at index 5.
  ASSERT_TRUE(runUntil([&] { return peer.received.size() >= 10; }));
  EXPECT_EQ(peer.received[5].data, Probe(2, kApp, kSession, kUinR));  // the answer, Test32
}

TEST_F(SynUdpConnectorTest, StartsThatCannotWork) {
  // This is complete and well formed, so a case that uses it whole fails only for the reason in
  // its name.
  const QByteArray info16 = Dword(1) + Loopback() + Word(syncServer.port()) + Loopback() + Word(9);
  const struct {
    const char* name;
    WORD kind;
    // The class and the parameters each say which end this is. The first two cases let them
    // disagree, and Connect must refuse instead of following either one.
    BOOL createdActive;   // chooses the class
    DWORD claimedActive;  // what the parameters say
    QByteArray listenInfo;
    bool withSink;
  } cases[] = {
      {"active class, passive parameters", 64, TRUE, 0, {}, true},
      {"passive class, active parameters", 64, FALSE, 1, info16, true},
      {"passive end without the active end's facts", 64, FALSE, 0, {}, true},
      {"passive end with 15 bytes", 64, FALSE, 0, info16.left(15), true},
      {"passive end without a sink", 64, FALSE, 0, info16, false},
      {"kind 256, passive", 256, FALSE, 0, Loopback() + Word(syncServer.port()), true},
      {"kind 256, active", 256, TRUE, 1, Loopback() + Word(syncServer.port()), true},
      {"kind 256 without a port", 256, TRUE, 1, Loopback() + Word(0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOwner owner;
    owner.connector.reset(CreateConnector(c.kind, c.createdActive, SignedInAs(kUinR)));
    ASSERT_TRUE(owner.connector);
    // A case without listen info passes a holder with an empty buffer, not a null holder as
    // StartActive does.
    ComPtr<IBuffer> info = BufferOf(c.listenInfo);
    IBuffer* holder = info.get();
    // A start that cannot work must be refused by the return value, before anything is published,
    // which the failing GetListenInfo below confirms.
    EXPECT_FALSE(owner.connector->Connect(
        ParamsFor(c.withSink ? &owner : nullptr, kUinE, kSynConnectionType, c.claimedActive), &holder, nullptr));
    ComPtr<IBuffer> published;
    EXPECT_FALSE(owner.connector->GetListenInfo(published.Put()));
  }
  // All the cases are given time together: a ping from any refused start would have reached the
  // server by now and raised the count above 0.
  runFor(50);
  EXPECT_EQ(syncServer.pings(), 0);
}

}  // namespace
